// JSON parsing that refuses a key given twice in one object (the parser would keep the
// last silently, and a scene file's typos and leftovers are errors everywhere else) and
// nesting deeper than any scene needs.
#pragma once

#include <string>

#include "json_reader.h"

namespace viewer {

// Objects and arrays nest at most this deep in a scene; a real one needs a handful.
inline constexpr size_t kMaxJsonNesting = 256;
// A scene holds at most this many values (objects, arrays, numbers, strings, ...), so
// that the parsed document stays within about a hundred megabytes: its library makes
// room to free a large document when it is destroyed, and without that room, as when
// a parse fails for want of memory, it could only end the viewer.
inline constexpr size_t kMaxJsonValues = 1000000;

// Json::parse's result; SceneError "PATH: the key appears twice in one object" for a
// repeated key, "PATH: nested deeper than 256 objects and arrays" and "PATH: the
// scene holds more than 1000000 values" past the limits, Json::parse_error for text
// that is not JSON.
Json ParseWithoutDuplicateKeys(const std::string& text);

}  // namespace viewer
