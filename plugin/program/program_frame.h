// The second half of CgProgram_Execute, run on every call: projection into the
// semantic block, the semantic update and upload, then, with a current program, the
// viewport uniform, the legacy lights and the host property parameters.
#pragma once

#include "program/program_call.h"

namespace cgnodes {

void RunFramePhases(ProgramCall* call);

}  // namespace cgnodes
