// Compile: the front end (preprocess, parse, check, reflect) and then the generator.
// A later stage runs only when the earlier ones had no error, so one mistake gives one
// diagnostic rather than a cascade.
#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

#include "ast_diagnostics.h"
#include "ast_frontend.h"
#include "compile_pool.h"
#include "diagnostic_codes.h"
#include "glsl_emitter.h"
#include "parser.h"
#include "preprocessor.h"
#include "reflect.h"
#include "sema.h"

namespace cgc {

static int CountErrors(const std::vector<Diagnostic>& diagnostics) {
    int count = 0;
    for (const Diagnostic& d : diagnostics) count += d.severity == Severity::Error;
    return count;
}

// The checker reports whole-program findings (recursion, fragment-only operations) after
// its pass over the declarations; put them in line order. Only when every one of them is
// in the same file, since lines of different files do not compare.
static void SortBySourceLine(std::vector<Diagnostic>& diagnostics, size_t start) {
    if (start >= diagnostics.size()) return;
    const std::string& file = diagnostics[start].file;
    for (size_t i = start; i < diagnostics.size(); ++i) {
        if (diagnostics[i].file != file || diagnostics[i].severity == Severity::Note) return;
    }
    std::stable_sort(diagnostics.begin() + static_cast<std::ptrdiff_t>(start), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

FrontEndResult RunFrontEnd(std::string_view source, const CompileOptions& options) {
    FrontEndResult result;
    result.program = std::make_unique<Program>();
    Program& program = *result.program;
    program.stage = options.stage;
    program.profileName = options.profileName;
    PreprocessOptions preprocessOptions;
    preprocessOptions.fileName = options.fileName;
    preprocessOptions.includes = options.includes;
    ParseCompilerArgs(options.args, &preprocessOptions, &result.diagnostics);
    PreprocessResult preprocessed = Preprocess(source, preprocessOptions);
    result.diagnostics.insert(result.diagnostics.end(), preprocessed.diagnostics.begin(),
                              preprocessed.diagnostics.end());
    program.fileNames = preprocessed.fileNames;
    if (program.fileNames.empty()) program.fileNames.push_back(options.fileName);
    if (!preprocessed.ok || CountErrors(result.diagnostics) > 0) return result;
    DiagnosticSink sink(result.diagnostics, program.fileNames);
    bool parsed = ParseProgram(preprocessed.tokens, program, sink);
    // The tree holds copies of every name it needs; for a large source the tokens are
    // most of the memory, so they go before checking starts (their room to the pool).
    ReturnTokenList(std::move(preprocessed.tokens));
    preprocessed = PreprocessResult();
    if (!parsed) return result;
    std::string entry = options.entry.empty() ? std::string("main") : options.entry;
    size_t checkerStart = result.diagnostics.size();
    bool checked = CheckProgram(program, entry, sink);
    SortBySourceLine(result.diagnostics, checkerStart);
    if (!checked) return result;
    result.parameters = ReflectParameters(program);
    result.ok = true;
    return result;
}

static CompileResult CompileOrThrow(std::string_view source, const CompileOptions& options) {
    FrontEndResult front = RunFrontEnd(source, options);
    CompileResult result;
    result.diagnostics = std::move(front.diagnostics);
    if (!front.ok) return result;
    result.parameters = std::move(front.parameters);
    std::string glsl;
    if (!EmitGlsl(*front.program, options, result.parameters, glsl, result.diagnostics)) {
        return result;
    }
    result.glsl = std::move(glsl);
    result.ok = true;
    return result;
}

// A compile that runs out of memory fails with one diagnostic. Its memory is freed on
// the way out, before the diagnostic is made; should even that fail, the exception
// goes on to the caller (the runtime's guard reports it).
CompileResult Compile(std::string_view source, const CompileOptions& options) {
    try {
        return CompileOrThrow(source, options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    CompileResult result;
    result.diagnostics.push_back(
        Diagnostic{Severity::Error, kCodeOutOfMemory, "", 0, 0, "out of memory while compiling"});
    return result;
}

}  // namespace cgc
