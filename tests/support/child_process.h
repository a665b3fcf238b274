// Runs a piece of a test in a fresh child process (fork), with its own environment
// and its standard output captured: for load-time behaviour, which the library reads
// once per process, and for anything that must not disturb the test process.
// The body returns the child's exit code; 0 means it passed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cgnodes::test {

struct ChildResult {
    int exitCode = -1;   // the body's result, or -1 when the child died of a signal
    int signal = 0;      // the signal that ended the child, 0 if none
    std::string output;  // everything the child wrote to standard output
};

// Environment changes applied in the child before the body runs: a value sets the
// variable, std::nullopt removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

ChildResult RunInChild(const std::function<int()>& body,
                       const EnvironmentChanges& environment = {});

}  // namespace cgnodes::test
