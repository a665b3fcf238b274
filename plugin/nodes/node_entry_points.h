// The host's entry points of the parameter nodes. Each reads only its attribute block,
// acts on the current program of CgGlobalState and returns true; none keeps state.
#pragma once

#include "host/export.h"
#include "host/sdk_api.h"

CGNODES_EXPORT bool CgScalar_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                     void* unused2, void* unused3, void** userData);
CGNODES_EXPORT bool CgInteger_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                      void* unused2, void* unused3, void** userData);
CGNODES_EXPORT bool CgVector_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                     void* unused2, void* unused3, void** userData);
CGNODES_EXPORT bool CgMatrix_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                     void* unused2, void* unused3, void** userData);
CGNODES_EXPORT bool CgLightTracker_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                           void* unused2, void* unused3, void** userData);
