// GLSL's spellings that shipped Cg files use compile with one warning per spelling that
// names Cg's; a program that declares a function or type of that name means its own.
// What they compute is checked in computed_values_test.
#include <gtest/gtest.h>

#include "compile_support.h"

namespace {

struct SpellingCase {
    const char* source;
    // One line per diagnostic, each ending in a newline, with the program's own line number in
    // parentheses. Where a program breaks its lines is therefore part of what the row expects. An
    // empty string means no diagnostics at all, which is how the rows with the program's own mix,
    // vec3 and mat2 show that no warning is given.
    const char* listing;
};

// clang-format off
const SpellingCase kCases[] = {
    {"float4 main(float4 c : COLOR0) : COLOR { return mix(c, c.yzwx, 0.5) + mix(c, 0, 0.5); }\n",
     "(1) : warning C1240: 'mix' is GLSL's spelling; Cg spells it 'lerp'\n"},
    {"float4 main(float4 c : COLOR0) : COLOR {\n  return fract(c) + mod(c, 2);\n}\n",
     "(2) : warning C1240: 'fract' is GLSL's spelling; Cg spells it 'frac'\n"
     "(2) : warning C1240: 'mod' is GLSL's spelling; x - y * floor(x / y), with the sign of y; "
     "Cg's 'fmod' keeps the sign of x\n"},
    // The program's own function, and its own type, are not GLSL's.
    {"float mix(float a, float b, float c) { return a; }\n"
     "float4 main(float4 c : COLOR0) : COLOR { return mix(c.x, c.y, c.z); }\n", ""},
    {"typedef float3 vec3;\nfloat4 main(float4 c : COLOR0) : COLOR { vec3 v = c.xyz; return v.xyzz; }\n", ""},
    {"struct mat2 { float a; };\nfloat4 main(float4 c : COLOR0) : COLOR { mat2 m; m.a = 1; return m.a; }\n", ""},
    // A function declared after the call is not seen by it, as in C.
    {"float4 main(float4 c : COLOR0) : COLOR { return fract(c); }\nfloat4 fract(float4 x) { return x; }\n",
     "(1) : warning C1240: 'fract' is GLSL's spelling; Cg spells it 'frac'\n"},
    {"float4 main(float4 c : COLOR0) : COLOR {\n  vec3 a = vec3(1, 2, 3);\n  vec3 b = a;\n"
     "  mat3x3 m = mat3x3(a, b, a);\n  ivec2 i = 1; bvec4 t = true; mat2x4 w = 0;\n  return a.xyzz;\n}\n",
     "(2) : warning C1140: 'vec3' is GLSL's spelling; Cg spells it 'float3'\n"
     "(4) : warning C1140: 'mat3x3' is GLSL's spelling; Cg spells it 'float3x3'\n"
     "(5) : warning C1140: 'ivec2' is GLSL's spelling; Cg spells it 'int2'\n"
     "(5) : warning C1140: 'bvec4' is GLSL's spelling; Cg spells it 'bool4'\n"
     "(5) : warning C1140: 'mat2x4' is GLSL's spelling; Cg spells it 'float2x4'\n"},
    {"float4 main(float3 n : TEXCOORD0, uniform samplerCube e, uniform sampler2DRect r,\n"
     "  uniform usampler2DArray a) : COLOR {\n  return texCUBE(e, n) + texRECT(r, n.xy) + tex2DARRAY(a, n);\n}\n",
     "(1) : warning C1140: 'samplerCube' is GLSL's spelling; Cg spells it 'samplerCUBE'\n"
     "(1) : warning C1140: 'sampler2DRect' is GLSL's spelling; Cg spells it 'samplerRECT'\n"
     "(2) : warning C1140: 'usampler2DArray' is GLSL's spelling; Cg spells it 'usampler2DARRAY'\n"},
    {"float4 main(float4 c : COLOR0) : COLOR {\n  float2 a = c.st;\n  return c.qpts + a.s;\n}\n",
     "(2) : warning C1240: '.st' is GLSL's swizzle set; Cg spells it '.xy'\n"},
    {"float4 main(float4 c : COLOR0) : COLOR { return c.sy; }\n",
     "(1) : error C1209: swizzle '.sy' mixes stpq and xyzw\n"},
    {"float4 main(uniform sampler2D s, uniform int2 p) : COLOR { return texelFetchOffset(s, p, 0, int2(1, 0)); }\n",
     "(1) : warning C1240: 'texelFetchOffset' is GLSL's spelling; Cg spells it "
     "'tex2Dfetch(s, int4(p, 0, lod), offset)'\n"},
    {"float4 main(uniform samplerRECT s, uniform int2 p) : COLOR { return texelFetchOffset(s, p, p); }\n",
     "(1) : warning C1240: 'texelFetchOffset' is GLSL's spelling; Cg spells it "
     "'texRECTfetch(s, int4(p, 0, 0), offset)'\n"},
    {"float4 main(uniform isampler1D s, uniform int p) : COLOR { return texelFetchOffset(s, p, 2, 1); }\n",
     "(1) : warning C1240: 'texelFetchOffset' is GLSL's spelling; Cg spells it "
     "'tex1Dfetch(s, int4(p, 0, 0, lod), offset)'\n"},
};
// clang-format on

TEST(GlslSpellings, WarnOnceNamingCgsSpelling) {
    for (const SpellingCase& c : kCases) {
        // Listing returns the diagnostics whether or not the compile succeeded, so the '.sy' row,
        // which ends in an error, goes through the same comparison as the rows that only warn.
        EXPECT_EQ(c.listing, cgtest::Listing(c.source)) << c.source;
    }
}

// The program's own `mod` is the one called, with its own types.
TEST(GlslSpellings, ProgramsOwnFunctionIsCalled) {
    // The dump must say 'call', the form of a program's own function, and not 'intrinsic'. Checked
    // would append any warning after the dump, so the bare dump also shows that C1240 was not
    // given.
    EXPECT_EQ("(call mod float (f float) (f float))",
              cgtest::Checked("uniform float f; float mod(float a, float b) { return a; }", "mod(f, f)"));
    EXPECT_EQ("(3) : error C1205: no overload of 'mod' matches the call mod(float3, float3); "
              "candidates: float mod(float, float, float)",
              cgtest::Checked("uniform float3 f; float mod(float a, float b, float c) { return a; }",
                              "mod(f, f)"));
}

}  // namespace
