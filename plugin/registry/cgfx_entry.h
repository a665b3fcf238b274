// The CgFX node's entry points. CgFX is registered so that scenes naming it load, but
// it does nothing: six entry points are one function that reads nothing and returns
// true, and the attribute-list query returns null.
#pragma once

#include "host/export.h"
#include "host/sdk_api.h"

CGNODES_EXPORT bool CgFX_Init(IRTSExecutionState* state, void* block, void** userData);
CGNODES_EXPORT bool CgFX_InitUI(IRTSExecutionState* state, void* block, void** userData);
CGNODES_EXPORT bool CgFX_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                 void* unused2, void* unused3, void** userData);
CGNODES_EXPORT bool CgFX_Term(IRTSExecutionState* state, void* block, void** userData);
CGNODES_EXPORT bool CgFX_GetRequirements(IRTSExecutionState* state, void* block, void** userData);
CGNODES_EXPORT void* CgFX_GetAttributeList();
// The one export the host looks up by its C++ name.
CGNODES_EXPORT_CPP bool CgFX_InitUI2(IRTSExecutionState* state, void* block, void** userData,
                                     bool flag);
