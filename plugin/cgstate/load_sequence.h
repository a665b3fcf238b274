// The order in which the library's static state is set up while it loads: the legacy
// switch, the row-major set, the host application object, then the attach step. The
// objects live in different files, so the order is fixed by priorities rather than by
// their place in one file.
#pragma once

#include <cstdint>

namespace cgnodes {

inline constexpr int kLoadPriorityLegacySwitch = 201;
inline constexpr int kLoadPriorityRowMajorSet = 202;
inline constexpr int kLoadPriorityApplication = 203;
inline constexpr int kLoadPriorityAttach = 204;
// The binding report (report/binding_report.cpp) is set up last; nothing before it uses it.
inline constexpr int kLoadPriorityReport = 205;

// The reasons a process entry point is called with (the values Windows passes).
inline constexpr uint32_t kProcessDetach = 0;
inline constexpr uint32_t kProcessAttach = 1;
inline constexpr uint32_t kThreadAttach = 2;
inline constexpr uint32_t kThreadDetach = 3;

// What the process entry point does: a process attach runs the attach step, and a
// detach while the process goes on (the host unloads the library) the detach step;
// every reason gives true.
bool HandleProcessEntry(uint32_t reason, bool processEnding = false);

}  // namespace cgnodes
