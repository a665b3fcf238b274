// Catches what the plug-in writes to standard output during one chain, for the dump,
// and passes it on to the viewer's own standard output afterwards, so the user still
// sees every line in order.
#pragma once

#include <cstdio>
#include <string>

namespace viewer {

class OutputCapture {
public:
    OutputCapture() = default;
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Redirects file descriptor 1 to a scratch file. False (and nothing redirected)
    // when the file cannot be made.
    bool Begin();
    // Restores file descriptor 1, writes the caught text to it and returns the text.
    std::string End();

private:
    std::FILE* scratch_ = nullptr;
    int savedStdout_ = -1;
};

}  // namespace viewer
