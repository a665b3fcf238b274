// Helpers for the preprocessor tests: run it on text and render what came out as one
// line of token spellings and one "FILE(LINE:COLUMN): message" line per diagnostic,
// so that a table row can state both exactly.
#pragma once

#include <string>
#include <string_view>

#include "compiler/preprocessor.h"

namespace cgc {

struct Preprocessed {
    PreprocessResult result;
    std::string text;         // token spellings joined by single spaces, End left out
    std::string diagnostics;  // "(3:5): message\n" per diagnostic; file name before '('
};

inline std::string RenderDiagnostics(const PreprocessResult& result) {
    std::string out;
    for (const Diagnostic& d : result.diagnostics) {
        const char* severity = d.severity == Severity::Error     ? "error"
                               : d.severity == Severity::Warning ? "warning"
                                                                 : "note";
        out += d.file + "(" + std::to_string(d.line) + ":" + std::to_string(d.column) + "): " +
               severity + ": " + d.message + "\n";
    }
    return out;
}

inline Preprocessed RunPreprocessor(std::string_view source, const PreprocessOptions& options = {}) {
    Preprocessed p;
    p.result = Preprocess(source, options);
    for (const Token& t : p.result.tokens) {
        if (t.kind == TokenKind::End) break;
        if (!p.text.empty()) p.text += ' ';
        p.text += t.text;
    }
    p.diagnostics = RenderDiagnostics(p.result);
    return p;
}

}  // namespace cgc
