// Checked reads from the scene's JSON with the path of every value, for messages that
// tell the author exactly where the file is wrong and what belongs there.
#include "json_reader.h"

#include <cmath>
#include <limits>

#include "excerpt.h"

namespace viewer {

// An empty path means the top level, where the key stands alone; otherwise objects[2] and
// transform give objects[2].transform.
std::string JsonPathTo(const std::string& path, const std::string& key) {
    std::string shown = Excerpt(key, kKeyCharacters);
    return path.empty() ? shown : path + "." + shown;
}

// value.at throws the library's own exception, not SceneError, when the key is absent, so test
// with Has or go through Require. The result refers into the parsed document, which must outlive
// it.
JsonAt JsonAt::Member(const std::string& key) const {
    return {value.at(key), JsonPathTo(path, key)};
}

JsonAt JsonAt::Element(size_t index) const {
    return {value.at(index), path + "[" + std::to_string(index) + "]"};
}

// Has is false for anything but an object, so such a value is reported as a missing key unless
// ExpectObject ran first.
JsonAt JsonAt::Require(const std::string& key, const std::string& expected) const {
    if (!Has(key)) throw SceneError(JsonPathTo(path, key) + ": missing, expected " + expected);
    return Member(key);
}

// Never returns, and the readers below rely on it: they go on to use the value as already checked.
void JsonAt::Fail(const std::string& expected) const {
    std::string where = path.empty() ? "top level" : path;
    throw SceneError(where + ": expected " + expected + ", got " + DescribeJsonType(value));
}

std::string DescribeJsonType(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            // The length lets a wrong count show: expected an array of 3 numbers, got an array of
            // 2.
            return "an array of " + std::to_string(value.size());
        case Json::value_t::string:
            return "the string " + Quoted(value.get<std::string>());
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + value.dump();
        default:
            return "something else";
    }
}

void ExpectObject(const JsonAt& at, std::initializer_list<const char*> allowed) {
    if (!at.value.is_object()) at.Fail("an object");
    for (const auto& item : at.value.items()) {
        bool known = item.key() == "comment";
        for (const char* key : allowed) known = known || item.key() == key;
        if (!known) {
            std::string where = JsonPathTo(at.path, item.key());
            std::string list;
            for (const char* key : allowed) list += std::string(list.empty() ? "" : ", ") + key;
            throw SceneError(where + ": unknown key (expected one of " + list + ")");
        }
    }
}

void ExpectArray(const JsonAt& at) {
    if (!at.value.is_array()) at.Fail("an array");
}

double ReadNumber(const JsonAt& at, double low, double high, const char* expected) {
    if (!at.value.is_number()) at.Fail(expected);
    double number = at.value.get<double>();
    // The float limit applies even when the caller's range is wider: 1e39 is a finite double but
    // lies past the largest float, about 3.4e38.
    if (!std::isfinite(number) || number < low || number > high ||
        std::fabs(number) > std::numeric_limits<float>::max())
        at.Fail(expected);
    return number;
}

int64_t ReadInteger(const JsonAt& at, int64_t low, int64_t high, const char* expected) {
    if (at.value.is_number_unsigned()) {
        // nlohmann keeps every non-negative integer as unsigned: check both ends.
        uint64_t number = at.value.get<uint64_t>();
        // Comparing as unsigned before the cast refuses 2^63 instead of letting it turn negative.
        // low counts only when positive, since -5 as uint64_t would be a huge minimum. high must
        // not be negative, for the same reason.
        if (number > static_cast<uint64_t>(high) ||
            (low > 0 && number < static_cast<uint64_t>(low)))
            at.Fail(expected);
        return static_cast<int64_t>(number);
    }
    // Of the integers in a parsed file, only negative ones get here; 3.0 is stored as a float and
    // refused.
    if (!at.value.is_number_integer()) at.Fail(expected);
    int64_t number = at.value.get<int64_t>();
    if (number < low || number > high) at.Fail(expected);
    return number;
}

bool ReadBool(const JsonAt& at) {
    if (!at.value.is_boolean()) at.Fail("true or false");
    return at.value.get<bool>();
}

std::string ReadString(const JsonAt& at, bool allowEmpty) {
    if (!at.value.is_string() || (!allowEmpty && at.value.get<std::string>().empty()))
        at.Fail(allowEmpty ? "a string" : "a non-empty string");
    return at.value.get<std::string>();
}

template <size_t N>
std::array<float, N> ReadFloats(const JsonAt& at) {
    static const std::string expected = "an array of " + std::to_string(N) + " numbers";
    if (!at.value.is_array() || at.value.size() != N) at.Fail(expected);
    std::array<float, N> result;
    double limit = std::numeric_limits<float>::max();
    for (size_t i = 0; i < N; ++i)
        result[i] = static_cast<float>(ReadNumber(at.Element(i), -limit, limit, "a number"));
    return result;
}

// The template's body is visible only in this file, so a size used elsewhere needs its
// instantiation here to link.
template std::array<float, 3> ReadFloats<3>(const JsonAt&);
template std::array<float, 4> ReadFloats<4>(const JsonAt&);
template std::array<float, 16> ReadFloats<16>(const JsonAt&);

}  // namespace viewer
