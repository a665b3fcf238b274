// The core library's internal interface, for the OpenGL layer and for tests: handle
// look-up, error raising, program creation from a compile's result, and the hooks
// through which the OpenGL layer learns of value changes and destroyed programs.
// Not part of the C API; C++ and exported only so that libCgGL and tests can reach it.
#pragma once

#include <Cg/cg.h>

#include <cstddef>
#include <string_view>

#include "compiler/compiler.h"
#include "runtime/handle_table.h"
#include "runtime/records.h"

#if defined(_WIN32)
#if defined(CGNODES_BUILDING_CG)
#define CGRT_API __declspec(dllexport)
#else
#define CGRT_API __declspec(dllimport)
#endif
#else
#define CGRT_API __attribute__((visibility("default")))
#endif

namespace cgrt {

// A set of a leaf whose glRoute is kRouteByCore: hands the value to the parameters
// the leaf feeds or is tied to, and uploads each (the leaf too) now or, in a context
// of deferred setting, marks it for the next bind. Out of memory for its walk, it
// raises CG_MEMORY_ALLOC_ERROR and stops, so that a set always finishes.
CGRT_API void DeliverSet(Parameter& leaf) noexcept;
// What a set does before the OpenGL layer is there: only the core's part.
CGRT_API void DeliverSetWithoutGL(Parameter& leaf) noexcept;

// Installed by the OpenGL layer when it loads. `valueChanged` runs after every set of
// a leaf's value or texture, and passes a leaf of kRouteByCore to DeliverSet;
// `upload` sends a leaf's value to its GL program now, by glUploadRoute;
// `programDestroyed` runs before a program's records go. None throws: a set and a
// destroy always finish.
struct GLHooks {
    void (*valueChanged)(Parameter& leaf) noexcept = DeliverSetWithoutGL;
    void (*upload)(Parameter& leaf) noexcept = nullptr;
    void (*programDestroyed)(Program& program) noexcept = nullptr;
};

// The process-wide tables of live contexts, programs and parameters, and the hooks the
// OpenGL layer installed. Used from the drawing thread only; no locks.
struct Registry {
    HandleTable<Context, HandleKind::Context> contexts;
    HandleTable<Program, HandleKind::Program> programs;
    // A frame sets each parameter once: remembering the last one found would not pay.
    HandleTable<Parameter, HandleKind::Parameter, false> parameters;
    GLHooks hooks;
};

namespace detail {
// Made when the library loads and never destroyed (the union's destructor leaves it
// be): a host may end its nodes, and so destroy their contexts, from its own exit
// handlers, after static objects are gone. Reached directly, so that a handle check
// inlines into every entry point.
union ImmortalRegistry {
    Registry registry;
    ImmortalRegistry() : registry() {}
    ~ImmortalRegistry() {}
};
CGRT_API extern ImmortalRegistry theRegistry;
}  // namespace detail

inline Registry& TheRegistry() {
    return detail::theRegistry.registry;
}

// The record behind a live handle, or null; these raise nothing.
inline Context* FindContext(CGcontext context) {
    return TheRegistry().contexts.Find(reinterpret_cast<std::uintptr_t>(context));
}
inline Program* FindProgram(CGprogram program) {
    return TheRegistry().programs.Find(reinterpret_cast<std::uintptr_t>(program));
}
inline Parameter* FindParameter(CGparameter param) {
    return TheRegistry().parameters.Find(reinterpret_cast<std::uintptr_t>(param));
}

// Raises `error`: the installed callback runs once for it; with no callback it stays
// pending until cgGetError. Throws nothing, whatever the callback does.
CGRT_API void RaiseError(CGerror error) noexcept;

// Gives the text of CG_COMPILER_ERROR or CG_PROGRAM_LOAD_ERROR the reason of the latest
// failure (the first line of `reason`: the first error of a compile, the driver's log
// of a refused load), so that a host printing only the error's text shows why. The
// context's listing keeps every message.
CGRT_API void SetErrorReason(CGerror error, std::string_view reason);

// Raises `error` with a text of its own for cgGetLastErrorString while it is pending
// (the failed GL call of the debug mode); cgGetErrorString keeps the fixed text.
CGRT_API void RaiseErrorWithText(CGerror error, std::string_view text) noexcept;

// RaiseError for the error paths of the entry points a frame calls most: out of line
// and cold, so that their common path makes no call and saves no register.
[[gnu::noinline, gnu::cold]] inline void RaiseColdError(CGerror error) noexcept {
    RaiseError(error);
}

// Makes a program in `context` from a compile's result, as cgCreateProgram does after
// compiling: on failure the listing gets the diagnostics, CG_COMPILER_ERROR is raised
// and the result is null; on success the listing holds the warnings. The context and
// profile must already be checked by the caller.
CGRT_API CGprogram CreateProgramFromResult(CGcontext context, CGprofile profile,
                                           const cgc::CompileResult& result,
                                           std::string_view source, std::string_view entry);

// The stage a profile compiles for; false for a value that is no profile of ours.
CGRT_API bool ProfileStage(CGprofile profile, cgc::Stage* stage);

// Compiles a program that is not compiled yet, as CG_COMPILE_LAZY asks of the calls
// that need the result; true when it is compiled. In CG_COMPILE_MANUAL only
// cgCompileProgram compiles, so this answers whether it did.
CGRT_API bool CompiledForUse(Program& program);

// Sets glRoute from glUploadRoute and what the core library must do on a set; the
// OpenGL layer calls it after choosing glUploadRoute.
CGRT_API void RefreshRoute(Parameter& leaf) noexcept;
// Uploads the deferred values of the program (every domain of a combined one).
CGRT_API void SendPending(Program& program) noexcept;

// How many contexts, programs and parameters are live now: for tests that look for
// records a caller forgot to destroy.
struct LiveCounts {
    std::size_t contexts = 0;
    std::size_t programs = 0;
    std::size_t parameters = 0;
};
CGRT_API LiveCounts CountLive();

// Called by the OpenGL layer when it loads.
CGRT_API void InstallGLHooks(const GLHooks& hooks);

// For the OpenGL layer's setters. The matrix leaf behind `param`, or null after raising
// the error a matrix setter raises (bad handle, not a matrix, null values).
CGRT_API Parameter* MatrixLeafOrRaise(CGparameter param, const void* values) noexcept;
// Stores rows * columns dense values, row- or column-major, and tells the GL hook.
CGRT_API void SetMatrix(Parameter& leaf, const float* values, bool columnMajor) noexcept;
// Stores a sampler's texture name and tells the GL hook.
CGRT_API void SetTexture(Parameter& leaf, unsigned texture) noexcept;

// Appends text to a context's listing (the driver's log after a failed load).
CGRT_API void AppendListing(Context& context, std::string_view text);

}  // namespace cgrt
