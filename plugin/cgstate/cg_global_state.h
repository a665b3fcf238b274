// The library's process-wide Cg state and its utility exports. CgGlobalState's address
// is handed to sibling modules: it and the exports are declared, with the layout
// checked, in the public header cg_nodes.h.
#pragma once

#include "cg_nodes.h"
#include "host/cg_api.h"
#include "host/export.h"

namespace cgnodes {

// The record Cg_GetContext hands out. The library's own code reads it here, without a
// call through the exported name on every use.
extern CgGlobalState globalState;

inline CgGlobalState* GlobalState() {
    return &globalState;
}

inline CGprogram CurrentProgram() {
    return globalState.program;
}

// Composes the reporter's line: "%s\n" into a 4096-byte buffer, cut at 4095
// characters (and then without its line feed). Returns the length written.
int ComposeErrorLine(const char* text, char (&line)[4096]);

// The attach step of the load sequence: what DllMain does on process attach.
void AttachLibrary();

// The detach step: the runtime may stay loaded for other modules once this library is
// gone, so its error callback must not point into the library any more. A callback
// another module installed since is left alone.
void DetachLibrary();

}  // namespace cgnodes
