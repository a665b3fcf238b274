// The one export macro of the plug-in, and the guard every export runs its body in.
// Everything else is hidden (-fvisibility=hidden) and the export map lists exactly the
// names the host and sibling modules may call.
#pragma once

#include <type_traits>

#if defined(_WIN32)
#define CGNODES_EXPORT extern "C" __declspec(dllexport)
#define CGNODES_EXPORT_CPP __declspec(dllexport)
#else
#define CGNODES_EXPORT extern "C" __attribute__((visibility("default")))
#define CGNODES_EXPORT_CPP __attribute__((visibility("default")))
#endif

namespace cgnodes {

// No C++ exception may reach the host through an export: an export whose body calls
// anything runs it in Guarded, which ends an escaped exception (std::bad_alloc from
// the host's SDK or the standard library, once memory runs out) and returns `failure`
// (true, for an entry point, as on every path):
//
//     CGNODES_EXPORT bool CgScalar_Execute(...) {
//         return cgnodes::Guarded(true, [&]() -> bool { ...the body...; return true; });
//     }
//
// The node's record stays as the step that failed left it, which each step keeps
// consistent, and the next call starts afresh. The path that throws nothing runs no
// instruction of the guard. tests/plugin/boundary/exports_test.cpp checks every export.

// Prints the Cg runtime's text for CG_MEMORY_ALLOC_ERROR, as the error reporter prints.
[[gnu::noinline, gnu::cold]] void ReportEscapedException() noexcept;

template <typename Body>
inline std::invoke_result_t<Body&> Guarded(std::invoke_result_t<Body&> failure,
                                           Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
    }
    ReportEscapedException();
    return failure;
}

template <typename Body>
inline void Guarded(Body&& body) noexcept {
    try {
        body();
        return;
    } catch (...) {
    }
    ReportEscapedException();
}

}  // namespace cgnodes
