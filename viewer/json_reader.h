// Checked reads from the scene's JSON: each value is read together with its JSON path
// ("objects[2].transform.scale"), and anything that is not what the scene format
// expects throws SceneError naming that path. The scene loader catches it at its one
// entry; nothing outside the loader sees an exception.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "scene.h"

namespace viewer {

using Json = nlohmann::json;

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value of the document and where it stands.
struct JsonAt {
    const Json& value;
    std::string path;

    JsonAt Member(const std::string& key) const;
    JsonAt Element(size_t index) const;
    // The member, or SceneError "PATH.key: missing, expected ..." when there is none.
    JsonAt Require(const std::string& key, const std::string& expected) const;
    bool Has(const std::string& key) const { return value.contains(key); }
    [[noreturn]] void Fail(const std::string& expected) const;
};

std::string DescribeJsonType(const Json& value);

// A key as a JSON path shows it: keys are the author's text, so a path quotes at most
// kKeyCharacters of each, escaped as an excerpt is.
inline constexpr size_t kKeyCharacters = 40;
std::string JsonPathTo(const std::string& path, const std::string& key);

// Throws unless `at` is an object whose keys are all in `allowed` ("comment" is always
// allowed, for notes in the file).
void ExpectObject(const JsonAt& at, std::initializer_list<const char*> allowed);
void ExpectArray(const JsonAt& at);
// Numbers must be finite and representable as float; integers must be JSON integers.
double ReadNumber(const JsonAt& at, double low, double high, const char* expected);
int64_t ReadInteger(const JsonAt& at, int64_t low, int64_t high, const char* expected);
bool ReadBool(const JsonAt& at);
std::string ReadString(const JsonAt& at, bool allowEmpty);
template <size_t N>
std::array<float, N> ReadFloats(const JsonAt& at);

}  // namespace viewer
