// The generated program's interface and names: each Cg semantic reaches the
// compatibility built-in (or generic attribute) the other stage and the host use, the
// author's names that GLSL reserves are renamed, and what GLSL cannot express is
// refused with a diagnostic. Every program that compiles is also linked by the driver.
#include <gtest/gtest.h>

#include <vector>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

using cgc::Stage;

struct InterfaceCase {
    const char* name;
    Stage stage;
    const char* source;
    std::vector<const char*> expected;  // lines or fragments the GLSL must contain
};

// clang-format off
static const InterfaceCase kCases[] = {
    {"vertex_inputs_by_semantic", Stage::Vertex,
     "void main(float3 n : NORMAL, float4 c1 : COLOR1, float2 t5 : TEXCOORD5, float f : FOG,\n"
     "          float4 p : POSITION, out float4 o : POSITION)\n"
     "{ o = p + float4(n, f) + c1 + t5.xyxy; }",
     {"#version 120", "gl_Normal", "gl_SecondaryColor", "gl_MultiTexCoord5.xy", "gl_FogCoord",
      "_umain(gl_Normal, gl_SecondaryColor, gl_MultiTexCoord5.xy, gl_FogCoord, gl_Vertex, cg_v0)"}},
    {"generic_attributes_at_fixed_locations", Stage::Vertex,
     "void main(float4 p : ATTR0, float3 t : TANGENT, float3 b : BINORMAL, float4 w : BLENDWEIGHT,\n"
     "          int4 i : BLENDINDICES, float4 a6 : ATTR6, out float4 o : POSITION)\n"
     "{ o = p + float4(t + b, 0) + w + i + a6; }",
     {"#version 150 compatibility", "#extension GL_ARB_explicit_attrib_location : require",
      "layout(location = 1) in vec4 cg_attr1;", "layout(location = 6) in vec4 cg_attr6;",
      "layout(location = 7) in vec4 cg_attr7;", "layout(location = 14) in vec4 cg_attr14;",
      "layout(location = 15) in vec4 cg_attr15;", "ivec4(cg_attr7)", "cg_attr14.xyz", "gl_Vertex"}},
    {"vertex_outputs_by_semantic", Stage::Vertex,
     "void main(float4 p : POSITION, out float4 o : HPOS, out float3 c0 : COLOR0,\n"
     "          out float4 c1 : COLOR1, out float2 t7 : texcoord7, out float fog : FOG,\n"
     "          out float size : PSIZE)\n"
     "{ o = p; c0 = p.xyz; c1 = p; t7 = p.xy; fog = p.z; size = 2; }",
     {"gl_Position = cg_v0;", "gl_FrontColor = vec4(cg_v1, 1.0);",
      "gl_FrontSecondaryColor = cg_v2;", "gl_TexCoord[7] = vec4(cg_v3, 0.0, 1.0);",
      "gl_FogFragCoord = cg_v4;", "gl_PointSize = cg_v5;"}},
    {"clip_distances", Stage::Vertex,
     "void main(float4 p : POSITION, uniform float4 plane, out float4 o : POSITION,\n"
     "          out float d0 : CLP0, out float d5 : clp5)\n"
     "{ o = p; d0 = dot(p, plane); d5 = -d0; }",
     {"#version 150 compatibility", "gl_ClipDistance[0] = cg_v1;", "gl_ClipDistance[5] = cg_v2;"}},
    {"struct_output_and_out_parameter", Stage::Vertex,
     "struct Inner { float4 color : COLOR0; };\n"
     "struct Out { float4 pos : SV_POSITION; Inner inner; };\n"
     "Out main(float4 p : POSITION, out float4 t : TEXCOORD2) { Out o; o.pos = p; o.inner.color = p;"
     " t = p; return o; }",
     {"Out cg_result = _umain(gl_Vertex, cg_v0);", "gl_TexCoord[2] = cg_v0;",
      "gl_Position = cg_result.pos;", "gl_FrontColor = cg_result.inner.color;"}},
    {"fragment_inputs_by_semantic", Stage::Fragment,
     "float4 main(float4 w : WPOS, float face : FACE, float4 c1 : COLOR1, float3 t3 : TEXCOORD3,\n"
     "            float fog : FOG) : COLOR\n"
     "{ return w * face + c1 + t3.xyzz + fog; }",
     {"_umain(gl_FragCoord, (gl_FrontFacing ? 1.0 : -1.0), gl_SecondaryColor, gl_TexCoord[3].xyz,"
      " gl_FogFragCoord)",
      "gl_FragColor = cg_result;"}},
    {"bool_facing_is_the_built_in_itself", Stage::Fragment,
     "float4 main(bool front : SV_IsFrontFace, float face : VFACE) : COLOR\n"
     "{ return front ? face : 0.5; }",
     {"_umain(gl_FrontFacing, (gl_FrontFacing ? 1.0 : -1.0))"}},
    {"several_colours_use_frag_data", Stage::Fragment,
     "void main(out float4 a : COLOR0, out float3 b : COLOR1, out float d : DEPTH)\n"
     "{ a = 1; b = 0.5; d = 0.25; }",
     {"gl_FragData[0] = cg_v0;", "gl_FragData[1] = vec4(cg_v1, 1.0);", "gl_FragDepth = cg_v2;"}},
    {"unmarked_fragment_result_is_the_colour", Stage::Fragment,
     "float4 main(float2 uv : TEXCOORD0) { return uv.xyxy; }", {"gl_FragColor = cg_result;"}},
    {"inout_varying_reads_and_writes", Stage::Vertex,
     "void main(inout float4 p : POSITION, inout float4 c : COLOR0) { p *= 2; c = c.bgra; }",
     {"cg_v0 = gl_Vertex;", "cg_v1 = gl_Color;", "_umain(cg_v0, cg_v1);", "gl_Position = cg_v0;",
      "gl_FrontColor = cg_v1;"}},
    {"int_and_bool_outputs_become_float", Stage::Fragment,
     "int4 main() : COLOR { return int4(1, 0, 1, 1); }", {"gl_FragColor = vec4(cg_result);"}},
    {"reserved_names_are_renamed", Stage::Fragment,
     "struct output { float4 sample; };\n"
     "float mix(float layout) { return layout * 0.5; }\n"
     "float4 main(uniform float4 texture, uniform float input) : COLOR\n"
     "{ output o; o.sample = texture * mix(input); float a__b = 1; float cg_x = 2;\n"
     "  float gl_y = 3; return o.sample * a__b * cg_x * gl_y; }",
     {"struct _uoutput", "vec4 _usample;", "float _umix(float _ulayout)",
      "uniform vec4 _utexture;", "uniform float _uinput;", "float _ua_0_0b = 1.0;",
      "float _ucg_0x = 2.0;", "float _ugl_0y = 3.0;"}},
    {"overloads_that_meet_in_glsl_get_names", Stage::Fragment,
     "float f(half x) { return x; }\nfloat f(float x) { return x * 2; }\n"
     "float4 main(uniform half h, uniform float g) : COLOR { return float4(f(h), f(g), 0, 1); }",
     {"float f(float x)", "float cg_f"}},
    {"entry_uniform_named_like_a_global", Stage::Fragment,
     "static const float tint = 0.5;\n"
     "float k() { return tint; }\n"
     "float4 main(uniform float4 tint) : COLOR { return tint * k(); }",
     {"uniform vec4 cg_u0_tint;", "return cg_u0_tint * k();", "const float tint = 0.5;"}},
    {"constant_globals_stay_const_others_start_in_main", Stage::Fragment,
     "uniform float4 u;\nstatic const float3 luma = {0.3, 0.6, 0.1};\n"
     "static float4 scaled = luma.xyzz * 2;\nstatic const float4 fromUniform = u;\n"
     "static const float2x2 splat = 2;\n"
     "float4 main() : COLOR { return scaled + fromUniform + splat[0].xyxy; }",
     {"const vec3 luma = vec3(0.3, 0.6, 0.1);", "vec4 scaled;", "    scaled = luma.xyzz * 2.0;",
      "vec4 fromUniform;", "    fromUniform = u;", "mat2 splat;",
      "    splat = cg_splat_mat2(2.0);"}},
    {"unused_functions_and_globals_are_left_out", Stage::Fragment,
     "uniform float4 unused;\nstatic float4 table[2] = {1, 2};\nfloat4 never() { return unused; }\n"
     "float4 main() : COLOR { return 1; }",
     {"void main()"}},
};
// clang-format on

class StageInterfaceTest : public GLTest, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(StageInterfaceTest, GeneratesAndLinks) {
    const InterfaceCase& c = GetParam();
    cgc::CompileResult compiled = CompileCg(c.source, c.stage);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    for (const char* fragment : c.expected) {
        EXPECT_NE(compiled.glsl.find(fragment), std::string::npos)
            << "missing: " << fragment << "\n"
            << compiled.glsl;
    }
    DriverProgram driver = CompileWithDriver(c.stage, compiled.glsl);
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    if (driver.program != 0) glDeleteProgram(driver.program);
}

INSTANTIATE_TEST_SUITE_P(Programs, StageInterfaceTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(StageInterface, UnusedDeclarationsAreNotEmitted) {
    const char* source = nullptr;
    for (const InterfaceCase& c : kCases) {
        if (std::string(c.name) == "unused_functions_and_globals_are_left_out") source = c.source;
    }
    ASSERT_NE(source, nullptr);
    cgc::CompileResult compiled = CompileCg(source, Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    for (const char* absent : {"unused", "table", "never"}) {
        EXPECT_EQ(compiled.glsl.find(absent), std::string::npos) << absent << "\n" << compiled.glsl;
    }
}

struct RefusedCase {
    const char* name;
    Stage stage;
    const char* source;
    int code;
    const char* message;  // a fragment of the diagnostic's text
};

// clang-format off
static const RefusedCase kRefused[] = {
    {"unknown_vertex_input_semantic", Stage::Vertex,
     "float4 main(float4 p : BOGUS) : POSITION { return p; }", 1502, "'BOGUS' is not a vertex input"},
    {"texcoord_beyond_sixteen_sets", Stage::Vertex,
     "void main(float4 p : POSITION, out float4 o : POSITION, out float4 t : TEXCOORD16)"
     " { o = p; t = p; }",
     1502, "'TEXCOORD16' is not a vertex output"},
    {"attr_beyond_sixteen", Stage::Fragment,
     "float4 main(float4 a : ATTR16) : COLOR { return a; }", 1502, "'ATTR16' is not a fragment input"},
    {"texcoord_beyond_eight_is_no_vertex_input", Stage::Vertex,
     "float4 main(float4 t : TEXCOORD8) : POSITION { return t; }", 1502,
     "'TEXCOORD8' is not a vertex input"},
    {"misspelt_semantic_names_the_close_one", Stage::Fragment,
     "float4 main(float2 uv : TEXCORD0) : COLOR { return uv.xyxy; }", 1502,
     "semantic 'TEXCORD0' is not a fragment input (did you mean 'TEXCOORD0'?)"},
    {"misspelt_output_semantic", Stage::Vertex,
     "void main(float4 p : POSITION, out float4 o : POSTION) { o = p; }", 1502,
     "semantic 'POSTION' is not a vertex output (did you mean 'POSITION'?)"},
    {"clip_distance_beyond_six", Stage::Vertex,
     "void main(float4 p : POSITION, out float4 o : POSITION, out float d : CLP6) { o = p; d = 0; }",
     1502, "'CLP6' is not a vertex output"},
    {"texcoord_is_no_fragment_output", Stage::Fragment,
     "void main(out float4 c : COLOR, out float4 t : TEXCOORD0) { c = 1; t = 0; }", 1502,
     "'TEXCOORD0' is not a fragment output"},
    {"matrix_varying", Stage::Vertex,
     "float4 main(float4x4 m : TEXCOORD0) : POSITION { return m[0]; }", 1501,
     "cannot pass between stages"},
    {"step_of_int_matrix", Stage::Fragment,
     "float4 main() : COLOR { int2x2 m = int2x2(1, 2, 3, 4); m++; return m[0].xyxy; }", 1504,
     "'++' and '--' on a matrix of 'int2x2' have no GLSL counterpart"},
    {"cells_of_int_matrix_in_array", Stage::Fragment,
     "float4 main() : COLOR { int2x2 a[2]; a[1]._m00_m11 = int2(1, 2); return a[1][0].xyxy; }",
     1504, "assign its rows"},
    {"unsized_array_parameter", Stage::Fragment,
     "float f(float a[]) { return a[0]; } float4 main() : COLOR { float b[2] = {1, 2}; return f(b); }",
     1501, "'float[]' has no GLSL counterpart"},
};
// clang-format on

class RefusedProgramTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedProgramTest, ReportsWhatGlslCannotExpress) {
    const RefusedCase& c = GetParam();
    cgc::CompileResult compiled = CompileCg(c.source, c.stage);
    EXPECT_FALSE(compiled.ok);
    EXPECT_TRUE(compiled.glsl.empty());
    std::string listing = Listing(compiled);
    EXPECT_NE(listing.find("error C" + std::to_string(c.code)), std::string::npos) << listing;
    EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(Programs, RefusedProgramTest, ::testing::ValuesIn(kRefused),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(StageInterface, VaryingWithoutSemanticWarnsAndReadsZero) {
    cgc::CompileResult compiled = CompileCg(
        "struct In { float4 c : COLOR0; float2 loose; };\n"
        "float4 main(In IN) : COLOR { return IN.c + IN.loose.xyxy; }",
        Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    std::string listing = Listing(compiled);
    EXPECT_NE(listing.find("warning C1503: varying input 'IN.loose' has no semantic"),
              std::string::npos)
        << listing;
    EXPECT_NE(compiled.glsl.find("cg_v0.loose = vec2(0);"), std::string::npos) << compiled.glsl;
}

// A fragment program compiled for a vertex profile: it compiles, with a warning that
// says why the driver may refuse it; a vertex program writing HPOS gets none.
TEST(StageInterface, VertexProgramWithoutPositionWarns) {
    const char* fragmentLike = "float4 main(float4 c : COLOR0) : COLOR { return c; }";
    cgc::CompileResult compiled = CompileCg(fragmentLike, Stage::Vertex);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    EXPECT_NE(Listing(compiled).find("warning C1507: the vertex program writes no POSITION output"),
              std::string::npos)
        << Listing(compiled);
    cgc::CompileResult placed =
        CompileCg("float4 main(float4 p : POSITION) : HPOS { return p; }", Stage::Vertex);
    EXPECT_EQ(Listing(placed), "");
    EXPECT_EQ(Listing(CompileCg(fragmentLike, Stage::Fragment)), "");
}

}  // namespace
}  // namespace cgnodes::test
