// JSON parsing that refuses a key given twice in one object: the parser would keep the
// last silently, and a scene file's typos and leftovers are errors everywhere else.
#pragma once

#include <string>

#include "json_reader.h"

namespace viewer {

// Json::parse's result; SceneError "PATH: the key appears twice in one object" for a
// repeated key, Json::parse_error for text that is not JSON.
Json ParseWithoutDuplicateKeys(const std::string& text);

}  // namespace viewer
