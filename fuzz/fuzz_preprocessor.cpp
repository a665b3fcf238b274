// libFuzzer target: any bytes through the preprocessor (and so the lexer). The input's
// first byte picks a few -D definitions and an -I folder, so that command-line macros
// and the include search run too; the rest is the source text, handed over without a
// file name. Any crash, sanitizer report, hang or runaway allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    cgc::PreprocessOptions options;
    uint8_t flags = data[0];
    if (flags & 1) options.defines.push_back("PARAMETER_UNIFORM");
    if (flags & 2) options.defines.push_back("F(x,y)=((x)##y)");
    if (flags & 4) options.defines.push_back("S(...)=#__VA_ARGS__");
    if (flags & 8) options.includeDirs.push_back("/nonexistent-cgnodes-fuzz");
    std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    cgc::PreprocessResult result = cgc::Preprocess(source, options);
    // The result's invariants: it always ends with End, and every token's file is known.
    if (result.tokens.empty() || result.tokens.back().kind != cgc::TokenKind::End) __builtin_trap();
    for (const cgc::Token& token : result.tokens) {
        if (token.file < 0 || static_cast<size_t>(token.file) >= result.fileNames.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
