// Shapes of program the driver once refused or trapped on, each from a small program of
// our own: a scalar the checker widened, written as the scalar on both sides of an
// operator (the result lost its vector or matrix type) or on the right of a compound
// assignment to an int matrix; a local sampler picking a texture; integer divisions the
// driver folds itself. Each becomes GLSL the driver links.
#include <gtest/gtest.h>

#include <vector>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

using cgc::Stage;

struct AcceptedCase {
    const char* name;
    const char* source;  // a fragment program
    std::vector<const char*> expected;  // fragments the GLSL must contain
};

// clang-format off
static const AcceptedCase kAccepted[] = {
    {"widened_scalars_on_both_sides_of_an_operator",
     "uniform float4 u; uniform float k; uniform sampler2D s;\n"
     "float4 main() : COLOR { float4 v = float4(3) - 1; float4x4 m = float4x4(1) * k;\n"
     "  return v + transpose(m)[0] + pow(float4(2) * 3, u) + lerp(float4(0) + 1, u, 0.5)\n"
     "    + clamp(u, float4(0) + k, 1) + tex2Dproj(s, float4(1) * k); }\n",
     {"vec4(3.0) - 1.0", "cg_splat_mat4(1.0) * k", "pow(vec4(2.0) * 3.0, u)",
      "mix(vec4(0.0) + 1.0, u, 0.5)", "vec4(0.0) + k"}},
    // An int matrix is an array of rows, whose operators are helpers taking whole rows.
    {"scalars_in_compound_assignments_of_int_matrices",
     "uniform int3x4 m; uniform int k;\n"
     "float4 main() : COLOR { int3x4 a = m; a *= k; a >>= int3x4(2); a ^= 1; a += sign(k);\n"
     "  return a[1]; }\n",
     {"a = cg_mul_rows_int3x4(a, cg_as_int_int3x4(k));", "a = cg_shr_rows_int3x4(a, cg_as_int_int3x4(2));"}},
    {"widened_scalars_in_branches_of_a_choice",
     "uniform float4 u; uniform bool b;\n"
     "float4 main() : COLOR { return smoothstep(b ? float4(2) * u.x : float4(1), u, u); }\n",
     {"vec4(2.0) * u.x"}},
    {"local_sampler_stands_for_its_uniform",
     "uniform sampler2D small; uniform sampler2D large;\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
     "#if 1\n  const sampler2D mask = small;\n#else\n  const sampler2D mask = large;\n#endif\n"
     "  sampler2D again = mask; return tex2D(again, uv); }\n",
     {"return texture2D(small, uv);"}},
    {"local_sampler_of_a_member_or_an_element",
     "struct Pass { sampler2D texture; float2 size; }; uniform Pass orig; uniform sampler2D lut[2];\n"
     "float4 f(sampler2D s, float2 uv) { sampler2D t = s; return tex2D(t, uv); }\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR { sampler2D a = orig.texture; sampler2D b = lut[1];\n"
     "  return tex2D(a, uv / orig.size) + f(b, uv); }\n",
     {"texture2D(orig._utexture, uv / orig.size)", "texture2D(s, uv)", "f(lut[1], uv)"}},
    // Its own propagation hands the driver INT_MIN and -1 here, and its folding trapped.
    {"int_divisions_the_driver_would_fold",
     "uniform int4 n;\n"
     "float4 main() : COLOR { int a = -2147483647 - 1; int b = -1; int c = a / b; int d = a;\n"
     "  d /= -1; int e = int(-2147483648.0) / -1; int2 f = int2(a, 5) / int2(b, b);\n"
     "  return float4(c, d, e, f.x) + float4(n.xy / b, n.zw / 2); }\n",
     {"int a = (-2147483648);", "cg_idiv(a, b)", "d = cg_idiv(d, (-1));", "int e = (-2147483648);",
      "n.zw / 2"}},
};
// clang-format on

class DriverShapesTest : public GLTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(DriverShapesTest, CompilesToGlslTheDriverLinks) {
    const AcceptedCase& c = GetParam();
    cgc::CompileResult compiled = CompileCg(c.source, Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    for (const char* fragment : c.expected) {
        EXPECT_NE(compiled.glsl.find(fragment), std::string::npos)
            << "missing: " << fragment << "\n" << compiled.glsl;
    }
    DriverProgram driver = CompileWithDriver(Stage::Fragment, compiled.glsl);
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    if (driver.program != 0) glDeleteProgram(driver.program);
}

INSTANTIATE_TEST_SUITE_P(Programs, DriverShapesTest, ::testing::ValuesIn(kAccepted),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cgnodes::test
