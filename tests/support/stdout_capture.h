// Captures what the process writes to standard output (file descriptor 1, so the
// plug-in's printf and the runtime's writes are both caught) between construction and
// Take().
#pragma once

#include <string>

namespace cgnodes::test {

class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    // Everything written since construction or the last Take().
    std::string Take();

private:
    int savedStdout_ = -1;
    int file_ = -1;
};

}  // namespace cgnodes::test
