// The golden corpus as the golden suites walk it: every tests/cg/golden/NAME.cg in name
// order, what its first line asks of the compile, and the switch that rewrites expected
// files. Compiles and compares nothing itself: each suite owns its expected files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cgnodes::test {

inline constexpr const char* kGoldenDir = "tests/cg/golden";

// From a first line such as "// profile: fp40 entry: main_fragment args: -DNAME=1 -Iinc".
struct GoldenHeader {
    std::string profile;  // empty when the line names none
    std::string entry = "main";
    std::vector<std::string> args;
    bool fragment = false;  // the profile is a fragment one; otherwise a vertex one
};

GoldenHeader ParseGoldenHeader(const std::string& source);

// The .cg files of kGoldenDir (relative to the source tree), sorted.
std::vector<std::filesystem::path> GoldenSources();

// CGNODES_UPDATE_GOLDEN=1: rewrite the expected files instead of comparing them.
bool GoldenUpdateRequested();

}  // namespace cgnodes::test
