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
#define CGGL_ENTRY(member, name) \
    table.member = reinterpret_cast<decltype(table.member)>(Fetch(#name))
#else
#define CGGL_ENTRY(member, name) table.member = reinterpret_cast<decltype(table.member)>(&name)
#endif

void FillTable(GLFunctions& table) {
    CGGL_ENTRY(UseProgram, glUseProgram);
    CGGL_ENTRY(GenProgramPipelines, glGenProgramPipelines);
    CGGL_ENTRY(IsProgramPipeline, glIsProgramPipeline);
    CGGL_ENTRY(BindProgramPipeline, glBindProgramPipeline);
    CGGL_ENTRY(UseProgramStages, glUseProgramStages);
    CGGL_ENTRY(CreateShaderProgramv, glCreateShaderProgramv);
    CGGL_ENTRY(GetProgramiv, glGetProgramiv);
    CGGL_ENTRY(GetProgramInfoLog, glGetProgramInfoLog);
    CGGL_ENTRY(DeleteProgram, glDeleteProgram);
    CGGL_ENTRY(IsProgram, glIsProgram);
    CGGL_ENTRY(GetUniformLocation, glGetUniformLocation);
    CGGL_ENTRY(GetProgramResourceIndex, glGetProgramResourceIndex);
    CGGL_ENTRY(GetProgramResourceiv, glGetProgramResourceiv);
    CGGL_ENTRY(ProgramUniform1i, glProgramUniform1i);
    CGGL_ENTRY(ProgramUniform1fv, glProgramUniform1fv);
    CGGL_ENTRY(ProgramUniform2fv, glProgramUniform2fv);
    CGGL_ENTRY(ProgramUniform3fv, glProgramUniform3fv);
    CGGL_ENTRY(ProgramUniform4fv, glProgramUniform4fv);
    CGGL_ENTRY(ProgramUniform1iv, glProgramUniform1iv);
    CGGL_ENTRY(ProgramUniform2iv, glProgramUniform2iv);
    CGGL_ENTRY(ProgramUniform3iv, glProgramUniform3iv);
    CGGL_ENTRY(ProgramUniform4iv, glProgramUniform4iv);
    CGGL_ENTRY(ProgramUniformMatrix2fv, glProgramUniformMatrix2fv);
    CGGL_ENTRY(ProgramUniformMatrix3fv, glProgramUniformMatrix3fv);
    CGGL_ENTRY(ProgramUniformMatrix4fv, glProgramUniformMatrix4fv);
    CGGL_ENTRY(ProgramUniformMatrix2x3fv, glProgramUniformMatrix2x3fv);
    CGGL_ENTRY(ProgramUniformMatrix2x4fv, glProgramUniformMatrix2x4fv);
    CGGL_ENTRY(ProgramUniformMatrix3x2fv, glProgramUniformMatrix3x2fv);
    CGGL_ENTRY(ProgramUniformMatrix3x4fv, glProgramUniformMatrix3x4fv);
    CGGL_ENTRY(ProgramUniformMatrix4x2fv, glProgramUniformMatrix4x2fv);
    CGGL_ENTRY(ProgramUniformMatrix4x3fv, glProgramUniformMatrix4x3fv);
    CGGL_ENTRY(ActiveTexture, glActiveTexture);
}

void FillOptionalTable(GLOptionalFunctions& table) {
    CGGL_ENTRY(ObjectLabel, glObjectLabel);
    CGGL_ENTRY(GetObjectLabel, glGetObjectLabel);
}

#undef CGGL_ENTRY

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

// Written once, by the first call of GL() that finds every entry.
GLFunctions loadedFunctions{};
bool loadedComplete = false;
// Written by OptionalGL() until both entries are found.
GLOptionalFunctions optionalFunctions{};

const GLFunctions* FillGL() {
    FillTable(loadedFunctions);
    loadedComplete = Complete(loadedFunctions);
    return loadedComplete ? &loadedFunctions : nullptr;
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
