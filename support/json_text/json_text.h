// JSON text for strings that come from outside: a uniform's name, a host object's name,
// the text of a node's attribute. Every byte is accounted for: quotes, backslashes and
// control characters are escaped and a byte that does not start valid UTF-8 becomes
// U+FFFD, so the result is always one valid JSON string on one line. Header-only, so
// the plug-in and the viewer share it without a library between them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace cgnodes::json {

// The length of the valid UTF-8 sequence at text[i] (1 to 4), or 0 when it is not one:
// overlong forms, surrogates and code points above U+10FFFF are not valid.
inline size_t Utf8SequenceLength(const char* text, size_t size, size_t i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4                                    ? 4
                                                                                      : 0;
    if (length == 0 || i + length > size) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
    unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (lead == 0xe0 && second < 0xa0) return 0;   // overlong
    if (lead == 0xed && second >= 0xa0) return 0;  // surrogate
    if (lead == 0xf0 && second < 0x90) return 0;   // overlong
    if (lead == 0xf4 && second >= 0x90) return 0;  // above U+10FFFF
    return length;
}

// Appends `text` (size bytes) as a quoted JSON string.
inline void AppendString(std::string* out, const char* text, size_t size) {
    *out += '"';
    for (size_t i = 0; i < size;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t length = Utf8SequenceLength(text, size, i);
            if (length == 0) {
                *out += "\xef\xbf\xbd";
                ++i;
            } else {
                out->append(text + i, length);
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += static_cast<char>(c);
        } else if (c == '\n') {
            *out += "\\n";
        } else if (c == '\t') {
            *out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            *out += escaped;
        } else {
            *out += static_cast<char>(c);
        }
        ++i;
    }
    *out += '"';
}

inline std::string String(const std::string& text) {
    std::string out;
    AppendString(&out, text.data(), text.size());
    return out;
}

}  // namespace cgnodes::json
