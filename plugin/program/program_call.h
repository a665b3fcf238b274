// What one CgProgram_Execute call works with: the node's record, the host's execution
// state and draw record, the attribute values as read at the start, and the call's own
// `refreshed` mark. Lives on the stack for the length of the call.
#pragma once

#include <cstdint>

#include "host/cg_api.h"
#include "host/sdk_api.h"
#include "program/program_instance.h"

namespace cgnodes {

inline constexpr uint8_t kChangeTextMayDiffer = 1u << 0;
inline constexpr uint8_t kChangeRecompile = 1u << 3;

struct ProgramCall {
    CgProgramInstance* instance;
    IRTSExecutionState* state;
    const HostDrawContext* drawContext;  // null only when the host gives none
    ZRV::CRef shaderRef;                 // copy held until the call returns
    uint8_t changeFlags;
    int32_t enable;      // "Enable_Cg_Program"
    int32_t debug;       // "Debug"
    CGprofile profile;   // from "Profile"
    const char* source;  // "Cg_Program", may be null
    bool refreshed;      // the compile step ran in this call
};

// Reads the attribute block and the draw record into a call.
ProgramCall BeginProgramCall(CgProgramInstance* instance, IRTSExecutionState* state,
                             const void* block);

}  // namespace cgnodes
