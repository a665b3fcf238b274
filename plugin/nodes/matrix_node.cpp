// CgMatrix: looks its uniform up in the current program and hands the typed matrix,
// source, shape and flags to Cg_BindMatrix. Unlike the value nodes it reports a name
// the program lacks, once per execution, and then binds nothing.
#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/matrix_bind_request.h"
#include "nodes/node_blocks.h"
#include "nodes/node_entry_points.h"
#include "nodes/node_messages.h"
#include "report/binding_report.h"

namespace {

using namespace cgnodes;

// The node's own work; the entry point adds the report after it.
[[gnu::always_inline]] inline void ExecuteMatrixNode(const void* block) {
    CGprogram program = Cg_GetContext()->program;
    if (!program) return;
    const char* name = ReadText(block, kVariableOffset);
    if (!name) return;
    CGparameter parameter = cgGetNamedParameter(program, name);
    if (!parameter) {
        PrintMessage(Message_UnusedParameter, name);
        return;
    }
    float typed[16];
    for (int i = 0; i < 16; ++i) typed[i] = ReadFloat(block, kMat00Offset + 4 * i);
    MatrixBindRequest request = {
        .parameter = parameter,
        .source = ReadInt32(block, kMatrixOffset),
        .shape = ReadInt32(block, kCgTypeOffset),
        .transpose = ReadInt32(block, kTransposeOffset),
        .inverse = ReadInt32(block, kInverseOffset),
        .matrix = typed,
    };
    Cg_BindMatrix(&request);
}

}  // namespace

CGNODES_EXPORT bool CgMatrix_Execute(IRTSExecutionState* state, void* block, void*, void*, void*,
                                     void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        if (!block) return true;
        if (ReportActive()) [[unlikely]]
            return ExecuteAndReport<ExecuteMatrixNode, ReportedNode_Matrix>(state, block);
        ExecuteMatrixNode(block);
        return true;
    });
}
