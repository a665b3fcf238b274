// Stand-ins for the compiler's entry while the compiler library does not define it:
// weak, so the compiler's own definitions replace them as soon as they are linked in
// (libCg links the whole compiler library). A compile then fails with a clear listing.
#include "compiler/compiler.h"

namespace cgc {

[[gnu::weak]] std::string RenderListing(const std::vector<Diagnostic>& diagnostics) {
    std::string listing;
    for (const Diagnostic& diagnostic : diagnostics) {
        const char* kind = diagnostic.severity == Severity::Warning ? "warning" : "error";
        listing += diagnostic.file + "(" + std::to_string(diagnostic.line) + ") : " + kind + " C" +
                   std::to_string(diagnostic.code) + ": " + diagnostic.message + "\n";
    }
    return listing;
}

[[gnu::weak]] CompileResult Compile(std::string_view, const CompileOptions&) {
    CompileResult result;
    result.diagnostics.push_back({Severity::Error, 9999, "", 0, 0, "the Cg compiler is not built in"});
    return result;
}

}  // namespace cgc
