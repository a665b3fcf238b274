// The library's load sequence: the host application object, constructed after the
// legacy switch and the row-major set, and the process entry point that runs the
// attach step once static set-up is done. On Windows the loader calls DllMain; on
// other systems a load-time constructor with a later priority than every static
// object plays its part, and an unload-time destructor plays the detach.
#include "cgstate/load_sequence.h"

#include "cgstate/cg_global_state.h"
#include "host/sdk_api.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace cgnodes {
namespace {

// Nothing in the library uses it; the host's class library wants one to exist while
// the library is loaded.
__attribute__((init_priority(kLoadPriorityApplication))) ZRV::Application application;

}  // namespace

bool HandleProcessEntry(uint32_t reason, bool processEnding) {
    if (reason == kProcessAttach) AttachLibrary();
    if (reason == kProcessDetach && !processEnding) DetachLibrary();
    return true;
}

}  // namespace cgnodes

#if defined(_WIN32)
// A detach with `reserved` set is the process ending: the runtime's DLL may already be
// gone, and nothing outlives the process to call back anyway.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    return cgnodes::HandleProcessEntry(reason, reserved != nullptr) ? TRUE : FALSE;
}
#else
__attribute__((constructor(cgnodes::kLoadPriorityAttach))) static void AttachOnLoad() {
    cgnodes::HandleProcessEntry(cgnodes::kProcessAttach);
}

// Runs at dlclose and at exit, before the runtime's own libraries are finalised.
__attribute__((destructor(cgnodes::kLoadPriorityAttach))) static void DetachOnUnload() {
    cgnodes::HandleProcessEntry(cgnodes::kProcessDetach);
}
#endif
