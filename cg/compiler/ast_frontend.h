// The compiler's front end on its own: preprocess, parse, check and reflect, keeping the
// checked Program for whoever generates code from it (Compile, the generator's tests,
// cgnodes-cgc). No code generation here.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "ast.h"
#include "compiler.h"

namespace cgc {

struct FrontEndResult {
    bool ok = false;
    std::unique_ptr<Program> program;  // always set; complete when ok
    std::vector<Diagnostic> diagnostics;
    std::vector<ReflectedParameter> parameters;  // set when ok
};

FrontEndResult RunFrontEnd(std::string_view source, const CompileOptions& options);

}  // namespace cgc
