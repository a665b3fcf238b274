// The report's JSON objects. Strings go through the one escaping routine the viewer's
// dump uses as well.
#include "report/report_line.h"

#include <json_text.h>


namespace cgnodes {

std::string JsonText(const std::string& text) {
    return json::String(text);
}

void JsonObject::Key(const char* key) {
    // The text starts as "{", so a length above 1 means a field is already there and a separator
    // is due.
    if (text_.size() > 1) text_ += ", ";
    json::AppendString(&text_, key, std::char_traits<char>::length(key));
    text_ += ": ";
}

JsonObject& JsonObject::Text(const char* key, const char* text) {
    // Taking the length of a null pointer would read through it, so null leaves here as a bare
    // literal, distinct from the quoted empty text "".
    if (!text) return Raw(key, "null");
    Key(key);
    json::AppendString(&text_, text, std::char_traits<char>::length(text));
    return *this;
}

JsonObject& JsonObject::Text(const char* key, const std::string& text) {
    Key(key);
    json::AppendString(&text_, text.data(), text.size());
    return *this;
}

JsonObject& JsonObject::Int(const char* key, long long value) {
    // Going through Raw keeps the number unquoted.
    return Raw(key, std::to_string(value));
}

JsonObject& JsonObject::Bool(const char* key, bool value) {
    return Raw(key, value ? "true" : "false");
}

JsonObject& JsonObject::Raw(const char* key, const std::string& json) {
    Key(key);
    // Nothing is checked or escaped here: a malformed value spoils the whole line.
    text_ += json;
    return *this;
}

JsonArray& JsonArray::Text(const std::string& text) {
    return Raw(JsonText(text));
}

JsonArray& JsonArray::Raw(const std::string& json) {
    // The opening "[" counts as one character, as in JsonObject::Key.
    if (text_.size() > 1) text_ += ", ";
    text_ += json;
    return *this;
}

}  // namespace cgnodes
