// Limits on what the driver is handed, checked on the program the entry reaches before
// any GLSL is written. A driver inlines every call and unrolls loops it can count, and
// its compile time grows faster than the program past a few thousand statements, with
// each level of loop nesting and with the size of arrays kept in registers; past these
// limits a compile stops with an error instead of freezing or ending the host.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ast.h"
#include "ast_diagnostics.h"

namespace cgc {

// Statements of the entry with every call inlined (a function called twice counts twice).
inline constexpr uint64_t kMaxInlinedStatements = 16384;
// Loops nested in one another, counting those in called functions (C1103).
inline constexpr int kMaxLoopNesting = 8;
// Iterations of a nest of loops with constant counts, multiplied: what unrolling makes.
inline constexpr uint64_t kMaxLoopIterations = 65536;
// Values held by the arrays the program keeps itself (locals, statics and constants,
// once per inlined call): a driver compiles each into registers or scratch memory.
inline constexpr uint64_t kMaxArrayValues = 4096;

// The functions each function and each global's initialiser calls, as the checker found
// them: the expressions of one that calls nothing need no walk.
struct CallGraph {
    const std::map<const FunctionDecl*, std::vector<FunctionDecl*>>& functions;
    const std::map<const VarDecl*, std::vector<FunctionDecl*>>& initializers;
};

// Reports the first limit each reachable function passes; false when one was passed.
// Also refuses a counted loop whose counter spans more than an int from its start to its
// limit: a driver counting its iterations would divide INT_MIN by -1.
bool CheckDriverLimits(const Program& program, const CallGraph& calls, DiagnosticSink& sink);

}  // namespace cgc
