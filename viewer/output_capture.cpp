// Output capture through a scratch file rather than a pipe: the plug-in runs on this
// same thread, so a pipe would block once its buffer filled.
#include "output_capture.h"

#include <unistd.h>

namespace viewer {

OutputCapture::~OutputCapture() {
    if (savedStdout_ >= 0) End();
    if (scratch_) std::fclose(scratch_);
}

bool OutputCapture::Begin() {
    if (!scratch_) scratch_ = std::tmpfile();
    if (!scratch_) return false;
    std::fflush(stdout);
    if (ftruncate(fileno(scratch_), 0) != 0 || lseek(fileno(scratch_), 0, SEEK_SET) != 0)
        return false;
    savedStdout_ = dup(STDOUT_FILENO);
    if (savedStdout_ < 0) return false;
    if (dup2(fileno(scratch_), STDOUT_FILENO) < 0) {
        close(savedStdout_);
        savedStdout_ = -1;
        return false;
    }
    return true;
}

std::string OutputCapture::End() {
    if (savedStdout_ < 0) return {};
    std::fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    savedStdout_ = -1;
    std::string text;
    int fd = fileno(scratch_);
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return text;
}

}  // namespace viewer
