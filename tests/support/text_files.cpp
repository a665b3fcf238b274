// Whole-file reads and writes (see text_files.h).
#include "text_files.h"

#include <fstream>
#include <sstream>

namespace cgnodes::test {

std::string ReadTextFile(const std::string& path, bool* ok) {
    std::ifstream file(path, std::ios::binary);
    if (ok) *ok = static_cast<bool>(file);
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on text, yet str() still gives the empty
    // string.
    if (file) text << file.rdbuf();
    return text.str();
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    // Opening has already emptied an existing file. After a failed open this writes nothing.
    file << text;
    return static_cast<bool>(file);
}

}  // namespace cgnodes::test
