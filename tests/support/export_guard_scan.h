// Checks, from the sources, that every exported function runs its body through the
// boundary guard (cgrt::Guarded in the runtime, cgnodes::Guarded in the plug-in), so
// that a function added later cannot forget it. The exported names come from the built
// libraries (nm -D), so a function exported some other way is found missing too.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace cgnodes::test {

// The C-named functions a shared library exports (nm -D, defined text symbols).
std::set<std::string> ExportedCFunctions(const std::string& library);

// Every .cpp below `folders` (relative to the source tree), recursively.
std::vector<std::string> SourceFiles(const std::vector<std::string>& folders);

// For each name: "" when its definition is found in `files` and its body opens with
// `guard` (as "guard(" or "return guard(", its namespace written or not), or calls
// nothing at all (then it cannot throw); otherwise a line saying what is wrong. A name
// defined as an alias of another function is judged by that function.
std::vector<std::string> UnguardedExports(const std::set<std::string>& names,
                                          const std::vector<std::string>& files,
                                          const std::string& guard);

}  // namespace cgnodes::test
