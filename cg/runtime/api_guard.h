// The guard that every function of the C API (cg.h, cgGL.h) runs its body in, so that
// no C++ exception leaves the runtime through a C interface (only a body that calls
// nothing, such as a field read, goes without). A body that lets one out
// (std::bad_alloc, when a program asks for more memory than there is) has its objects
// destroyed on the way, raises CG_MEMORY_ALLOC_ERROR and returns `failure`:
//
//     CG_API CGprogram cgGetParameterProgram(CGparameter param) {
//         return cgrt::Guarded(nullptr, [&]() -> CGprogram { ...the body... });
//     }
//     CG_API void cgDestroyProgram(CGprogram program) {
//         cgrt::Guarded([&] { ...the body... });
//     }
//
// The path that throws nothing runs no instruction of the guard (the zero-cost model:
// the handler is out of line, found by the unwinder). tests/cg/runtime/api_guard_test.cpp
// checks every exported C function.
#pragma once

#include <type_traits>
#include <utility>

#include "runtime/runtime.h"

namespace cgrt {

// What an escaped exception becomes: the runtime throws nothing of its own, so what
// reaches a guard is the standard library's report that memory or a size ran out.
[[gnu::noinline, gnu::cold]] inline void RaiseEscaped() noexcept {
    RaiseError(CG_MEMORY_ALLOC_ERROR);
}

template <typename Body>
inline std::invoke_result_t<Body&> Guarded(std::invoke_result_t<Body&> failure,
                                           Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
    }
    RaiseEscaped();
    return failure;
}

template <typename Body>
inline void Guarded(Body&& body) noexcept {
    try {
        body();
        return;
    } catch (...) {
    }
    RaiseEscaped();
}

}  // namespace cgrt
