// Bounded reads of input files (see input_files.h): the file's kind is asked before it
// is opened, and the open does not block, so a FIFO never holds the viewer.
#include "input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace viewer {
namespace {

std::string TooLarge(const std::string& what) {
    return what + " is larger than " + std::to_string(kMaxInputFileBytes >> 20) + " MB";
}

// Why a file of this kind and size is not one to read, or "" when it is.
std::string Refusal(const struct stat& info, const std::string& what) {
    if (S_ISDIR(info.st_mode)) return what + " is a directory";
    if (!S_ISREG(info.st_mode)) return what + " is not a regular file (a device, FIFO or socket)";
    if (static_cast<unsigned long long>(info.st_size) > kMaxInputFileBytes) return TooLarge(what);
    return "";
}

// Reads the open file to its end; false on a read error or past the limit (a file
// that grows while it is read still stops there).
bool ReadToEnd(int file, const std::string& what, std::string* text, std::string* error) {
    text->clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = "cannot read " + what;
            return false;
        }
        if (got == 0) return true;
        if (text->size() + static_cast<size_t>(got) > kMaxInputFileBytes) {
            *error = TooLarge(what);
            return false;
        }
        text->append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

bool CheckInputFile(const std::string& path, const std::string& what, std::string* error) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *error = "cannot read " + what;
        return false;
    }
    *error = Refusal(info, what);
    return error->empty();
}

bool ReadInputFile(const std::string& path, const std::string& what, std::string* text,
                   std::string* error) {
    if (!CheckInputFile(path, what, error)) return false;
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        *error = "cannot read " + what;
        return false;
    }
    // The file may have been replaced since it was checked: check the one opened.
    struct stat info;
    *error = fstat(file, &info) != 0 ? "cannot read " + what : Refusal(info, what);
    bool ok = error->empty() && ReadToEnd(file, what, text, error);
    close(file);
    return ok;
}

}  // namespace viewer
