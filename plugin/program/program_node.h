// The CgProgram node's entry points, as the host calls them: Init makes the node's
// record and puts it in the user-data slot, Execute compiles, binds and feeds the
// program every frame, Term releases the record. All return true.
#pragma once

#include "host/export.h"
#include "host/sdk_api.h"

CGNODES_EXPORT bool CgProgram_Init(IRTSExecutionState* state, void* block, void** userData);
CGNODES_EXPORT bool CgProgram_Term(IRTSExecutionState* state, void* block, void** userData);
CGNODES_EXPORT bool CgProgram_Execute(IRTSExecutionState* state, void* block, void* unused1,
                                      void* unused2, void* unused3, void** userData);
