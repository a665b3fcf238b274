// Macro definition and expansion: object- and function-like, arguments with nested
// parentheses, # and ##, variadic, C's rule that ends recursion, and the positions
// that expanded tokens carry.
#include <gtest/gtest.h>

#include "preprocess_support.h"

namespace cgc {
namespace {

// Checks macro definition and expansion by running small sources through the preprocessor. Most
// tests are tables of MacroCase rows that ExpectCases compares in full, both output and
// diagnostics, so an unexpected message fails a row as surely as a wrong token. The last two tests
// need more than a row offers: one reads token positions from the raw result, the other passes
// macros in through the options.
struct MacroCase {
    const char* source;
    const char* output;       // token spellings joined by spaces
    const char* diagnostics;  // exactly, "" for none
};

void ExpectCases(const MacroCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Each row is a fresh run, so no macro carries over to the next. No file name is set,
        // which is why expected locations start with a bare '('.
        Preprocessed p = RunPreprocessor(cases[i].source);
        EXPECT_EQ(p.text, cases[i].output) << cases[i].source;
        EXPECT_EQ(p.diagnostics, cases[i].diagnostics) << cases[i].source;
    }
}

TEST(Macros, Expansion) {
    // Rescanning may read on into the source: F(1) leaves "G(1", the next ')' completes that call,
    // and G's body "y)" gives "1 )". Operands of ## are pasted before any expansion, so a ## _x
    // with argument A gives A_x although A is a macro; the pasted result is then rescanned, which
    // turns x1 into done. An empty operand vanishes, so P(,) leaves nothing. # reduces each run of
    // blanks to one space and escapes quotes and backslashes inside string literals.
    static const MacroCase kCases[] = {
        {"#define A 1\nA + A", "1 + 1", ""},
        {"#define A B\n#define B 2\nA", "2", ""},
        {"#define EMPTY\nx EMPTY y", "x y", ""},
        {"#define F(x, y) x * y\nF(a + 1, (b, c))", "a + 1 * ( b , c )", ""},
        {"#define F(x) [x]\nF(f(1, 2))", "[ f ( 1 , 2 ) ]", ""},
        {"#define F(x) [x]\nF()", "[ ]", ""},
        {"#define F() 0\nF()", "0", ""},
        {"#define F(x) x\nF\n(\n1\n)", "1", ""},           // arguments across lines
        {"#define F(x) x\nF + 1", "F + 1", ""},             // not followed by '(': a name
        {"#define F (x) x\nF", "( x ) x", ""},              // a space makes it object-like
        {"#define F(x) (x)\nF(F(1))", "( ( 1 ) )", ""},     // arguments expand first
        {"#define ID(x) x\n#define TWO 2\nID(TWO)", "2", ""},
        {"#define F(x) G(x\n#define G(y) y)\nF(1))", "1 )", ""},
        {"#define F(x) x\n#define G F(\nG 3)", "3", ""},   // the '(' comes from the source
        {"#define F(a, b) a b\nF(1 2, 3)", "1 2 3", ""},
        {"#define F(x) #x\nF(a  +   \"b\\n\"  c)", "\"a + \\\"b\\\\n\\\" c\"", ""},
        {"#define F(x) #x\nF()", "\"\"", ""},
        {"#define F(x) #x\nF(  a\n  b  )", "\"a b\"", ""},
        {"#define P(a, b) a ## b\nP(x, 1) P(, y) P(z, ) P(,)", "x1 y z", ""},
        {"#define P(a, b) a ## b\n#define x1 done\nP(x, 1)", "done", ""},  // the result rescans
        {"#define P(a) a ## _x\n#define A no\nP(A)", "A_x", ""},  // ## takes arguments as written
        {"#define P(a, b) a ## b\nP(<, <=)", "<<=", ""},
        {"#define P(a, b, c) a ## b ## c\nP(1, 2, 3)", "123", ""},
        {"#define CAT a ## b\nCAT", "ab", ""},
        {"#define V(...) f(__VA_ARGS__)\nV(1, (2, 3), 4) V()", "f ( 1 , ( 2 , 3 ) , 4 ) f ( )", ""},
        {"#define V(x, ...) x: __VA_ARGS__\nV(1) V(1, 2, 3)", "1 : 1 : 2 , 3", ""},
        {"#define S(...) #__VA_ARGS__\nS(a, b)", "\"a, b\"", ""},
        {"#define L __LINE__\n\nL __LINE__", "3 3", ""},
        {"#define F(x) __LINE__ x\nF(\n\n)", "2", ""},  // the line of the macro's name
        {"#define A 1\n#undef A\nA", "A", ""},
        {"#undef NEVER_DEFINED\nok", "ok", ""},
        {"#define A 1\n#define A 1\nA", "1", ""},    // the same definition again is fine
        {"#define A 1 /* c */ + 2\n#define A 1 + 2\nA", "1 + 2", ""},
        // Names are told from macros by their whole spelling, before and after the
        // definition, beside macros of the same first letter, and after an #undef.
        {"A\n#define A 1\nA", "A 1", ""},
        {"#define A 1\nAB A Ax _A", "AB 1 Ax _A", ""},
        {"#define AB 1\n#define A 2\n#undef A\nA AB", "A 1", ""},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(Macros, RecursionStopsByCsRule) {
    // A name met while its own expansion is being rescanned stays as it is, for good: G(1)(2)
    // leaves "G ( 2 )" although '(' follows. Arguments are expanded before that rule applies, so
    // nested F calls all disappear. In the last row f(2) gives "2*g", and g takes its "(9)" from
    // the source beyond f's expansion, so f may expand once more: 2*f(9), then 2*9*g, where the
    // final g has no '(' after it.
    static const MacroCase kCases[] = {
        {"#define A A\nA", "A", ""},
        {"#define A B\n#define B A\nA B", "A B", ""},
        {"#define R R + 1\nR", "R + 1", ""},
        {"#define F(x) x + F(x)\nF(1)", "1 + F ( 1 )", ""},
        {"#define G(x) x G\nG(1)(2)", "1 G ( 2 )", ""},
        {"#define F(x) x\nF(F(F(1)))", "1", ""},
        {"#define f(a) a*g\n#define g(a) f(a)\nf(2)(9)", "2 * 9 * g", ""},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(Macros, DefinitionAndUseErrors) {
    // A redefinition is only a warning and the new body wins, hence the output 2. A call with the
    // wrong number of arguments is dropped whole and reported at the macro's name. A directive
    // line ends an open argument list, so the ')' after #define G comes out as plain text. A
    // failed paste keeps both operands side by side; "//" is the start of a comment, not a token.
    // Where a directive has no name to point at, the column is that of the directive's own word.
    static const MacroCase kCases[] = {
        {"#define\nx", "x", "(1:2): error: #define needs a macro name\n"},
        {"#define 1 2\nx", "x", "(1:9): error: #define needs a macro name\n"},
        {"#define F(x, x) x", "", "(1:14): error: duplicate parameter 'x' in macro 'F'\n"},
        {"#define F(x y) x", "",
         "(1:13): error: expected a parameter name or ')' in the parameters of macro 'F'\n"},
        {"#define F(x", "",
         "(1:9): error: expected a parameter name or ')' in the parameters of macro 'F'\n"},
        {"#define F(x) #y", "",
         "(1:14): error: '#' in macro 'F' is not followed by a parameter name\n"},
        {"#define A ## b", "", "(1:11): error: '##' cannot start or end the body of macro 'A'\n"},
        {"#define F(x) x ##", "", "(1:16): error: '##' cannot start or end the body of macro 'F'\n"},
        {"#define F(x) __VA_ARGS__", "",
         "(1:14): error: __VA_ARGS__ can only appear in a macro with '...' parameters\n"},
        {"#define defined 1", "", "(1:9): error: 'defined' cannot be defined as a macro\n"},
        {"#define __LINE__ 1", "", "(1:9): error: '__LINE__' cannot be defined as a macro\n"},
        {"#undef __FILE__", "", "(1:8): error: '__FILE__' cannot be undefined\n"},
        {"#define A 1\n#define A 2\nA", "2",
         "(2:9): warning: macro 'A' redefined (it was defined at line 1)\n"},
        {"#define F(x, y) x\nF(1)", "", "(2:1): error: macro 'F' takes 2 arguments, but 1 given\n"},
        {"#define F(x) x\nF(1, 2)", "", "(2:1): error: macro 'F' takes 1 argument, but 2 given\n"},
        {"#define F() x\nF(1)", "", "(2:1): error: macro 'F' takes 0 arguments, but 1 given\n"},
        {"#define F(x) x\na F(1, (2\n", "a",
         "(2:3): error: unterminated argument list invoking macro 'F'\n"},
        {"#define F(x) x\nF(1\n#define G\n)", ")",
         "(2:1): error: unterminated argument list invoking macro 'F'\n"},
        {"#define P(a, b) a ## b\nP(+, /)", "+ /",
         "(2:1): error: pasting '+' and '/' does not give a valid token\n"},
        {"#define P(a, b) a ## b\nP(/, /)", "/ /",
         "(2:1): error: pasting '/' and '/' does not give a valid token\n"},
    };
    ExpectCases(kCases, std::size(kCases));
}

// Diagnostics must point at the author's text, so a macro's tokens carry the position
// of its use; its arguments keep their own.
TEST(Macros, ExpandedTokensCarryThePositionOfTheUse) {
    Preprocessed p = RunPreprocessor("#define ADD(a, b) (a + b)\n\nfloat x =\n   ADD(y,\n  z);");
    struct Where {
        const char* text;
        int line, column;
    };
    static const Where kExpected[] = {
        {"float", 3, 1}, {"x", 3, 7}, {"=", 3, 9}, {"(", 4, 4}, {"y", 4, 8},
        {"+", 4, 4},     {"z", 5, 3}, {")", 4, 4}, {";", 5, 5},
    };
    // One more than the table, for the closing End token. The check is fatal because the loop
    // indexes by the table's length.
    ASSERT_EQ(p.result.tokens.size(), std::size(kExpected) + 1);
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const Token& t = p.result.tokens[i];
        EXPECT_EQ(t.text, kExpected[i].text);
        EXPECT_EQ(t.line, kExpected[i].line) << t.text;
        EXPECT_EQ(t.column, kExpected[i].column) << t.text;
        // Index 0 is the main source, for tokens from a macro body as well.
        EXPECT_EQ(t.file, 0);
    }
}

TEST(Macros, CommandLineDefines) {
    PreprocessOptions options;
    // A bare name is defined as 1, "EMPTY=" as nothing, and a parameter list makes a function-like
    // macro. "BAD=1q" is reported but still defined, so 1q reaches the output; "=3" has no name
    // and is only reported.
    options.defines = {"PARAMETER_UNIFORM", "SCALE=2.0", "F(x)=((x)+1)", "EMPTY=", "BAD=1q", "=3"};
    // The #ifdef on the first line needs the option macros to be defined before the source is
    // read.
    Preprocessed p = RunPreprocessor(
        "#ifdef PARAMETER_UNIFORM\nuniform\n#endif\nPARAMETER_UNIFORM SCALE F(3) [EMPTY] BAD",
        options);
    EXPECT_EQ(p.text, "uniform 1 2.0 ( ( 3 ) + 1 ) [ ] 1q");
    // Columns count within the option's own text: in "BAD=1q" the 'q' is the sixth character.
    EXPECT_EQ(p.diagnostics,
              "<command line>(1:6): error: invalid suffix 'q' on numeric literal (in -DBAD=1q)\n"
              "<command line>(1:0): error: -D=3 does not start with a macro name\n");
}

}  // namespace
}  // namespace cgc
