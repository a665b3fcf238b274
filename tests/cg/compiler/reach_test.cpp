// What the entry reaches decides what must be valid: a function it never calls, or a
// global initialiser nothing it reads needs, may name what this program lacks (warnings);
// functions for other profiles and geometry or tessellation programs are set aside, and an
// entry among them is refused with the profile it needs.
#include <gtest/gtest.h>

#include <string>

#include "compile_support.h"

namespace {

std::string ListingFor(const std::string& source, const std::string& profile,
                       const std::string& entry = "main") {
    cgc::CompileOptions options;
    options.stage = profile.find("vp") != std::string::npos ? cgc::Stage::Vertex : cgc::Stage::Fragment;
    options.entry = entry;
    options.profileName = profile;
    cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
    std::string listing = cgc::RenderListing(result.diagnostics);
    return (result.ok ? "ok\n" : "failed\n") + listing;
}

struct ReachCase {
    const char* name;
    const char* source;
    const char* listing;  // "ok\n" or "failed\n", then the listing
};

// clang-format off
const ReachCase kReachCases[] = {
    {"unreached_function_names_an_undeclared_identifier",
     "float4 unused(float4 c) { return c * GAMMA; }\n"
     "float4 main(float4 c : COLOR) : COLOR { return c; }\n",
     "ok\n(1) : warning C1201: undeclared identifier 'GAMMA' (in 'unused', which the entry does "
     "not call)\n"},
    {"unreached_function_calls_an_overload_that_does_not_exist",
     "float4 look(sampler1D s, float x) { return tex1Dfetch(s, s); }\n"
     "float4 main(float4 c : COLOR) : COLOR { return c; }\n",
     "ok\n(1) : warning C1205: no overload of 'tex1Dfetch' matches the call tex1Dfetch(sampler1D, "
     "sampler1D); candidates: float4 tex1Dfetch(sampler1D, int4); float4 tex1Dfetch(sampler1D, int4, "
     "int) (in 'look', which the entry does not call)\n"},
    {"reached_function_keeps_its_error",
     "float4 used(float4 c) { return c * GAMMA; }\n"
     "float4 main(float4 c : COLOR) : COLOR { return used(c); }\n",
     "failed\n(1) : error C1201: undeclared identifier 'GAMMA'\n"},
    {"reached_through_another_function",
     "float deep() { return missing(); }\nfloat middle() { return deep(); }\n"
     "float4 main() : COLOR { return middle(); }\n",
     "failed\n(1) : error C1207: undeclared function 'missing'\n"},
    {"called_only_from_an_unreached_function",
     "float deep() { return missing(); }\nfloat unused() { return deep(); }\n"
     "float4 main() : COLOR { return 1; }\n",
     "ok\n(1) : warning C1207: undeclared function 'missing' (in 'deep', which the entry does not "
     "call)\n"},
    {"unused_global_initializer",
     "static float k = MISSING * 2;\nfloat4 main() : COLOR { return 1; }\n",
     "ok\n(1) : warning C1201: undeclared identifier 'MISSING' (in the initializer of 'k', which "
     "the entry does not use)\n"},
    {"used_global_initializer",
     "static float k = MISSING * 2;\nfloat4 main() : COLOR { return k; }\n",
     "failed\n(1) : error C1201: undeclared identifier 'MISSING'\n"},
    {"function_called_by_an_unused_global_initializer",
     "float f() { return MISSING; }\nstatic float k = f();\nfloat4 main() : COLOR { return 1; }\n",
     "ok\n(1) : warning C1201: undeclared identifier 'MISSING' (in 'f', which the entry does not "
     "call)\n"},
    {"function_called_by_a_used_global_initializer",
     "float f() { return MISSING; }\nstatic float k = f();\nfloat4 main() : COLOR { return k; }\n",
     "failed\n(1) : error C1201: undeclared identifier 'MISSING'\n"},
    // Wrappers for the lookups of later profiles take their types.
    {"unreached_function_takes_a_type_of_other_profiles",
     "float4 fetch(samplerBUF b, int i) { samplerBUF c = b; return texBUF(c, i); }\n"
     "float4 main(float4 c : COLOR) : COLOR { return c; }\n",
     "ok\n(1) : warning C1101: unknown type 'samplerBUF' (a Cg type this compiler does not "
     "support) (in 'fetch', which the entry does not call)\n"
     "(1) : warning C1101: unknown type 'samplerBUF' (a Cg type this compiler does not "
     "support) (in 'fetch', which the entry does not call)\n"
     "(1) : warning C1207: undeclared function 'texBUF' (a Cg library function this compiler "
     "does not support) (in 'fetch', which the entry does not call)\n"},
    {"reached_function_takes_a_type_of_other_profiles",
     "float4 helper(float4 c) { samplerBUF unused; return c; }\n"
     "float4 main(float4 c : COLOR) : COLOR { return helper(c); }\n",
     "failed\n(1) : error C1101: unknown type 'samplerBUF' (a Cg type this compiler does not "
     "support)\n"},
    // Errors of the declarations themselves stay errors wherever they are.
    {"declaration_errors_stay_errors",
     "void unused(void v) { }\nfloat4 main() : COLOR { return 1; }\n",
     "failed\n(1) : error C1221: parameter 'v' has type void\n"},
    {"syntax_errors_stay_errors",
     "float unused() { return 1 +; }\nfloat4 main() : COLOR { return 1; }\n",
     "failed\n(1) : error C1101: expected an expression before ';'\n"},
    // A recursion is found without losing the rest of what the entry reaches.
    {"recursion_and_an_error_in_a_reached_function",
     "float loop(float x) { return loop(x); }\nfloat bad() { return MISSING; }\n"
     "float4 main() : COLOR { return loop(1) + bad(); }\n",
     "failed\n(1) : error C1219: recursive call to 'loop' (functions may not call themselves)\n"
     "(2) : error C1201: undeclared identifier 'MISSING'\n"},
    // Without the entry, nothing is reached.
    {"missing_entry",
     "float f() { return MISSING; }\nfloat4 other() : COLOR { return 1; }\n",
     "failed\n(0) : error C1217: entry function 'main' not found (the program defines f, "
     "other)\n(1) : warning C1201: undeclared identifier 'MISSING' (in 'f', which the entry "
     "does not call)\n"},
    // Known per call: the function is written once per size.
    {"array_length_of_an_unsized_parameter",
     "float sum(float a[]) { return a.length; }\nfloat4 main() : COLOR { float v[2] = {1, 2}; "
     "return sum(v); }\n",
     "ok\n"},
};
// clang-format on

TEST(Reach, OnlyWhatTheEntryReachesMustBeValid) {
    for (const ReachCase& c : kReachCases) {
        EXPECT_EQ(c.listing, ListingFor(c.source, "arbfp1")) << c.name;
    }
}

// Past the cap, held errors of the reached code end the listing as plain errors do.
TEST(Reach, ErrorsOfReachedFunctionsStopAtTheCap) {
    std::string source = "float f() {\n";
    for (int i = 0; i < 300; ++i) source += "  undefined_name;\n";
    source += "  return 0;\n}\nfloat g() {\n";
    for (int i = 0; i < 300; ++i) source += "  other_name;\n";
    source += "  return 0;\n}\nfloat4 main() : COLOR { return f() + g(); }\n";
    cgc::FrontEndResult result = cgtest::Front(source);
    ASSERT_FALSE(result.ok);
    ASSERT_EQ(101u, result.diagnostics.size());
    EXPECT_EQ(cgc::Severity::Error, result.diagnostics[99].severity);
    EXPECT_EQ(101, result.diagnostics[99].line);
    EXPECT_EQ("too many errors (100), stopping", result.diagnostics.back().message);
}

// Hundreds of unreached errors are only warnings, and they do not end the compile.
TEST(Reach, ManyUnreachedErrorsAreWarnings) {
    std::string source;
    for (int i = 0; i < 400; ++i) {
        source += "float f" + std::to_string(i) + "() { return missing" + std::to_string(i) + "; }\n";
    }
    source += "float4 main() : COLOR { return 1; }\n";
    cgc::FrontEndResult result = cgtest::Front(source);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(400u, result.diagnostics.size());
    EXPECT_EQ(cgc::Severity::Warning, result.diagnostics.back().severity);
}

// clang-format off
const ReachCase kProfileCases[] = {
    {"body_only_for_another_profile_is_not_there",
     "ps_3_0 float4 look(sampler2D s, float2 uv) { return tex2Dlod(s, float4(uv, 0, 0)); }\n"
     "float4 main(uniform sampler2D s, float2 uv : TEXCOORD0) : COLOR { return look(s, uv); }\n",
     "failed\n(2) : error C1207: undeclared function 'look' (it is defined only for profile "
     "ps_3_0, not arbfp1)\n"},
    {"two_bodies_for_the_same_profile",
     "arbfp1 float f() { return 1; }\narbfp1 float f() { return 2; }\n"
     "float4 main() : COLOR { return f(); }\n",
     "failed\n(2) : error C1202: redefinition of function 'f' (first defined at line 1)\n"},
    {"profile_word_before_a_variable",
     "arbfp1 float k;\nfloat4 main() : COLOR { return k; }\n",
     "failed\n(1) : error C1101: 'arbfp1' may only come before a function\n"},
    {"entry_for_another_profile",
     "fp40 float4 main() : COLOR { return 1; }\n",
     "failed\n(1) : error C1227: entry function 'main' is defined only for profile fp40, not "
     "arbfp1\n"},
    {"geometry_entry",
     "TRIANGLE void main(AttribArray<float4> p : POSITION) { emitVertex(p[0] : POSITION); }\n",
     "failed\n(1) : error C1227: entry function 'main' is a geometry program (TRIANGLE), which "
     "needs a profile such as gp4gp; this compiler compiles vertex and fragment programs only\n"},
    {"tessellation_entry",
     "gp5tep QUADS PATCH_4 void main(float2 uv : UV, AttribArray<float4> p : POSITION,\n"
     "    out float4 o : POSITION) { [precise] float4 q = p[0] * uv.x; o = q; }\n",
     "failed\n(1) : error C1227: entry function 'main' is a tessellation evaluation program "
     "(profile gp5tep); this compiler compiles vertex and fragment programs only\n"},
    {"tessellation_modifiers_without_a_profile",
     "PATCH_16 void main(AttribArray<float4> p : POSITION) { }\n",
     "failed\n(1) : error C1227: entry function 'main' is a tessellation control program "
     "(PATCH_16), which needs a profile such as gp5tcp; this compiler compiles vertex and "
     "fragment programs only\n"},
    {"entry_taking_an_attrib_array",
     "float4 main(AttribArray<float4> p : POSITION) : COLOR { return p[0]; }\n",
     "failed\n(1) : error C1227: entry function 'main' takes the AttribArray 'p', so it is a "
     "geometry or tessellation program; this compiler compiles vertex and fragment programs "
     "only\n"},
    {"fragment_entry_reaching_emit_vertex",
     "void emit(float4 p) { emitVertex(p : POSITION, p.xy : TEXCOORD0); restartStrip(); }\n"
     "float4 main(float4 c : COLOR) : COLOR { emit(c); return c; }\n",
     "failed\n(1) : error C1223: 'emitVertex' is only available in geometry programs\n"
     "(1) : error C1223: 'restartStrip' is only available in geometry programs\n"},
    // A geometry program and its helpers beside a fragment entry: nothing to say.
    {"geometry_program_beside_the_entry",
     "float4 first(AttribArray<float4> p) { return p[0]; }\n"
     "void emit(float4 p) { emitVertex(p : POSITION); }\n"
     "LINE_ADJ\nTRIANGLE_OUT\nvoid geo(AttribArray<float4> p : POSITION) {\n"
     "  for (int i = 0; i < p.length; i++) emit(first(p));\n}\n"
     "float4 main(float4 c : COLOR) : COLOR { return c; }\n",
     "ok\n"},
    // The body a profile's own replaces is not called either.
    {"replaced_fallback_names_what_the_profile_lacks",
     "float4 f(float2 uv) { return tex2Dlod(MISSING, float4(uv, 0, 0)); }\n"
     "arbfp1 float4 f(float2 uv) { return uv.xyxy; }\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR { return f(uv); }\n",
     "ok\n(1) : warning C1201: undeclared identifier 'MISSING' (in the body of 'f' that the one "
     "for arbfp1 replaces)\n"},
    // A body set aside is skipped by its brackets: one never closed is said, not swallowed.
    {"unclosed_body_for_another_profile",
     "ps_3_0 float f(float x { return x; }\nfloat4 main() : COLOR { return 1; }\n",
     "failed\n(3) : error C1102: expected ')' (to close '(' at line 1) before end of input\n"},
    // A typedef of a profile's name makes it a type, no longer a profile.
    {"typedef_named_like_a_profile",
     "typedef float4 vs_3_0;\nvs_3_0 tint(vs_3_0 c) { return c * 2; }\n"
     "float4 main(float4 c : COLOR) : COLOR { return tint(c); }\n",
     "ok\n"},
};
// clang-format on

TEST(Reach, FunctionsForOtherProgramsAreSetAside) {
    for (const ReachCase& c : kProfileCases) {
        EXPECT_EQ(c.listing, ListingFor(c.source, "arbfp1")) << c.name;
    }
}

// The literal returned by the body that the entry's return statement ends up in,
// following calls; -1 when the compile fails.
int64_t ChosenBody(const std::string& source, const std::string& profile, cgc::Stage stage) {
    cgc::CompileOptions options;
    options.stage = stage;
    options.profileName = profile;
    cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
    if (!result.ok) return -1;
    const cgc::Expr* expr = result.program->entry->body->statements[0]->expr;
    for (;;) {
        while (expr->kind == cgc::ExprKind::Cast) expr = expr->operand;
        if (expr->kind != cgc::ExprKind::Call) return expr->intValue;
        expr = expr->function->body->statements[0]->expr;
    }
}

// The body for the profile compiled for, else the unqualified one; a wildcard (ps_2
// for every ps_2_*) fits less well than the profile's own name. `g` is checked before
// the better bodies of `f` are seen, and still calls them.
TEST(Reach, ProfileBodiesAreChosenByTheProfile) {
    const std::string fragment =
        "float f() { return 1; }\nfloat g() { return f(); }\n"
        "arbfp1 float f() { return 2; }\nfp40 float f() { return 3; }\n"
        "float4 main() : COLOR { return g(); }\n";
    EXPECT_EQ(2, ChosenBody(fragment, "arbfp1", cgc::Stage::Fragment));
    EXPECT_EQ(3, ChosenBody(fragment, "fp40", cgc::Stage::Fragment));
    EXPECT_EQ(1, ChosenBody(fragment, "glslf", cgc::Stage::Fragment));
    const std::string vertex =
        "vs float h() { return 4; }\nvs_2 float h() { return 5; }\n"
        "vs_2_x float h() { return 6; }\nfloat h() { return 7; }\n"
        "float4 main() : POSITION { return h(); }\n";
    EXPECT_EQ(6, ChosenBody(vertex, "vs_2_x", cgc::Stage::Vertex));
    EXPECT_EQ(5, ChosenBody(vertex, "vs_2_0", cgc::Stage::Vertex));
    EXPECT_EQ(4, ChosenBody(vertex, "vs_3_0", cgc::Stage::Vertex));
    EXPECT_EQ(7, ChosenBody(vertex, "arbvp1", cgc::Stage::Vertex));
}

}  // namespace
