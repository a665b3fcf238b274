// Excerpts for messages (see excerpt.h). UTF-8 is decoded only to tell printable code
// points from the few that change how a terminal shows what follows.
#include "excerpt.h"

#include <cstdint>
#include <cstdio>

#include "json_text.h"

namespace viewer {
namespace {

uint32_t DecodeUtf8(const char* text, size_t length) {
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[k])); };
    if (length == 2) return (byte(0) & 0x1f) << 6 | (byte(1) & 0x3f);
    if (length == 3) return (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
    return (byte(0) & 0x07) << 18 | (byte(1) & 0x3f) << 12 | (byte(2) & 0x3f) << 6 |
           (byte(3) & 0x3f);
}

// C1 controls, zero-width and direction marks, line and paragraph separators, the
// bidirectional embeddings and isolates, and the byte-order mark.
bool Invisible(uint32_t code) {
    return (code >= 0x80 && code <= 0x9f) || (code >= 0x200b && code <= 0x200f) ||
           (code >= 0x2028 && code <= 0x202e) || (code >= 0x2060 && code <= 0x206f) ||
           code == 0xfeff;
}

void AppendEscaped(std::string* out, const char* format, unsigned value) {
    char escaped[12];
    std::snprintf(escaped, sizeof escaped, format, value);
    *out += escaped;
}

// Appends one character of `text` at `i`, escaped as needed; returns its byte length.
size_t AppendCharacter(std::string* out, std::string_view text, size_t i, bool quoted) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
        size_t length = cgnodes::json::Utf8SequenceLength(text.data(), text.size(), i);
        if (length == 0) {
            AppendEscaped(out, "\\x%02x", c);
            return 1;
        }
        uint32_t code = DecodeUtf8(text.data() + i, length);
        if (Invisible(code)) AppendEscaped(out, "\\u%04x", code);
        else out->append(text.data() + i, length);
        return length;
    }
    if (c == '\n') *out += "\\n";
    else if (c == '\t') *out += "\\t";
    else if (c == '\r') *out += "\\r";
    else if (c < 0x20 || c == 0x7f) AppendEscaped(out, "\\x%02x", c);
    else if (quoted && (c == '"' || c == '\\')) *out += {'\\', static_cast<char>(c)};
    else *out += static_cast<char>(c);
    return 1;
}

std::string Shorten(std::string_view text, size_t characters, bool quoted) {
    std::string out;
    size_t i = 0;
    for (size_t shown = 0; i < text.size() && shown < characters; ++shown)
        i += AppendCharacter(&out, text, i, quoted);
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace

std::string Excerpt(std::string_view text, size_t characters) {
    return Shorten(text, characters, false);
}

std::string Quoted(std::string_view text, size_t characters) {
    return "\"" + Shorten(text, characters, true) + "\"";
}

}  // namespace viewer
