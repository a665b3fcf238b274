// CgScalar, CgInteger and CgVector: each sets one named uniform of the current program
// from its attribute block. A name the program lacks is handed on as a null handle, so
// the runtime refuses it with its own error report; the nodes print nothing themselves.
#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/node_blocks.h"
#include "nodes/node_entry_points.h"
#include "report/binding_report.h"

namespace {

using cgnodes::kValueOffset;
using cgnodes::kVariableOffset;

// The uniform the node names in the current program, or false when there is no current
// program or no name: the node then makes no runtime call at all.
bool LookUpUniform(const void* block, CGparameter* parameter) {
    CGprogram program = Cg_GetContext()->program;
    if (!program || !block) return false;
    const char* name = cgnodes::ReadText(block, kVariableOffset);
    if (!name) return false;
    *parameter = cgGetNamedParameter(program, name);
    return true;
}

[[gnu::always_inline]] inline void SetScalar(const void* block) {
    CGparameter parameter = nullptr;
    if (LookUpUniform(block, &parameter))
        cgGLSetParameter1f(parameter, cgnodes::ReadFloat(block, kValueOffset));
}

[[gnu::always_inline]] inline void SetInteger(const void* block) {
    CGparameter parameter = nullptr;
    if (LookUpUniform(block, &parameter)) {
        // Round to nearest, ties to even: 2^24 + 1 becomes 2^24.
        float value = static_cast<float>(cgnodes::ReadInt32(block, kValueOffset));
        cgGLSetParameter1f(parameter, value);
    }
}

[[gnu::always_inline]] inline void SetVector(const void* block) {
    CGparameter parameter = nullptr;
    if (LookUpUniform(block, &parameter)) {
        float components[4];
        for (int i = 0; i < 4; ++i) components[i] = cgnodes::ReadFloat(block, kValueOffset + 4 * i);
        cgGLSetParameter4fv(parameter, components);
    }
}

}  // namespace

CGNODES_EXPORT bool CgScalar_Execute(IRTSExecutionState* state, void* block, void*, void*, void*,
                                     void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        if (cgnodes::ReportActive()) [[unlikely]]
            return cgnodes::ExecuteAndReport<SetScalar, cgnodes::ReportedNode_Scalar>(state, block);
        SetScalar(block);
        return true;
    });
}

CGNODES_EXPORT bool CgInteger_Execute(IRTSExecutionState* state, void* block, void*, void*, void*,
                                      void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        if (cgnodes::ReportActive()) [[unlikely]]
            return cgnodes::ExecuteAndReport<SetInteger, cgnodes::ReportedNode_Integer>(state, block);
        SetInteger(block);
        return true;
    });
}

CGNODES_EXPORT bool CgVector_Execute(IRTSExecutionState* state, void* block, void*, void*, void*,
                                     void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        if (cgnodes::ReportActive()) [[unlikely]]
            return cgnodes::ExecuteAndReport<SetVector, cgnodes::ReportedNode_Vector>(state, block);
        SetVector(block);
        return true;
    });
}
