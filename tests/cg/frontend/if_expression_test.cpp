// #if arithmetic: precedence, signedness, short circuits, `defined`, and the errors
// (division by zero, malformed expressions), each through the whole preprocessor.
#include <gtest/gtest.h>

#include "preprocess_support.h"

namespace cgc {
namespace {

// Checks #if expressions by looking at which branch of a small source survives. EvaluateIf wraps
// the expression in that source, runs the whole preprocessor and turns the outcome into "1", "0"
// or the diagnostics, which the tables compare with their expected text. The nesting test builds
// its expressions in a loop and uses the same helper, while the #elif test calls RunPreprocessor
// on a source of its own.
struct IfCase {
    const char* expression;
    const char* result;  // "1", "0", or the diagnostic the #if line gets
};

// Runs "#if EXPR / yes / #else / no / #endif" with ONE defined as 1 and EMPTY as nothing.
// `macros` (whole lines) come after those and before the #if.
std::string EvaluateIf(const char* expression, const std::string& macros = "") {
    std::string source = "#define ONE 1\n#define EMPTY\n#define F(x) (x * 2)\n" + macros + "#if " +
                         expression + "\nyes\n#else\nno\n#endif\n";
    Preprocessed p = RunPreprocessor(source);
    if (!p.diagnostics.empty()) return p.diagnostics;
    return p.text == "yes" ? "1" : p.text == "no" ? "0" : "output: " + p.text;
}

TEST(IfExpression, ArithmeticPrecedenceAndSignedness) {
    // Values are 64 bits wide. Once one operand is unsigned, -1 counts as 18446744073709551615, so
    // "-1 < 0u" is false. Shifting by 64 or more gives 0, or -1 for a negative value shifted
    // right. In "1 ? 2 : 3 == 2" the comparison belongs to the last branch, so the result is 2,
    // which counts as true.
    static const IfCase kCases[] = {
        {"1 + 2 * 3 == 7", "1"},
        {"(1 + 2) * 3 == 9", "1"},
        {"10 - 4 - 3 == 3", "1"},          // left associative
        {"2 * 3 % 4 == 2", "1"},
        {"1 << 2 + 1 == 8", "1"},          // + binds tighter than <<
        {"(1 | 2 ^ 3 & 1 == 3) == 3", "1"},  // 1 | (2 ^ (3 & (1 == 3)))
        {"-1 < 0", "1"},
        {"-1 < 0u", "0"},                  // -1 converts to unsigned
        {"0xFFFFFFFFFFFFFFFF == -1", "1"},  // too big for signed: unsigned
        {"18446744073709551615 > 0", "1"},
        {"~0 == -1", "1"},
        {"!0 + !5 == 1", "1"},
        {"-9223372036854775807 - 1 < 0", "1"},
        {"(-9223372036854775807 - 1) / -1 < 0", "1"},  // wraps, no trap
        {"-7 / 2 == -3 && -7 % 2 == -1", "1"},          // truncates toward zero
        {"7u / 2 == 3", "1"},
        {"010 == 8", "1"},                 // octal
        {"0x10 == 16", "1"},
        {"1 << 64 == 0", "1"},
        {"-8 >> 1 == -4", "1"},
        {"-1 >> 70 == -1", "1"},
        {"1 << -1 == 0", "1"},             // a negative count shifts the other way
        {"1 ? 2 : 3 == 2", "1"},
        {"0 ? 1 : 0 ? 1 : 5 == 5", "1"},
        {"(0 ? 1u : -1) > 0", "1"},        // the branches' common type is unsigned
        {"1 && 2 || 0", "1"},
        {"0 || 0", "0"},
        {"UNDEFINED_NAME == 0", "1"},
        {"true || false", "0"},            // C, not C++: these are names like any other
        {"ONE + ONE == 2", "1"},
        {"F(3) == 6", "1"},
        {"EMPTY 1", "1"},
    };
    for (const IfCase& c : kCases) EXPECT_EQ(EvaluateIf(c.expression), c.result) << c.expression;
}

TEST(IfExpression, DefinedIsNotExpandedAndTakesBothForms) {
    // The operand of 'defined' must be read before macros are expanded: EMPTY would otherwise
    // vanish and leave the operator without a name. F counts as defined without an argument list.
    static const IfCase kCases[] = {
        {"defined ONE", "1"},
        {"defined(ONE) && defined EMPTY", "1"},
        {"defined ( ONE )", "1"},
        {"!defined(TWO)", "1"},
        {"defined __LINE__ && defined(__FILE__)", "1"},
        {"defined F", "1"},
        {"defined", "(4:12): error: 'defined' needs a macro name, found the end of the line\n"},
        {"defined(ONE", "(4:16): error: expected ')' after 'defined(ONE' but found the end of the line\n"},
        {"defined 1", "(4:13): error: 'defined' needs a macro name, found '1'\n"},
    };
    for (const IfCase& c : kCases) EXPECT_EQ(EvaluateIf(c.expression), c.result) << c.expression;
}

// A `defined` that a macro makes tests its operand as written: the operand is not
// expanded, also when it is the macro's argument (GCC would expand `HAS(ONE)` to
// `defined(1)` first; NVIDIA's compiler, like Microsoft's, tests ONE).
TEST(IfExpression, DefinedMadeByAMacroTestsItsOperandAsWritten) {
    static const char* const kMacros =
        "#define HAS(x) defined(x)\n#define HAS_BARE(x) defined x\n#define HAS_ONE defined(ONE)\n"
        "#define D defined\n#define ID(x) x\n#define BOTH(x) defined(x) && x\n";
    static const IfCase kCases[] = {
        {"HAS(ONE) && HAS(EMPTY) && HAS(F) && !HAS(TWO)", "1"},
        {"HAS_BARE(ONE) && !HAS_BARE(TWO)", "1"},
        {"HAS_ONE", "1"},
        {"D(ONE) && D EMPTY && !D TWO", "1"},
        {"ID(defined ONE) && !ID(defined(TWO))", "1"},
        {"BOTH(ONE)", "1"},  // the second x is expanded as usual
        {"BOTH(TWO)", "0"},
        {"D", "(10:12): error: 'defined' needs a macro name, found the end of the line\n"},
    };
    for (const IfCase& c : kCases) {
        EXPECT_EQ(EvaluateIf(c.expression, kMacros), c.result) << c.expression;
    }
}

TEST(IfExpression, ErrorsNameTheLineAndColumn) {
    // Operands that the result does not need are not evaluated, so their division by zero is no
    // error. An expression that is empty, or becomes empty through EMPTY, has no token to point
    // at, so the directive's own position, 4:2, is used. "099" fails because the leading 0 makes
    // it octal.
    static const IfCase kCases[] = {
        {"1 / 0", "(4:7): error: division by zero in #if\n"},
        {"5 % (ONE - 1)", "(4:7): error: remainder by zero in #if\n"},
        {"0 && 1 / 0", "0"},   // not evaluated, as in C
        {"1 || 1 / 0", "1"},
        {"1 ? 1 : 1 / 0", "1"},
        {"", "(4:2): error: #if with no expression\n"},
        {"EMPTY", "(4:2): error: #if with no expression\n"},
        {"1 +", "(4:8): error: expected a value in #if but found the end of the line\n"},
        {"(1", "(4:7): error: expected ')' (to close '(' at column 5) but found the end of the line\n"},
        {"1 2", "(4:7): error: missing operator before '2' in #if\n"},
        {"1 ? 2", "(4:10): error: expected ':' (for the '?' at column 7) but found the end of the line\n"},
        {"1.5 > 1", "(4:5): error: floating-point literal '1.5' in #if\n"},
        {"\"s\"", "(4:5): error: expected a value in #if but found '\"s\"'\n"},
        {"099", "(4:5): error: invalid integer '099' in #if\n"},
        {"99999999999999999999", "(4:5): error: integer '99999999999999999999' is too large for #if\n"},
        {"1 = 1", "(4:7): error: missing operator before '=' in #if\n"},
    };
    for (const IfCase& c : kCases) EXPECT_EQ(EvaluateIf(c.expression), c.result) << c.expression;
}

TEST(IfExpression, DeepNestingIsAnErrorNotAStackOverflow) {
    // Starting from column 5, column 261 is the 257th parenthesis. In the second expression each
    // minus takes two columns, so column 515 is the 256th. Nested signs therefore count towards
    // the depth just as parentheses do.
    std::string open(100000, '(');
    std::string close(100000, ')');
    std::string result = EvaluateIf((open + "1" + close).c_str());
    EXPECT_EQ(result, "(4:261): error: #if expression nested more than 256 deep\n");
    std::string unary;
    for (int i = 0; i < 100000; ++i) unary += "- ";
    EXPECT_EQ(EvaluateIf((unary + "1").c_str()),
              "(4:515): error: #if expression nested more than 256 deep\n");
}

TEST(IfExpression, ElifIsEvaluatedOnlyWhenNoEarlierGroupWasTaken) {
    // Each "1 / 0" stands where its value isn't needed: after a taken #elif, after a taken #if,
    // and inside a skipped group. Evaluating any of them would add a division error to the
    // diagnostics, which must be empty.
    Preprocessed p = RunPreprocessor(
        "#if 0\na\n#elif 1\nb\n#elif 1 / 0\nc\n#else\nd\n#endif\n"
        "#if 1\ne\n#elif 1 / 0\n#endif\n"
        "#if 0\n#if 1 / 0\n#endif\n#elif 2 > 1\nf\n#endif\n");
    EXPECT_EQ(p.text, "b e f");
    EXPECT_EQ(p.diagnostics, "");
}

}  // namespace
}  // namespace cgc
