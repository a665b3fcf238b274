// Filling the entry-point table. One row per entry: the table's member and the GL
// name. Linux links the functions directly (libOpenGL exports them all); Windows asks
// the driver with wglGetProcAddress, again on each call until every entry is found.
#include "gl/gl_functions.h"

#include <cstdint>
#include <cstring>

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace cggl {
namespace {

#if defined(_WIN32)
// Some drivers answer a missing name with 1, 2, 3 or -1 instead of null.
void (*Fetch(const char* name))(void) {
    PROC entry = wglGetProcAddress(name);
    std::intptr_t value = reinterpret_cast<std::intptr_t>(entry);
    if (value >= -1 && value <= 3) return nullptr;
    // Through void (*)(void), the one function type every other one may be cast from.
    return reinterpret_cast<void (*)(void)>(entry);
}
#define CGGL_LATER_ENTRY(member, name) \
    table.member = reinterpret_cast<decltype(table.member)>(Fetch(#name));
#else
#define CGGL_LATER_ENTRY(member, name) \
    table.member = reinterpret_cast<decltype(table.member)>(&name);
#endif
#define CGGL_GL11_ENTRY(member, name) \
    table.member = reinterpret_cast<decltype(table.member)>(&name);

void FillTable(GLFunctions& table) {
    CGGL_GL11_FUNCTIONS(CGGL_GL11_ENTRY)
    CGGL_LATER_FUNCTIONS(CGGL_LATER_ENTRY)
}

void FillOptionalTable(GLOptionalFunctions& table) {
    CGGL_LATER_ENTRY(ObjectLabel, glObjectLabel)
    CGGL_LATER_ENTRY(GetObjectLabel, glGetObjectLabel)
}

#undef CGGL_GL11_ENTRY
#undef CGGL_LATER_ENTRY

bool Complete(const GLFunctions& table) {
    // Every member is a function pointer, so the table is a run of them.
    constexpr int kEntries = sizeof(GLFunctions) / sizeof(void (*)());
    static_assert(kEntries * sizeof(void (*)()) == sizeof(GLFunctions));
    void (*entries[kEntries])();
    static_assert(sizeof(entries) == sizeof(GLFunctions));
    std::memcpy(entries, &table, sizeof(entries));
    for (auto entry : entries) {
        if (entry == nullptr) return false;
    }
    return true;
}

#if !defined(_WIN32)
using GetCurrentContextFn = void* (*)();
// Found with dlsym and kept; looked up again while neither is found, since libEGL or
// libGLX may be loaded after this library.
GetCurrentContextFn eglGetCurrent = nullptr;
GetCurrentContextFn glxGetCurrent = nullptr;
#endif

}  // namespace

// Written by the first call of GL() that finds every entry, and by cgGLSetDebugMode.
GLFunctions loadedFunctions{};
bool loadedComplete = false;
GLFunctions driverFunctions{};
// Written by OptionalGL() until both entries are found.
GLOptionalFunctions optionalFunctions{};

const GLFunctions* FillGL() {
    FillTable(driverFunctions);
    loadedComplete = Complete(driverFunctions);
    if (!loadedComplete) return nullptr;
    ChooseEntries(loadedFunctions);
    return &loadedFunctions;
}

void FillOptionalGL() { FillOptionalTable(optionalFunctions); }

void* CurrentGLContext(bool* known) {
#if defined(_WIN32)
    *known = true;
    return wglGetCurrentContext();
#else
    if (eglGetCurrent == nullptr && glxGetCurrent == nullptr) {
        eglGetCurrent =
            reinterpret_cast<GetCurrentContextFn>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
        glxGetCurrent =
            reinterpret_cast<GetCurrentContextFn>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    }
    *known = eglGetCurrent != nullptr || glxGetCurrent != nullptr;
    void* key = eglGetCurrent != nullptr ? eglGetCurrent() : nullptr;
    if (key == nullptr && glxGetCurrent != nullptr) key = glxGetCurrent();
    return key;
#endif
}

}  // namespace cggl
