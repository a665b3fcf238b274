// The rebuild of everything that ties a freshly bound program's uniforms to values:
// the host property links, this node's entries in the row-major set and the semantic
// bindings. Runs only after a compile step or when the host asks for it.
#pragma once

#include "program/program_call.h"

namespace cgnodes {

void RebuildProgramBindings(ProgramCall* call);

// Forgets every handle of the node's program: semantic bindings, property links and
// the node's own row-major entries. Used when the context that made them is destroyed,
// so no stale handle is uploaded again.
void DropProgramBindings(CgProgramInstance* instance);

}  // namespace cgnodes
