// The library's load sequence: the host application object, constructed after the
// legacy switch and the row-major set, and the process entry point that runs the
// attach step once static set-up is done. On Windows the loader calls DllMain; on
// other systems a load-time constructor with a later priority than every static
// object plays its part. Unload destroys the static objects only; detach does nothing.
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

bool HandleProcessEntry(uint32_t reason) {
    if (reason == kProcessAttach) AttachLibrary();
    return true;
}

}  // namespace cgnodes

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return cgnodes::HandleProcessEntry(reason) ? TRUE : FALSE;
}
#else
__attribute__((constructor(cgnodes::kLoadPriorityAttach))) static void AttachOnLoad() {
    cgnodes::HandleProcessEntry(cgnodes::kProcessAttach);
}
#endif
