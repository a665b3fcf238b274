// One JSON object of the binding report, built field by field into a string. Texts are
// escaped whatever they hold (names come from the author's program and the host's
// scene), so every object is valid JSON on one line.
#pragma once

#include <string>

namespace cgnodes {

class JsonObject {
public:
    JsonObject() = default;
    // An object whose first field is "event".
    explicit JsonObject(const char* event) { Text("event", event); }

    // A null text is written as null.
    JsonObject& Text(const char* key, const char* text);
    JsonObject& Text(const char* key, const std::string& text);
    JsonObject& Int(const char* key, long long value);
    JsonObject& Bool(const char* key, bool value);
    // `json` is already JSON text: an object, an array or a literal.
    JsonObject& Raw(const char* key, const std::string& json);
    // The object's text, "{...}", without a line end.
    std::string Close() const { return text_ + "}"; }

private:
    void Key(const char* key);
    std::string text_ = "{";
};

// A JSON array of texts or of raw JSON values.
class JsonArray {
public:
    JsonArray& Text(const std::string& text);
    JsonArray& Raw(const std::string& json);
    bool Empty() const { return text_.size() == 1; }
    std::string Close() const { return text_ + "]"; }

private:
    std::string text_ = "[";
};

std::string JsonText(const std::string& text);

}  // namespace cgnodes
