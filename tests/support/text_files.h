// Whole-file reads and writes for tests that compare or produce text: golden corpora,
// tool output, the viewer's captured streams. Bytes pass unchanged (binary mode).
#pragma once

#include <string>

namespace cgnodes::test {

// The file's bytes; *ok (when given) says whether it could be opened, and a file that
// cannot be opened reads as empty.
std::string ReadTextFile(const std::string& path, bool* ok = nullptr);
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace cgnodes::test
