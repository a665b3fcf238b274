// The first half of CgProgram_Execute: profile, test bind, compile decision and
// compile step, load, and the bind that makes the node's program current (which also
// triggers the rebuild of the program's bindings).
#pragma once

#include "program/program_call.h"

namespace cgnodes {

// The profile of a "Profile" code; CG_PROFILE_UNKNOWN outside 0..7, so the runtime
// refuses the test bind, the compile and the bind with its own error report.
CGprofile MapProfile(int32_t code);

void CompileAndBind(ProgramCall* call);

}  // namespace cgnodes
