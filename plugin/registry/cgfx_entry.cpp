// The CgFX entry points: one function under six names (their addresses compare equal,
// as the host may check), and CgFX_GetAttributeList. The function never reads its
// arguments, so the differing argument lists behind the names are harmless: every
// name returns true in the same register.
#include "registry/cgfx_entry.h"

bool CgFX_Init(IRTSExecutionState*, void*, void**) {
    return true;
}

void* CgFX_GetAttributeList() {
    return nullptr;
}

#if defined(_WIN32)
// On Windows the other five names are exported as aliases of CgFX_Init by Cg_Nodes.def.
#else
#pragma GCC diagnostic push
#if !defined(__clang__)  // clang has neither warning, and -Werror refuses unknown ones
#pragma GCC diagnostic ignored "-Wattribute-alias"
#pragma GCC diagnostic ignored "-Wmissing-attributes"
#endif
extern "C" __attribute__((alias("CgFX_Init"))) bool CgFX_InitUI(IRTSExecutionState*, void*, void**);
extern "C" __attribute__((alias("CgFX_Init"))) bool CgFX_Execute(IRTSExecutionState*, void*, void*,
                                                                 void*, void*, void**);
extern "C" __attribute__((alias("CgFX_Init"))) bool CgFX_Term(IRTSExecutionState*, void*, void**);
extern "C" __attribute__((alias("CgFX_Init"))) bool CgFX_GetRequirements(IRTSExecutionState*, void*,
                                                                         void**);
__attribute__((alias("CgFX_Init"))) bool CgFX_InitUI2(IRTSExecutionState*, void*, void**, bool);
#pragma GCC diagnostic pop
#endif
