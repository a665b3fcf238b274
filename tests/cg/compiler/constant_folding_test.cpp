// Integer constant expressions are folded by the checker with a defined result for every
// input: wrap-around for + - *, and a warning with a stated value for what has no
// defined one. The tree holds the value, so the generated program holds it too.
#include <gtest/gtest.h>

#include <string>

#include "compile_support.h"
#include "compiler/compiler.h"

namespace {

struct FoldCase {
    const char* expression;
    const char* checked;  // the dump of the folded value, then any warning
};

const FoldCase kFoldCases[] = {
    {"2147483647 + 1", "(-2147483648 int)"},
    {"-2147483647 - 2", "(2147483647 int)"},
    {"65536 * 65536", "(0 int)"},
    {"-(-2147483647 - 1)", "(-2147483648 int)"},
    {"7 / -2", "(-3 int)"},
    {"-7 % 3", "(-1 int)"},
    {"~5 & 0xFF | 1 ^ 3", "(250 int)"},
    {"-8 >> 1", "(-4 int)"},
    {"1 << 31", "(-2147483648 int)"},
    {"(-2147483647 - 1) / -1",
     "(-2147483648 int) (7) : warning C1260: -2147483648 / -1 overflows in a constant expression: "
     "the value used is -2147483648"},
    {"(-2147483647 - 1) % -1",
     "(0 int) (7) : warning C1260: -2147483648 % -1 overflows in a constant expression: the value "
     "used is 0"},
    {"5 / 0", "(0 int) (7) : warning C1260: division by zero in a constant expression: the value used is 0"},
    {"5 % (2 - 2)", "(0 int) (7) : warning C1260: division by zero in a constant expression: the value used is 0"},
    {"1 << 32",
     "(0 int) (7) : warning C1260: a shift by a negative count or by 32 or more in a constant "
     "expression: the value used is 0"},
    {"-5 >> 40",
     "(-1 int) (7) : warning C1260: a shift by a negative count or by 32 or more in a constant "
     "expression: the value used is -1"},
    {"3 << -1",
     "(0 int) (7) : warning C1260: a shift by a negative count or by 32 or more in a constant "
     "expression: the value used is 0"},
    // Through const variables, casts, bools, ?: and vectors.
    {"N * 2 + 1", "(9 int)"},
    {"int(-2147483648.0) / -1",
     "(-2147483648 int) (7) : warning C1260: -2147483648 / -1 overflows in a constant expression: "
     "the value used is -2147483648"},
    {"int(1e20) + int(-1e20)", "(-1 int)"},
    {"int(2.9) - int(-2.9)", "(4 int)"},
    {"true + true", "(2 int)"},
    {"N > 3 && N != 5 ? N / 2 : 0", "(2 int)"},
    {"int2(7, 8) / int2(2, -1)", "(construct int2 (3 int) (-8 int))"},
    {"int3(1, 2, 3).zy * 2", "(construct int2 (6 int) (4 int))"},
    {"int2(5, 6) / int2(1, 0)",
     "(construct int2 (5 int) (0 int)) (7) : warning C1260: division by zero in a constant "
     "expression: the value used is 0"},
    // Floats stay for the driver, which folds them without trapping; a uniform is no
    // constant.
    {"1.5 * 2", "(* float (1.5 float) (2 float))"},
    {"u / -1", "(/ int (u int) (-1 int))"},
};

TEST(ConstantFolding, IntExpressionsFoldWithADefinedValue) {
    for (const FoldCase& c : kFoldCases) {
        std::string decls = "static const int N = 4;\nuniform int u;\n\n\n";
        EXPECT_EQ(c.checked, cgtest::Checked(decls, c.expression)) << c.expression;
    }
}

std::string Glsl(const std::string& source) {
    cgc::CompileOptions options;
    options.stage = cgc::Stage::Fragment;
    cgc::CompileResult result = cgc::Compile(source, options);
    EXPECT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    return result.glsl;
}

// The driver gets the value, never the arithmetic; an int division whose divisor may be
// -1 goes through a helper that cannot trap, one by a literal stays a division.
TEST(ConstantFolding, TheGeneratedProgramHoldsTheValueAndDividesSafely) {
    std::string glsl = Glsl(
        "uniform int u;\nuniform int2 v;\nfloat4 main() : COLOR {\n"
        "  int a = (-2147483647 - 1) / -1;\n  int b = u / 4;\n  int c = u / u;\n"
        "  int d = u / -1;\n  int2 e = v / int2(2, -1);\n  int f = u; f /= u;\n"
        "  return float4(a + b + c + d, e, f); }\n");
    EXPECT_NE(std::string::npos, glsl.find("int a = (-2147483648);")) << glsl;
    EXPECT_NE(std::string::npos, glsl.find("int b = u / 4;")) << glsl;
    EXPECT_NE(std::string::npos, glsl.find("int c = cg_idiv(u, u);")) << glsl;
    EXPECT_NE(std::string::npos, glsl.find("int d = cg_idiv(u, (-1));")) << glsl;
    EXPECT_NE(std::string::npos, glsl.find("ivec2 e = cg_idiv(v, ivec2(2, (-1)));")) << glsl;
    EXPECT_NE(std::string::npos, glsl.find("f = cg_idiv(f, u);")) << glsl;
    EXPECT_EQ(std::string::npos, glsl.find("2147483647")) << glsl;
}

}  // namespace
