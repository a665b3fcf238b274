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

// Runs short Cg sources through CompileCg and judges the outcome mostly by searching the resulting
// text. Rows of kCases must compile, contain the listed GLSL fragments and give a non-zero program
// when handed to CompileWithDriver; rows of kRefused must fail, leave no GLSL and report a given
// error code and message. The free-standing StageInterface tests cover what neither table has a
// field for: text that must be absent, warnings on a program that still compiles, and one source
// compiled for two stages. Tests share only the constant tables and do not depend on the order
// they run in.
struct InterfaceCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires. UnusedDeclarationsAreNotEmitted
    // also finds its row by this text.
    const char* name;
    // Decides what a semantic maps to: a TEXCOORD5 input is read from gl_MultiTexCoord5 in a
    // vertex program, while a TEXCOORD3 input is read from gl_TexCoord[3] in a fragment program.
    Stage stage;
    // A whole Cg program whose entry is `main`. Adjacent literals are joined without a break, so
    // only a written \n starts a new source line.
    const char* source;
    // Each entry is matched as one exact run of characters, spacing included, and the order of
    // entries is not checked. The four leading spaces in "    scaled = luma.xyzz * 2.0;" therefore
    // matter: they tell the indented assignment inside a function from the declaration "vec4
    // scaled;", which is a separate entry.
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
    // Console compilers' code writes the colour to an unmarked out parameter.
    {"unmarked_out_parameter_is_the_colour", Stage::Fragment,
     "void main(float2 uv : TEXCOORD0, uniform float4 tint, out float4 oColor, out float d : DEPTH)"
     " { oColor = uv.xyxy * tint; d = 0.5; }",
     {"gl_FragColor = cg_v0;", "gl_FragDepth = cg_v1;"}},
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
    // Free TEXCOORD slots: those the struct's own semantics leave, in declaration order,
    // the same in both stages whatever members each one reads.
    {"struct_members_without_semantic_take_free_slots", Stage::Vertex,
     "struct V { float4 p : POSITION; float2 a; float3 b : TEXCOORD0; float c; float4 d; };\n"
     "V main(float4 p : POSITION) { V o; o.p = p; o.a = p.xy; o.b = p.xyz; o.c = p.w; o.d = p;"
     " return o; }",
     {"gl_TexCoord[1] = vec4(cg_result.a, 0.0, 1.0);", "gl_TexCoord[0] = vec4(cg_result.b, 1.0);",
      "gl_TexCoord[2] = vec4(cg_result.c, 0.0, 0.0, 1.0);", "gl_TexCoord[3] = cg_result.d;"}},
    {"fragment_reads_the_same_slots", Stage::Fragment,
     "struct V { float4 p : POSITION; float2 a; float3 b : TEXCOORD0; float c; float4 d; };\n"
     "float4 main(V v) : COLOR { return v.d; }",
     {"cg_v0.a = gl_TexCoord[1].xy;", "cg_v0.c = gl_TexCoord[2].x;", "cg_v0.d = gl_TexCoord[3];"}},
    {"nested_structs_are_laid_out_with_their_outer_struct", Stage::Fragment,
     "struct In { float2 x; float2 y : TEXCOORD1; };\n"
     "struct V { float4 c : COLOR0; In inner; float2 z; };\n"
     "float4 main(V v) : COLOR { return float4(v.inner.x + v.z, v.inner.y); }",
     {"cg_v0.inner.x = gl_TexCoord[0].xy;", "cg_v0.inner.y = gl_TexCoord[1].xy;",
      "cg_v0.z = gl_TexCoord[2].xy;"}},
    // An array's elements and a matrix's rows stay consecutive: a written semantic counts
    // on, a free run is found for the others.
    {"arrays_and_matrices_in_varying_structs", Stage::Vertex,
     "struct V { float4 p : POSITION; float2 one; float4 taps[3] : TEXCOORD2; float3x3 tbn; };\n"
     "V main(float4 p : POSITION) { V o; o.p = p; o.one = p.xy; o.taps[0] = p; o.taps[1] = p;\n"
     " o.taps[2] = p; o.tbn = float3x3(p.xyz, p.yzx, p.zxy); return o; }",
     {"gl_TexCoord[0] = vec4(cg_result.one, 0.0, 1.0);", "gl_TexCoord[2] = cg_result.taps[0];",
      "gl_TexCoord[4] = cg_result.taps[2];", "gl_TexCoord[5] = vec4(cg_result.tbn[0], 1.0);",
      "gl_TexCoord[7] = vec4(cg_result.tbn[2], 1.0);"}},
    {"array_varying_parameter_reads_consecutive_slots", Stage::Fragment,
     "float4 main(float2 uv[2] : TEXCOORD3, float4 loose[2]) : COLOR { return uv[1].xyxy + loose[1]; }",
     {"cg_v0[0] = gl_TexCoord[3].xy;", "cg_v0[1] = gl_TexCoord[4].xy;",
      "cg_v1[0] = gl_TexCoord[0];", "cg_v1[1] = gl_TexCoord[1];"}},
    // The entry's own varyings without a semantic meet the other stage's the same way.
    {"parameters_without_semantic_take_free_slots", Stage::Vertex,
     "void main(float4 p : POSITION, float2 in0, out float4 o : POSITION, out float2 uv : TEXCOORD0,\n"
     "          out float3 n, out float k)\n{ o = p; uv = in0; n = p.xyz; k = p.w; }",
     {"_umain(gl_Vertex, gl_MultiTexCoord0.xy, cg_v0, cg_v1, cg_v2, cg_v3);",
      "gl_TexCoord[1] = vec4(cg_v2, 1.0);", "gl_TexCoord[2] = vec4(cg_v3, 0.0, 0.0, 1.0);"}},
    // Past the eight built-in sets, free slots are the varyings of our own.
    {"free_slots_beyond_the_built_in_sets", Stage::Vertex,
     "struct V { float4 p : POSITION; float4 t[7] : TEXCOORD1; float2 a; float b; };\n"
     "V main(float4 p : POSITION) { V o; o.p = p; for (int i = 0; i < 7; i++) o.t[i] = p;\n"
     " o.a = p.xy; o.b = p.z; return o; }",
     {"layout(location = 8) out vec4 cg_varying8;", "gl_TexCoord[0] = vec4(cg_result.a, 0.0, 1.0);",
      "cg_varying8 = vec4(cg_result.b, 0.0, 0.0, 1.0);"}},
    {"int_and_one_row_matrices_pass", Stage::Fragment,
     "struct V { int2x2 counts; float1x3 row; float3x1 column; };\n"
     "float4 main(V v) : COLOR { return float4(v.counts[1], v.row[0].x, v.column[2].x); }",
     {"cg_v0.counts[0] = ivec2(gl_TexCoord[0].xy);", "cg_v0.counts[1] = ivec2(gl_TexCoord[1].xy);",
      "cg_v0.row = gl_TexCoord[2].xyz;", "cg_v0.column = gl_TexCoord[3].xyz;"}},
    {"uniform_members_take_no_slot", Stage::Fragment,
     "struct orig { float2 tex_coord; uniform float2 texture_size; uniform sampler2D texture; };\n"
     "float4 main(orig ORIG, float2 uv) : COLOR\n"
     "{ return tex2D(ORIG.texture, ORIG.tex_coord * ORIG.texture_size) + uv.xyxy; }",
     {"uniform orig cg_u0_ORIG;", "struct cg_val", "cg_v0.tex_coord = gl_TexCoord[0].xy;",
      "cg_v0.texture_size = cg_u0_ORIG.texture_size;", "texture2D(cg_u0_ORIG._utexture,",
      "gl_TexCoord[0].xy)"}},
    // Semantics of NVIDIA's other profiles: ids, the clip vertex and the aliases, and what
    // a struct shared by both stages may hold that the stage has no value for.
    {"vertex_ids_clip_vertex_and_shared_struct_semantics", Stage::Vertex,
     "struct V { float4 p : POSITION; float4 w : WPOS; float4 cv : CLPV; };\n"
     "V main(float4 p : POSITION, float t : TESSFACTOR, int id : VERTEXID,"
     " uint ii : SV_InstanceID, int index : INDEX) { V o; o.p = p + t + id + ii + index; o.w = p;"
     " o.cv = p; return o; }",
     {"#version 150 compatibility",
      "_umain(gl_Vertex, gl_FogCoord, int(gl_VertexID), int(gl_InstanceID), int(gl_VertexID))",
      "gl_ClipVertex = cg_result.cv;"}},
    {"fragment_aliases_primitive_id_and_shared_struct_semantics", Stage::Fragment,
     "struct V { float4 h : HPOS; float fog : FOGP; float size : PSIZE; float4 back : BCOL0;"
     " float4 t : TEXCOORD1.CENTROID; };\n"
     "void main(V v, int prim : SV_PrimitiveID, float2 sprite : SPRITECOORD, out float4 c : COLOR,"
     " out float d : DEPR) { c = v.h + v.fog + v.t + prim + sprite.x; d = 0.5; }",
     {"#version 150 compatibility", "cg_v0.h = gl_FragCoord;", "cg_v0.fog = gl_FogFragCoord;",
      "cg_v0.size = float(0);", "cg_v0.back = vec4(0);", "cg_v0.t = gl_TexCoord[1];",
      "gl_PrimitiveID", "gl_PointCoord", "gl_FragDepth = cg_v2;"}},
    {"unused_functions_and_globals_are_left_out", Stage::Fragment,
     "uniform float4 unused;\nstatic float4 table[2] = {1, 2};\nfloat4 never() { return unused; }\n"
     "float4 main() : COLOR { return 1; }",
     {"void main()"}},
};
// clang-format on

class StageInterfaceTest : public GLTest, public ::testing::WithParamInterface<InterfaceCase> {};

// Checks a row in two ways: the text shows that the intended built-in or name was chosen, and the
// driver shows that the program as a whole is valid GLSL. Either alone would miss errors, since a
// fragment can be present in a program that does not build, and a program can build while using
// the wrong slot.
TEST_P(StageInterfaceTest, GeneratesAndLinks) {
    const InterfaceCase& c = GetParam();
    cgc::CompileResult compiled = CompileCg(c.source, c.stage);
    // Stops here on failure, because searching the GLSL of a refused program would only add a
    // misleading "missing" message for each fragment. Warnings do not fail a row, as only `ok` is
    // examined; the listing is printed just when the assertion fails.
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // A non-fatal check is used for each fragment, so one run reports every missing fragment of
    // the row rather than the first alone.
    for (const char* fragment : c.expected) {
        EXPECT_NE(compiled.glsl.find(fragment), std::string::npos)
            << "missing: " << fragment << "\n"
            << compiled.glsl;
    }
    // Runs even when fragments were missing above, so a failing row also tells whether the driver
    // accepts the text. This step makes GL calls and needs a current context, which is why the
    // fixture derives from GLTest while the text-only tests further down use plain TEST.
    DriverProgram driver = CompileWithDriver(c.stage, compiled.glsl);
    // A program name of 0 stands for failure, as GL never gives that name to a real program
    // object. The driver's log usually cites lines of the generated text, so the GLSL is printed
    // after it.
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    // The test owns the program it got back and deletes it here, so that programs do not pile up
    // over the rows. After a failure there is nothing to delete.
    if (driver.program != 0) glDeleteProgram(driver.program);
}

// Makes one test per row, such as Programs/StageInterfaceTest.GeneratesAndLinks/clip_distances, so
// a row added to kCases needs no other change and a fatal failure in one row does not stop the
// others. In the lambda, `param` is GoogleTest's info object and `param.param` is the row itself.
INSTANTIATE_TEST_SUITE_P(Programs, StageInterfaceTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Adds the negative half of a kCases row: `expected` can only demand that text is present, so that
// row can merely ask for "void main()". Here the same source is compiled again and the names of
// its uncalled function and unread globals must not appear.
TEST(StageInterface, UnusedDeclarationsAreNotEmitted) {
    const char* source = nullptr;
    // Takes the source from the table instead of repeating it, so both tests keep checking the
    // same program when the row is edited.
    for (const InterfaceCase& c : kCases) {
        // The std::string makes this a comparison of characters; comparing two const char* values
        // would compare addresses.
        if (std::string(c.name) == "unused_functions_and_globals_are_left_out") source = c.source;
    }
    // If the row is renamed or removed, the loop leaves `source` null. Stopping here reports that
    // directly and keeps the null pointer from reaching CompileCg.
    ASSERT_NE(source, nullptr);
    cgc::CompileResult compiled = CompileCg(source, Stage::Fragment);
    // Needed before the searches below: a refused program has empty GLSL, in which none of the
    // names could be found, so the test would pass without having checked anything.
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // These are substring searches, so a name that was kept but given a prefix is caught too:
    // `texture` becomes `_utexture` in the renaming case, and `table` would still be found inside
    // such a name.
    for (const char* absent : {"unused", "table", "never"}) {
        EXPECT_EQ(compiled.glsl.find(absent), std::string::npos) << absent << "\n" << compiled.glsl;
    }
}

// One Cg program that must be refused, with the diagnostic that has to explain why. There is no
// list of GLSL fragments, because a refused program yields no GLSL to search.
struct RefusedCase {
    const char* name;
    // The same semantic can be valid in one stage and refused in the other: TEXCOORD0 is an
    // ordinary vertex output, but the row texcoord_is_no_fragment_output expects it to be refused
    // in a fragment program.
    Stage stage;
    // Line breaks count here, since some messages quote line numbers, starting from 1. Moving a \n
    // in a source can therefore mean changing the expected message too.
    const char* source;
    // The number printed after "error C". In this table 1501 goes with types that cannot be passed
    // or declared in GLSL, 1502 with semantics the stage does not have, 1504 with matrix
    // operations that have no counterpart, and 1511 with samplers whose texture is not settled
    // when compiling.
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
    {"array_of_arrays_varying", Stage::Fragment,
     "float4 main(float4 m[2][2]) : COLOR { return m[0][1]; }", 1501,
     "cannot pass between stages"},
    {"varying_array_beyond_the_slots", Stage::Fragment,
     "float4 main(float4 m[20] : TEXCOORD0) : COLOR { return m[0]; }", 1501,
     "varying 'm' of type 'float4[20]' cannot pass between stages; it holds more than 64"},
    // Arrays of structs of arrays multiply: refused whole, not flattened into millions.
    {"varying_of_nested_arrays_of_structs", Stage::Vertex,
     "struct A { float4 v; }; struct B { A a[16]; }; struct C { B b[16]; };\n"
     // Passed through, since a local of its 262,144 values passes the limit of arrays the
     // driver is handed first.
     "struct D { C c[16]; }; struct E { D d[16]; };\nE main(E e : TEXCOORD0) : POSITION { return e; }", 1501,
     "varying 'the result of 'main'' of type 'E' cannot pass between stages; it holds more"},
    // Samplers GLSL must know when compiling.
    {"sampler_chosen_by_a_branch", Stage::Fragment,
     "uniform sampler2D a, b;\nfloat4 main(uniform float k) : COLOR {\n"
     "  sampler2D s = a;\n  if (k > 0) s = b;\n  return tex2D(s, float2(0));\n}", 1511,
     "(5) : error C1511: which texture the sampler 's' names is not known when compiling: it is "
     "assigned under a condition (line 4)"},
    {"sampler_assigned_in_a_loop", Stage::Fragment,
     "uniform sampler2D a, b;\nfloat4 main() : COLOR { float4 c = 0; sampler2D s = a;\n"
     "  for (int i = 0; i < 2; i++) { c += tex2D(s, float2(0)); s = b; }\n  return c;\n}", 1511,
     "(3) : error C1511: which texture the sampler 's' names is not known when compiling: it is "
     "assigned in a loop (line 3)"},
    {"sampler_element_chosen_at_run_time", Stage::Fragment,
     "float4 main(uniform sampler2D t[2], uniform int i) : COLOR {\n"
     "  sampler2D s = t[i];\n  return tex2D(s, float2(0));\n}", 1511,
     "an index computed at run time chooses it (line 2)"},
    {"sampler_chosen_by_a_condition", Stage::Fragment,
     "uniform sampler2D a, b;\nfloat4 main(uniform float k) : COLOR\n"
     "{ return tex2D(k > 0 ? a : b, float2(0)); }", 1511,
     "a condition computed at run time chooses it"},
    {"sampler_read_before_it_is_given", Stage::Fragment,
     "float4 main() : COLOR { sampler2D s; return tex2D(s, float2(0)); }", 1511,
     "the sampler 's' is read before it is given one"},
    {"sampler_global_assigned_in_a_function", Stage::Fragment,
     "uniform sampler2D a;\nstatic sampler2D g = a;\nuniform sampler2D b;\n"
     "float4 main() : COLOR { g = b; return tex2D(g, float2(0)); }", 1511,
     "'g' is a global: a sampler it holds is given in its declaration"},
    {"varying_struct_with_sampler_passed_whole", Stage::Fragment,
     "struct orig { float2 tex_coord; sampler2D texture; };\n"
     "float4 look(orig o) { return tex2D(o.texture, o.tex_coord); }\n"
     "float4 main(orig ORIG) : COLOR { return look(ORIG); }", 1511,
     "'o' of 'look' holds a sampler, so GLSL takes only a uniform for it"},
    {"function_returning_a_sampler", Stage::Fragment,
     "uniform sampler2D a;\nsampler2D pick() { return a; }\n"
     "float4 main() : COLOR { return tex2D(pick(), float2(0)); }", 1511,
     "function 'pick' returns a sampler"},
    {"sampler_out_parameter", Stage::Fragment,
     "uniform sampler2D a;\nvoid pick(out sampler2D s) { s = a; }\n"
     "float4 main() : COLOR { sampler2D s; pick(s); return tex2D(s, float2(0)); }", 1511,
     "parameter 's' holds a sampler and is not an `in` parameter"},
    {"step_of_int_matrix", Stage::Fragment,
     "float4 main() : COLOR { int2x2 m = int2x2(1, 2, 3, 4); m++; return m[0].xyxy; }", 1504,
     "'++' and '--' on a matrix of 'int2x2' have no GLSL counterpart"},
    {"cells_of_int_matrix_in_array", Stage::Fragment,
     "float4 main() : COLOR { int2x2 a[2]; a[1]._m00_m11 = int2(1, 2); return a[1][0].xyxy; }",
     1504, "assign its rows"},
    {"written_one_row_matrix_with_an_index_that_steps", Stage::Fragment,
     "float4 main() : COLOR { float1x3 m = 0; int i = 0; m[i++] = float3(1, 2, 3); return m[0].xyzz; }",
     1504, "an index with side effects into 'float1x3' has no GLSL counterpart"},
    // The runtime would size it; other functions' unsized parameters take each call's size.
    {"unsized_array_parameter_of_the_entry", Stage::Fragment,
     "float4 main(uniform float a[]) : COLOR { return a[0]; }",
     1501, "'float[]' has no GLSL counterpart"},
};
// clang-format on

class RefusedProgramTest : public ::testing::TestWithParam<RefusedCase> {};

// Checks only the compiler's own answer, so the fixture needs no GL context. The point is that the
// refusal comes with a message about the Cg source, instead of being left to a driver's complaint
// about generated text.
TEST_P(RefusedProgramTest, ReportsWhatGlslCannotExpress) {
    const RefusedCase& c = GetParam();
    cgc::CompileResult compiled = CompileCg(c.source, c.stage);
    // This and the checks after it are non-fatal, so a program that wrongly compiles still has its
    // listing examined and printed.
    EXPECT_FALSE(compiled.ok);
    // A refusal must leave no partial GLSL behind, so a caller that looks at the text alone cannot
    // mistake it for a finished program.
    EXPECT_TRUE(compiled.glsl.empty());
    std::string listing = Listing(compiled);
    // The code is turned into text to match the listing, for instance 1502 into "error C1502".
    // Including the word "error" matters: a warning that carried the same number would not satisfy
    // the search.
    EXPECT_NE(listing.find("error C" + std::to_string(c.code)), std::string::npos) << listing;
    EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
}

// The prefix "Programs" is used for both tables without a clash, because the suite name is part of
// the full test name. Names need to be unique only within kRefused.
INSTANTIATE_TEST_SUITE_P(Programs, RefusedProgramTest, ::testing::ValuesIn(kRefused),
                         [](const auto& param) { return std::string(param.param.name); });

// TEXCOORD0-12 and 14 written: `two` finds no run of two free slots, so each element
// warns and reads 0; `late` still takes TEXCOORD13.
TEST(StageInterface, VaryingBeyondTheSlotsWarnsAndReadsZero) {
    // With sixteen slots, 0 to 15, `t` takes 0 to 12 and `k` takes 14, leaving 13 and 15, which
    // are not adjacent. `k` is declared last yet counts first: had free slots been dealt out in
    // plain member order, `two` would have taken 13 and 14. The array is not split over the two
    // single slots, and its failure does not keep `late` from getting 13.
    cgc::CompileResult compiled = CompileCg(
        "struct V { float4 t[13] : TEXCOORD0; float2 two[2]; float late; float k : TEXCOORD14; };\n"
        "float4 main(V v) : COLOR { return v.t[0] + v.two[1].x + v.late + v.k; }",
        Stage::Fragment);
    // Running out of slots is a warning, not an error, so the program must still compile and its
    // GLSL can be examined below.
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // Compares the whole listing, so a third diagnostic, for example one about `late`, would fail
    // the test. Both elements are reported although the program reads only two[1], so the warning
    // follows the declaration and not the use. The position is (1) because the struct stands on
    // the first source line.
    EXPECT_EQ(Listing(compiled),
              "(1) : warning C1503: varying input 'v.two[0]' has no semantic and no TEXCOORD "
              "slot is left for it; it reads as 0\n"
              "(1) : warning C1503: varying input 'v.two[1]' has no semantic and no TEXCOORD "
              "slot is left for it; it reads as 0\n");
    // The zero is written in the element's own type, vec2 here. Slot 13 lies past the eight
    // gl_TexCoord sets, 0 to 7, so it is read from the declared varying cg_varying13, and a float
    // takes just its x component.
    for (const char* read : {"cg_v0.two[1] = vec2(0);", "cg_v0.late = cg_varying13.x;"}) {
        EXPECT_NE(compiled.glsl.find(read), std::string::npos) << read << "\n" << compiled.glsl;
    }
}

// A free slot belongs to its struct: an explicit semantic elsewhere that takes it too is
// worth a warning, since one of the two values is lost.
TEST(StageInterface, FreeSlotWrittenTwiceWarns) {
    // In V only `p` has a semantic, so `a` gets the first free slot, TEXCOORD0, and the parameter
    // `extra` names that slot outright. The compiler warns rather than moving `a` to slot 1: a
    // fragment program that takes V alone knows nothing of `extra` and would still look for `a` in
    // slot 0.
    cgc::CompileResult compiled = CompileCg(
        "struct V { float4 p : POSITION; float2 a; };\n"
        "V main(float4 p : POSITION, out float4 extra : TEXCOORD0) { V o; o.p = p; o.a = p.xy;"
        " extra = p; return o; }",
        Stage::Vertex);
    // The overlap does not stop compilation; the program stays usable for a caller who accepts the
    // loss of one value.
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // Exact equality also proves that the clash is reported once, not once for each of the two
    // writers. The value returned by the entry has no name of its own, so the diagnostic calls it
    // "the result of 'main'" and adds the member, `.a`.
    EXPECT_EQ(Listing(compiled),
              "(1) : warning C1510: varying output 'the result of 'main'.a' has no semantic and "
              "takes the free slot TEXCOORD0, which 'extra' writes too; give one of them another "
              "semantic\n");
}

// A fragment program compiled for a vertex profile: it compiles, with a warning that
// says why the driver may refuse it; a vertex program writing HPOS gets none.
TEST(StageInterface, VertexProgramWithoutPositionWarns) {
    // COLOR0 is valid as input and output in both stages, so the text compiles either way and the
    // stage is the only thing that differs between the first and the last check. As a vertex
    // program it lacks nothing but a position.
    const char* fragmentLike = "float4 main(float4 c : COLOR0) : COLOR { return c; }";
    cgc::CompileResult compiled = CompileCg(fragmentLike, Stage::Vertex);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // Searches for the start of the warning only, so the explanation that follows it can be
    // reworded without touching this test.
    EXPECT_NE(Listing(compiled).find("warning C1507: the vertex program writes no POSITION output"),
              std::string::npos)
        << Listing(compiled);
    // HPOS is another name for the POSITION output, and here it sits on the return value instead
    // of an out parameter. Both must count as writing the position, or valid programs would get
    // the warning.
    cgc::CompileResult placed =
        CompileCg("float4 main(float4 p : POSITION) : HPOS { return p; }", Stage::Vertex);
    // An empty listing is a stricter demand than the absence of C1507: it rules out other
    // warnings, and errors too, since those are reported in the listing as well.
    EXPECT_EQ(Listing(placed), "");
    // The same source draws no warning as a fragment program, so the position check must depend on
    // the stage and not on the semantics alone.
    EXPECT_EQ(Listing(CompileCg(fragmentLike, Stage::Fragment)), "");
}

}  // namespace
}  // namespace cgnodes::test
