// Runs a piece of a test in a fresh child process (fork), with its own environment
// and its standard output captured: for load-time behaviour, which the library reads
// once per process, and for anything that must not disturb the test process.
// The body returns the child's exit code; 0 means it passed.
#pragma once

#include <cstddef>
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
    double seconds = 0;  // wall-clock time from fork to exit
    long peakResidentKb = 0;  // the child's largest resident set
};

// Environment changes applied in the child before the body runs: a value sets the
// variable, std::nullopt removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

ChildResult RunInChild(const std::function<int()>& body,
                       const EnvironmentChanges& environment = {});

// For a child's body: caps this process's address space at what it maps now plus
// `extraBytes`, so that a runaway allocation fails there instead of eating the
// machine. False when the cap cannot be set.
bool LimitAddressSpace(std::size_t extraBytes);

}  // namespace cgnodes::test
