// CgMatrix: looks its uniform up in the current program and hands the typed matrix,
// source, shape and flags to Cg_BindMatrix. Unlike the value nodes it reports a name
// the program lacks, once per execution, and then binds nothing.
#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/matrix_bind_request.h"
#include "nodes/node_entry_points.h"
#include "nodes/node_messages.h"

namespace {

// Attribute block offsets (88 bytes, attribute-list order).
constexpr int kVariableOffset = 0;
constexpr int kMatrixOffset = 8;
constexpr int kCgTypeOffset = 12;
constexpr int kTransposeOffset = 16;
constexpr int kInverseOffset = 20;
constexpr int kMat00Offset = 24;

}  // namespace

CGNODES_EXPORT bool CgMatrix_Execute(IRTSExecutionState*, void* block, void*, void*, void*,
                                     void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CGprogram program = Cg_GetContext()->program;
        if (!program || !block) return true;
        const char* name = cgnodes::ReadText(block, kVariableOffset);
        if (!name) return true;
        CGparameter parameter = cgGetNamedParameter(program, name);
        if (!parameter) {
            cgnodes::PrintMessage(cgnodes::Message_UnusedParameter, name);
            return true;
        }
        float typed[16];
        for (int i = 0; i < 16; ++i) typed[i] = cgnodes::ReadFloat(block, kMat00Offset + 4 * i);
        MatrixBindRequest request = {
            .parameter = parameter,
            .source = cgnodes::ReadInt32(block, kMatrixOffset),
            .shape = cgnodes::ReadInt32(block, kCgTypeOffset),
            .transpose = cgnodes::ReadInt32(block, kTransposeOffset),
            .inverse = cgnodes::ReadInt32(block, kInverseOffset),
            .matrix = typed,
        };
        Cg_BindMatrix(&request);
        return true;
    });
}
