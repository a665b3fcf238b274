// CgScalar, CgInteger and CgVector: each sets one named uniform of the current program
// from its attribute block. A name the program lacks is handed on as a null handle, so
// the runtime refuses it with its own error report; the nodes print nothing themselves.
#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/node_entry_points.h"

namespace {

// Attribute block offsets, in the order of each node's attribute list.
constexpr int kVariableOffset = 0;
constexpr int kValueOffset = 8;  // "Scalar", "Integer", or "Vector_X" (then Y, Z, W)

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

}  // namespace

CGNODES_EXPORT bool CgScalar_Execute(IRTSExecutionState*, void* block, void*, void*, void*,
                                     void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CGparameter parameter = nullptr;
        if (LookUpUniform(block, &parameter))
            cgGLSetParameter1f(parameter, cgnodes::ReadFloat(block, kValueOffset));
        return true;
    });
}

CGNODES_EXPORT bool CgInteger_Execute(IRTSExecutionState*, void* block, void*, void*, void*,
                                      void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CGparameter parameter = nullptr;
        if (LookUpUniform(block, &parameter)) {
            // Round to nearest, ties to even: 2^24 + 1 becomes 2^24.
            float value = static_cast<float>(cgnodes::ReadInt32(block, kValueOffset));
            cgGLSetParameter1f(parameter, value);
        }
        return true;
    });
}

CGNODES_EXPORT bool CgVector_Execute(IRTSExecutionState*, void* block, void*, void*, void*,
                                     void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CGparameter parameter = nullptr;
        if (LookUpUniform(block, &parameter)) {
            float components[4];
            for (int i = 0; i < 4; ++i)
                components[i] = cgnodes::ReadFloat(block, kValueOffset + 4 * i);
            cgGLSetParameter4fv(parameter, components);
        }
        return true;
    });
}
