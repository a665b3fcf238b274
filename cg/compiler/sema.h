// The type checker: completes a parsed Program in place (see ast.h for what a checked
// tree guarantees), finds the entry function, and marks what the entry reaches.
// It never generates code and never looks at GL.
#pragma once

#include <string>

#include "ast.h"
#include "ast_diagnostics.h"

namespace cgc {

// Returns false when there were errors. With `entryName` empty no entry is required
// (unit tests of expressions); otherwise a missing entry is an error.
bool CheckProgram(Program& program, const std::string& entryName, DiagnosticSink& sink);

}  // namespace cgc
