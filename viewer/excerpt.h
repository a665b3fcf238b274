// Text from an input file as an error message may quote it: short, and safe to print
// on a terminal. A scene, a mesh or a name in them may hold megabytes on one line,
// bytes that are not text, or escape sequences a terminal would obey; a message shows
// at most a few dozen characters of it, with everything that is not printable escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace viewer {

inline constexpr size_t kExcerptCharacters = 60;
// File names get more room: the whole name helps, and a real one is rarely longer.
inline constexpr size_t kPathCharacters = 256;

// At most `characters` characters of `text`, then "..." when there was more. Printable
// ASCII and printable UTF-8 stand as they are; a control character, a byte that is
// not valid UTF-8 and an invisible or direction-changing code point are escaped
// (\n, \t, \x1b, \u202e).
std::string Excerpt(std::string_view text, size_t characters = kExcerptCharacters);

// The excerpt in double quotes, with quotes and backslashes inside escaped:
// "f 1 2 \x1b[2J".
std::string Quoted(std::string_view text, size_t characters = kExcerptCharacters);

}  // namespace viewer
