// Standard output redirected to a temporary file while a capture lives (see stdout_capture.h).
#include "stdout_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace cgnodes::test {

StdoutCapture::StdoutCapture() {
    // Text already in stdio's buffer belongs to the old target, so it goes there before descriptor
    // 1 moves.
    std::fflush(stdout);
    char path[] = "/tmp/cgnodes-stdout-XXXXXX";
    file_ = mkstemp(path);
    // The open descriptor keeps the unlinked file alive, and nothing remains in /tmp after a
    // crash.
    unlink(path);
    savedStdout_ = dup(STDOUT_FILENO);
    dup2(file_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    close(file_);
}

std::string StdoutCapture::Take() {
    std::fflush(stdout);
    std::string text;
    off_t end = lseek(file_, 0, SEEK_END);
    lseek(file_, 0, SEEK_SET);
    text.resize(end > 0 ? static_cast<size_t>(end) : 0);
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = read(file_, text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    ftruncate(file_, 0);
    // Descriptor 1 shares this offset. Without the rewind the next write would leave zero bytes
    // before it.
    lseek(file_, 0, SEEK_SET);
    return text;
}

}  // namespace cgnodes::test
