// The compile listing: one line per diagnostic in the form shader tools have always
// printed, "FILE(LINE) : error C1203: MESSAGE", with no file for the main text.
#include <cstdio>

#include "compiler.h"

namespace cgc {

static const char* SeverityWord(Severity severity) {
    switch (severity) {
        case Severity::Warning: return "warning";
        case Severity::Note: return "note";
        default: return "error";
    }
}

std::string RenderListing(const std::vector<Diagnostic>& diagnostics) {
    std::string listing;
    for (const Diagnostic& d : diagnostics) {
        char code[16];
        std::snprintf(code, sizeof code, "C%04d", d.code < 0 ? 0 : d.code % 10000);
        listing += d.file + "(" + std::to_string(d.line) + ") : " + SeverityWord(d.severity) +
                   " " + code + ": " + d.message + "\n";
    }
    return listing;
}

}  // namespace cgc
