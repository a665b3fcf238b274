// What an application walks and asks of compiled programs, without GL: domains of
// profiles and programs, combined programs (their domains, the uniforms they share by
// name, the inputs they outlive, the combinations refused), the walk over leaves and
// the resources of uniforms, samplers and varyings.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

// The uniform `tint` has the same name and type in kFragment, so combining the two programs has
// something to share. The semantics feed the resource table further down: TEXCOORD3 gives an index
// other than zero. `normal` is multiplied by zero so that the body uses it without moving the
// position.
const char* kVertex = R"(
uniform float4x4 mvp;
uniform float4 tint;
void main(float4 position : POSITION, float4 normal : TANGENT, float2 uv : TEXCOORD3,
          out float4 oPosition : POSITION, out float4 oColor : COLOR0, out float2 oUv : TEXCOORD0)
{
    oPosition = mul(mvp, position) + normal * 0.0;
    oColor = tint;
    oUv = uv;
}
)";

// The array of structs gives the leaf walk two levels to descend: two elements with two members
// each make four leaves. The names `color` and `uv` are varyings here, and `color` is also a
// member name, so a bare name does not identify a leaf.
const char* kFragment = R"(
struct Light { float3 color; float strength; };
uniform Light lights[2];
uniform float4 tint;
uniform sampler2D decal;
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return color * tint * tex2D(decal, uv) * float4(lights[1].color * lights[0].strength, 1);
}
)";

// Compiles one vertex and one fragment program in a shared context for each test. The tests may
// destroy or combine them freely, because teardown destroys the context and then checks that
// nothing is left.
class ProgramStructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
        vertex_ = cgCreateProgram(context_, CG_SOURCE, kVertex, CG_PROFILE_GLSLV, "main", nullptr);
        fragment_ =
            cgCreateProgram(context_, CG_SOURCE, kFragment, CG_PROFILE_GP4FP, "main", nullptr);
        ASSERT_NE(vertex_, nullptr) << cgGetLastListing(context_);
        ASSERT_NE(fragment_, nullptr) << cgGetLastListing(context_);
    }
    void TearDown() override {
        cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        // Destroying the context must take its programs and parameters along. The counts are not
        // tied to one context, so a test that makes a second context has to destroy it before
        // teardown.
        EXPECT_EQ(cgrt::CountLive().programs, 0u);
        EXPECT_EQ(cgrt::CountLive().parameters, 0u);
    }
    static std::vector<float> Value(CGparameter param) {
        // Sixteen floats hold the largest value, a 4x4 matrix. The vector is then cut to the
        // number of values the call reports, so comparing it with an expected list checks the
        // length too: a float3 gives three elements, and a refused call that reports zero gives an
        // empty vector.
        std::vector<float> out(16, -99.0f);
        out.resize(static_cast<std::size_t>(cgGetParameterValuefr(param, 16, out.data())));
        return out;
    }
    CGcontext context_ = nullptr;
    CGprogram vertex_ = nullptr;
    CGprogram fragment_ = nullptr;
};

TEST_F(ProgramStructureTest, ProfilesAndProgramsHaveDomains) {
    struct Case {
        CGprofile profile;
        CGdomain domain;
    };
    static const Case kCases[] = {
        {CG_PROFILE_ARBVP1, CG_VERTEX_DOMAIN}, {CG_PROFILE_GLSLV, CG_VERTEX_DOMAIN},
        {CG_PROFILE_GP4VP, CG_VERTEX_DOMAIN},  {CG_PROFILE_FP40, CG_FRAGMENT_DOMAIN},
        {CG_PROFILE_GP4FP, CG_FRAGMENT_DOMAIN}, {CG_PROFILE_UNKNOWN, CG_UNKNOWN_DOMAIN},
        {static_cast<CGprofile>(6500), CG_UNKNOWN_DOMAIN},
    };
    for (const Case& c : kCases) EXPECT_EQ(cgGetProfileDomain(c.profile), c.domain) << c.profile;
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "an unknown profile raises nothing";
    EXPECT_EQ(cgGetProfile("gp4vp"), CG_PROFILE_GP4VP);
    EXPECT_STREQ(cgGetProfileString(CG_PROFILE_GP4FP), "gp4fp");
    EXPECT_EQ(cgGetDomain(cgGetDomainString(CG_FRAGMENT_DOMAIN)), CG_FRAGMENT_DOMAIN);
    EXPECT_EQ(cgGetDomain("nonsense"), CG_UNKNOWN_DOMAIN);
    EXPECT_EQ(cgGetProgramDomain(fragment_), CG_FRAGMENT_DOMAIN);
    EXPECT_EQ(cgGetNumProgramDomains(vertex_), 1);
    EXPECT_EQ(cgGetProgramDomainProgram(vertex_, 0), vertex_);
    EXPECT_EQ(cgGetProgramDomainProfile(vertex_, 0), CG_PROFILE_GLSLV);
    // A program of one domain has index 0 only, so index 1 is the first one refused.
    EXPECT_EQ(cgGetProgramDomainProgram(vertex_, 1), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
}

TEST_F(ProgramStructureTest, ACombinedProgramSharesUniformsByNameAndOutlivesItsInputs) {
    // The value is set before combining and on the vertex program alone. The combined `tint` must
    // then start from it, because the vertex program is the first argument.
    cgSetParameter4f(cgGetNamedParameter(vertex_, "tint"), 0.5f, 0.5f, 0.5f, 1);
    CGprogram combined = cgCombinePrograms2(vertex_, fragment_);
    ASSERT_NE(combined, nullptr) << cgGetLastListing(context_);
    // Both inputs go before anything is checked, so the rest of the test depends on what the
    // combined program holds itself.
    cgDestroyProgram(vertex_);
    cgDestroyProgram(fragment_);
    ASSERT_EQ(cgGetNumProgramDomains(combined), 2);
    CGprogram vertex = cgGetProgramDomainProgram(combined, 0);
    CGprogram fragment = cgGetProgramDomainProgram(combined, 1);
    EXPECT_EQ(cgGetProgramDomainProfile(combined, 1), CG_PROFILE_GP4FP);
    EXPECT_EQ(cgGetProgramDomain(vertex), CG_VERTEX_DOMAIN);
    // The combined program spans two domains and so reports none of its own; its parts have to be
    // asked one by one.
    EXPECT_EQ(cgGetProgramDomain(combined), CG_UNKNOWN_DOMAIN);

    std::vector<std::string> names;
    for (CGparameter p = cgGetFirstParameter(combined, CG_PROGRAM); p != nullptr;
         p = cgGetNextParameter(p))
        names.push_back(cgGetParameterName(p));
    // The order is the first domain's uniforms, then those of the second whose names are new.
    // `tint` is therefore not repeated after `mvp` and `tint`, and the varyings of both programs
    // are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"mvp", "tint", "lights", "decal"}))
        << "uniforms, once each";

    CGparameter tint = cgGetNamedParameter(combined, "tint");
    EXPECT_EQ(cgGetParameterProgram(tint), combined);
    EXPECT_EQ(Value(tint), (std::vector<float>{0.5f, 0.5f, 0.5f, 1})) << "the first domain's value";
    cgSetParameter4f(tint, 1, 2, 3, 4);
    EXPECT_EQ(Value(cgGetNamedParameter(vertex, "tint")), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Value(cgGetNamedParameter(fragment, "tint")), (std::vector<float>{1, 2, 3, 4}));
    // The write now starts from one domain's parameter, the opposite direction to the step before.
    // It has to show in the other domain and in the combined parameter.
    cgSetParameter4f(cgGetNamedParameter(fragment, "tint"), 5, 6, 7, 8);
    EXPECT_EQ(Value(cgGetNamedParameter(vertex, "tint")), (std::vector<float>{5, 6, 7, 8}))
        << "a domain's own parameter reaches the other domain";
    EXPECT_EQ(Value(tint), (std::vector<float>{5, 6, 7, 8}));
    // Sharing also covers a nested member found by its full name, though just the fragment program
    // declares `lights`.
    cgSetParameter3f(cgGetNamedParameter(combined, "lights[1].color"), 1, 0, 1);
    EXPECT_EQ(Value(cgGetNamedParameter(fragment, "lights[1].color")),
              (std::vector<float>{1, 0, 1}));

    // The handle is still live for queries, but destroying a part on its own is refused. Its
    // lifetime ends with the combined program, which is why the checks after that destruction find
    // it invalid.
    cgDestroyProgram(vertex);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR)
        << "a domain goes with its combined program";
    cgDestroyProgram(combined);
    EXPECT_FALSE(cgIsProgram(vertex));
    EXPECT_FALSE(cgIsParameter(tint));
}

TEST_F(ProgramStructureTest, CombinationsThatCannotBeAreRefused) {
    // The profile differs from that of vertex_ but the domain is the same, so a refusal cannot
    // come from equal profiles.
    CGprogram otherVertex =
        cgCreateProgram(context_, CG_SOURCE, kVertex, CG_PROFILE_ARBVP1, "main", nullptr);
    CGcontext other = cgCreateContext();
    CGprogram foreign =
        cgCreateProgram(other, CG_SOURCE, kFragment, CG_PROFILE_GLSLF, "main", nullptr);
    // This is a fragment program, so its domain does not conflict with vertex_. What remains is
    // `tint` as float3 here against float4 there.
    CGprogram clash = cgCreateProgram(
        context_, CG_SOURCE, "uniform float3 tint; float4 main() : COLOR { return tint.xyzz; }",
        CG_PROFILE_GLSLF, "main", nullptr);
    // This combination is valid and must succeed, as it serves below as an input that is itself
    // combined.
    CGprogram combined = cgCombinePrograms2(vertex_, fragment_);
    struct Case {
        const char* what;
        int n;
        std::vector<CGprogram> list;
        CGerror error;
    };
    // The six-program list repeats two programs, which would also break the rule of one program
    // per domain. The expected error is the one about the count, so the count is checked first.
    const Case kCases[] = {
        {"one program", 1, {vertex_}, CG_INVALID_DIMENSION_ERROR},
        {"six programs",
         6,
         {vertex_, fragment_, vertex_, fragment_, vertex_, fragment_},
         CG_INVALID_DIMENSION_ERROR},
        {"two of one domain", 2, {vertex_, otherVertex}, CG_INVALID_PARAMETER_ERROR},
        {"two contexts", 2, {vertex_, foreign}, CG_INVALID_PARAMETER_ERROR},
        {"a combined input", 2, {combined, fragment_}, CG_INVALID_PARAMETER_ERROR},
        {"a null input", 2, {vertex_, nullptr}, CG_INVALID_PROGRAM_HANDLE_ERROR},
        {"one name, two types", 2, {vertex_, clash}, CG_COMPILER_ERROR},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cgCombinePrograms(c.n, c.list.data()), nullptr);
        EXPECT_EQ(cgGetError(), c.error);
    }
    // This reads the listing left by the last row, the clash of types, so that row has to stay
    // last. The diagnostic must name the uniform in conflict.
    EXPECT_NE(std::string(cgGetLastListing(context_)).find("'tint'"), std::string::npos);
    EXPECT_EQ(cgCombinePrograms(2, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
    // Its program would otherwise still be counted as live when teardown checks for zero.
    cgDestroyContext(other);
}

TEST_F(ProgramStructureTest, LeavesComeInOrderWithTheirResources) {
    std::vector<std::string> leaves;
    for (CGparameter p = cgGetFirstLeafParameter(fragment_, CG_PROGRAM); p != nullptr;
         p = cgGetNextLeafParameter(p))
        leaves.push_back(cgGetParameterName(p));
    // Leaves report their bare member names. The first four are lights[0] and lights[1] in turn,
    // and the third `color` is the varying input. Uniforms come before varyings, though the source
    // declares `lights` first and `uv` last.
    EXPECT_EQ(leaves, (std::vector<std::string>{"color", "strength", "color", "strength", "tint",
                                                "decal", "color", "uv"}));
    // CG_GLOBAL is a valid name space that is empty here, while CG_SOURCE is not a name space at
    // all and raises the error.
    EXPECT_EQ(cgGetFirstLeafParameter(fragment_, CG_GLOBAL), nullptr);
    EXPECT_EQ(cgGetFirstLeafParameter(fragment_, CG_SOURCE), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);

    // The base is the first resource of a numbered family and the index is the distance from it:
    // TEXCOORD3 has base TEXCOORD0 and index 3. A null resourceName means that the name merely has
    // to be non-empty.
    struct Case {
        CGprogram program;
        const char* name;
        CGresource resource;
        CGresource base;
        unsigned long index;
        const char* resourceName;
    };
    const Case kCases[] = {
        {fragment_, "tint", CG_GLSL_UNIFORM, CG_GLSL_UNIFORM, 0, nullptr},
        {fragment_, "decal", CG_TEXUNIT0, CG_TEXUNIT0, 0, nullptr},
        {fragment_, "uv", CG_TEXCOORD0, CG_TEXCOORD0, 0, "gl_TexCoord[0]"},
        {vertex_, "uv", CG_TEXCOORD3, CG_TEXCOORD0, 3, "gl_MultiTexCoord3"},
        {vertex_, "position", CG_POSITION0, CG_POSITION0, 0, "gl_Vertex"},
        {vertex_, "normal", CG_TANGENT0, CG_TANGENT0, 0, "cg_attr14"},
        {vertex_, "oColor", CG_COLOR0, CG_COLOR0, 0, "gl_FrontColor"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CGparameter p = cgGetNamedParameter(c.program, c.name);
        EXPECT_EQ(cgGetParameterResource(p), c.resource)
            << cgGetResourceString(cgGetParameterResource(p));
        EXPECT_EQ(cgGetParameterBaseResource(p), c.base);
        EXPECT_EQ(cgGetParameterResourceIndex(p), c.index);
        EXPECT_EQ(cgGetResource(cgGetResourceString(c.resource)), c.resource);
        // A uniform is named as the generated GLSL names it, which is the compiler's affair.
        if (c.resourceName != nullptr) EXPECT_STREQ(cgGetParameterResourceName(p), c.resourceName);
        else EXPECT_STRNE(cgGetParameterResourceName(p), "");
    }
    EXPECT_STREQ(cgGetResourceString(CG_TEXCOORD3), "TEXCOORD3");
    EXPECT_STREQ(cgGetResourceString(CG_FOGCOORD), "FOGCOORD");
    // Unknown values and unknown names both map to the undefined resource, and neither raises an
    // error.
    EXPECT_STREQ(cgGetResourceString(static_cast<CGresource>(4000)), "UNDEFINED");
    EXPECT_EQ(cgGetResource("nonsense"), CG_UNDEFINED);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    EXPECT_EQ(cgGetParameterResource(cgGetNamedParameter(fragment_, "lights")), CG_UNDEFINED);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR) << "a struct array is no leaf";
    EXPECT_EQ(cgGetParameterResourceName(nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
}

}  // namespace
