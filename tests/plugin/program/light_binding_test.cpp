// OpenGL fixed-function lights reaching uniforms: by legacy name through the program
// node, through the light tracker node, and through Cg_BindLight directly. Lights are
// set with glLight* (modelview identity, so eye coordinates are the values given).
#include <GL/gl.h>

#include <cstring>

#include "cg_nodes.h"
#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

using Values = std::vector<float>;
// No light value in these tests is negative seven, so a uniform that still reads as this preset
// was not written by the step under test.
const Values kPreset = {-7.0f, -7.0f, -7.0f, -7.0f};
// Kept distinct from the preset, so a test can tell an upload of zeros from no upload at all.
const Values kZero = {0.0f, 0.0f, 0.0f, 0.0f};

// The request record of Cg_BindLight, as a sibling module builds it from the public header.
using LightRequest = LightBindRequest;

// A vertex program declaring the given float4 uniforms, all feeding its colour.
std::string LightSource(const std::vector<std::string>& names) {
    // Each name is both declared and added to the colour, because a Cg compiler may drop a uniform
    // that does not affect an output, and reading it back would then fail. For {"probe"} the last
    // statement becomes oColor = float4(0.0, 0.0, 0.0, 0.0) + probe.
    std::string source;
    for (const std::string& name : names) source += "uniform float4 " + name + ";\n";
    source +=
        "void main(float4 position : POSITION, out float4 oPosition : POSITION,\n"
        "          out float4 oColor : COLOR0)\n{\n    oPosition = position;\n"
        "    oColor = float4(0.0, 0.0, 0.0, 0.0)";
    for (const std::string& name : names) source += " + " + name;
    return source + ";\n}\n";
}

const std::vector<std::string> kSlot0Names = {
    "kolighttype_0",     "kolightambient_0",     "kolightdiffuse_0",
    "kolightspecular_0", "kolightposition_0",    "kolightdirection_0",
    "kolightfalloff_0",  "kolightattenuation_0", "kolightcone_0"};

// Takes the values by copy so that a short list can be padded with zeros: glLightfv reads four
// floats for colours and positions, and would run past the end of a shorter array.
void SetLight(int n, GLenum property, Values values) {
    values.resize(4, 0.0f);
    glLightfv(GL_LIGHT0 + n, property, values.data());
}

// Serves the single-valued properties: exponent, cutoff and the three attenuation factors.
void SetLightValue(int n, GLenum property, float value) {
    glLightf(GL_LIGHT0 + n, property, value);
}

// A light with distinct values in every property.
void SetUpLight(int n, float w, float cutoff) {
    // Only the first component of the colours and of the position scales with the light number,
    // which is enough to tell lights apart. Light 2 gives k = 3, so its diffuse red is 0.5 * 3 =
    // 1.5, while light 5 gives 3.0.
    float k = static_cast<float>(n + 1);
    SetLight(n, GL_AMBIENT, {0.1f * k, 0.2f, 0.3f, 0.4f});
    SetLight(n, GL_DIFFUSE, {0.5f * k, 0.6f, 0.7f, 0.8f});
    SetLight(n, GL_SPECULAR, {0.9f * k, 1.0f, 1.1f, 1.2f});
    // A w of zero makes the light directional and any other w makes it positional. OpenGL
    // transforms the position by the modelview matrix current at this call.
    SetLight(n, GL_POSITION, {1.0f * k, 2.0f, 3.0f, w});
    SetLight(n, GL_SPOT_DIRECTION, {0.0f, -1.0f, 0.0f});
    SetLightValue(n, GL_SPOT_EXPONENT, 12.0f);
    SetLightValue(n, GL_SPOT_CUTOFF, cutoff);
    SetLightValue(n, GL_CONSTANT_ATTENUATION, 1.5f);
    SetLightValue(n, GL_LINEAR_ATTENUATION, 0.25f);
    SetLightValue(n, GL_QUADRATIC_ATTENUATION, 0.125f);
    // OpenGL keeps a light's properties while it is disabled, so this switch alone decides whether
    // the light counts among the enabled ones.
    glEnable(GL_LIGHT0 + n);
}

class LightBindingTest : public PluginTest {
protected:
    // The base class must run first: it fetches the host and turns all eight lights off. The
    // identity matrix then keeps glLight* from transforming the positions and directions the tests
    // expect back unchanged.
    void SetUp() override {
        PluginTest::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Compiles the program, presets every uniform, then runs one more frame.
    CGprogram Frame(const std::vector<std::string>& names, bool presetFirst = true) {
        // The node runs twice. CompileCurrent already executes it once and may fill uniforms, so
        // the presets are written after that, and what is read later comes from the second run
        // alone.
        void** slot = NewProgramNode();
        source_ = LightSource(names);
        CGprogram program = CompileCurrent(slot, source_.c_str());
        EXPECT_NE(program, nullptr);
        // The fatal gtest assertions need a function returning void, so the failure is recorded
        // above and the early return is written out.
        if (!program) return nullptr;
        if (presetFirst)
            for (const std::string& name : names) Preset(program, name.c_str(), kPreset);
        AttributeBlock block = ProgramBlock(2, 0, 0, source_.c_str());
        RunProgram(slot, block);
        return program;
    }
    // Reads four components, since LightSource declares every uniform as float4.
    Values U(CGprogram program, const std::string& name) {
        return GLUniform(program, name.c_str(), 4);
    }
    // Holds the program text beyond the call that builds it, because the attribute blocks are
    // given a pointer into this string. Assigning a new text invalidates that pointer, so nodes
    // using the old one should be terminated first.
    std::string source_;
};

TEST_F(LightBindingTest, IndicesAreRanksAmongTheEnabledLights) {
    // The lights are set up out of order to show that rank follows the OpenGL light number. Light
    // 0 has values but is switched off again, so light 2 takes rank 0 with red 0.5 * 3 = 1.5 and
    // light 5 takes rank 1 with 0.5 * 6 = 3.0.
    SetUpLight(2, 1.0f, 180.0f);
    SetUpLight(5, 1.0f, 180.0f);
    SetUpLight(0, 1.0f, 180.0f);
    glDisable(GL_LIGHT0);
    CGprogram program =
        Frame({"kolightdiffuse_0", "kolightdiffuse_1", "kolightdiffuse_2", "kolightposition_2"});
    EXPECT_EQ(U(program, "kolightdiffuse_0"), (Values{1.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(U(program, "kolightdiffuse_1"), (Values{3.0f, 0.6f, 0.7f, 0.8f}));
    // No third enabled light: its colour is zero, its geometry left as it was.
    EXPECT_EQ(U(program, "kolightdiffuse_2"), kZero);
    EXPECT_EQ(U(program, "kolightposition_2"), kPreset);

    // A negative rank finds no light either; a null request is ignored.
    LightRequest request{};
    // The diffuse uniform holds light 2's colour at this point, so reading zeros afterwards proves
    // an upload took place, while the position must keep its preset.
    request.index = -1;
    request.bindDiffuse = 1;
    request.diffuseParameter = cgGetNamedParameter(program, "kolightdiffuse_0");
    request.bindPosition = 1;
    request.positionParameter = cgGetNamedParameter(program, "kolightposition_2");
    host_->bindLight(&request);
    host_->bindLight(nullptr);
    EXPECT_EQ(U(program, "kolightdiffuse_0"), kZero);
    EXPECT_EQ(U(program, "kolightposition_2"), kPreset);
}

TEST_F(LightBindingTest, Light7IsNeverACandidate) {
    // With w of one and a cutoff of 45 this would be a spot light filling every property if it
    // were counted. It is the only light enabled, so rank 0 finds nothing: the colours become zero
    // and the other six uniforms stay untouched.
    SetUpLight(7, 1.0f, 45.0f);
    CGprogram program = Frame(kSlot0Names);
    for (const char* colour : {"kolightambient_0", "kolightdiffuse_0", "kolightspecular_0"})
        EXPECT_EQ(U(program, colour), kZero) << colour;
    for (const char* other : {"kolighttype_0", "kolightposition_0", "kolightdirection_0",
                              "kolightfalloff_0", "kolightattenuation_0", "kolightcone_0"})
        EXPECT_EQ(U(program, other), kPreset) << other;
}

// Each light type and what each property receives; "keep" marks a uniform left as it
// was for that type. Unfilled components are zero.
TEST_F(LightBindingTest, EachLightTypeFillsItsProperties) {
    struct Case {
        const char* label;
        float w;
        float cutoff;
        Values type, position, direction, falloff, cone;
    };
    const Values keep = kPreset;
    // The first case pairs w = 0 with a cutoff of 45 to show that directional wins over spot, and
    // that its position arrives in the direction uniform. The last uses w = 2 to show that the
    // position is passed on without dividing by w. The type number fills all four components.
    const Case cases[] = {
        {"directional", 0.0f, 45.0f, {0, 0, 0, 0}, keep, {1, 2, 3, 0}, keep, keep},
        {"point at 180", 1.0f, 180.0f, {1, 1, 1, 1}, {1, 2, 3, 1}, keep, keep, keep},
        // OpenGL takes cutoffs up to 90 and then only 180: 90 is the widest spot.
        {"spot at 90",
         1.0f,
         90.0f,
         {2, 2, 2, 2},
         {1, 2, 3, 1},
         {0, -1, 0, 0},
         {12, 0, 0, 0},
         {90, 0, 0, 0}},
        {"spot at 45",
         2.0f,
         45.0f,
         {2, 2, 2, 2},
         {1, 2, 3, 2},
         {0, -1, 0, 0},
         {12, 0, 0, 0},
         {45, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Light 0 is reused in each pass. SetUpLight writes all of its properties, so nothing
        // carries over from the previous case.
        SetUpLight(0, c.w, c.cutoff);
        CGprogram program = Frame(kSlot0Names);
        EXPECT_EQ(U(program, "kolighttype_0"), c.type) << c.label;
        EXPECT_EQ(U(program, "kolightposition_0"), c.position) << c.label;
        EXPECT_EQ(U(program, "kolightdirection_0"), c.direction) << c.label;
        EXPECT_EQ(U(program, "kolightfalloff_0"), c.falloff) << c.label;
        EXPECT_EQ(U(program, "kolightcone_0"), c.cone) << c.label;
        // Colours and attenuation are expected to be the same for every type, so they are not part
        // of the case table.
        EXPECT_EQ(U(program, "kolightambient_0"), (Values{0.1f, 0.2f, 0.3f, 0.4f})) << c.label;
        EXPECT_EQ(U(program, "kolightdiffuse_0"), (Values{0.5f, 0.6f, 0.7f, 0.8f})) << c.label;
        EXPECT_EQ(U(program, "kolightspecular_0"), (Values{0.9f, 1.0f, 1.1f, 1.2f})) << c.label;
        EXPECT_EQ(U(program, "kolightattenuation_0"), (Values{1.5f, 0.25f, 0.125f, 0.0f}))
            << c.label;
        // Terminates this pass's node before the next Frame call replaces source_. The fixture's
        // own TearDown at the end of the test then finds no nodes left, which it accepts.
        TearDown();
    }
}

TEST_F(LightBindingTest, BindingStopsAtTheFirstLightWithoutNames) {
    SetUpLight(0, 1.0f, 180.0f);
    SetUpLight(1, 1.0f, 180.0f);
    SetUpLight(2, 1.0f, 180.0f);
    // Light 1 is enabled but the program has no uniform for rank 1, so the search ends there and
    // rank 2 is not reached, although both its light and its uniform exist.
    CGprogram program = Frame({"kolightdiffuse_0", "kolightdiffuse_2"});
    EXPECT_EQ(U(program, "kolightdiffuse_0"), (Values{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(U(program, "kolightdiffuse_2"), kPreset);
    TearDown();

    // TearDown does not disable lights, so all three are still on. Here rank 0 already has no
    // uniform, and rank 1 stays unbound for that reason.
    program = Frame({"kolightdiffuse_1"});
    EXPECT_EQ(U(program, "kolightdiffuse_1"), kPreset);
}

TEST_F(LightBindingTest, ViewportUniformReceivesTheWholeViewport) {
    // The four numbers differ from each other and the origin is not zero, so a swapped or omitted
    // component would show.
    glViewport(3, 5, 40, 30);
    CGprogram program = Frame({"koviewportsize"});
    EXPECT_EQ(U(program, "koviewportsize"), (Values{3.0f, 5.0f, 40.0f, 30.0f}));
}

// Two pairs on one uniform show which upload comes later.
TEST_F(LightBindingTest, UploadsComeInTheirOrder) {
    SetUpLight(0, 1.0f, 30.0f);   // spot
    SetUpLight(1, 0.0f, 180.0f);  // directional
    source_ = LightSource({"probe"});
    CGprogram program = CompileCurrent(NewProgramNode(), source_.c_str());
    ASSERT_NE(program, nullptr);
    CGparameter probe = cgGetNamedParameter(program, "probe");
    using Flag = int32_t LightRequest::*;
    using Handle = CGparameter LightRequest::*;
    // Pointers to members let the table below choose any property of the request by its flag and
    // parameter fields.
    struct Pair {
        Flag flag;
        Handle handle;
    };
    const Pair ambient{&LightRequest::bindAmbient, &LightRequest::ambientParameter};
    const Pair diffuse{&LightRequest::bindDiffuse, &LightRequest::diffuseParameter};
    const Pair specular{&LightRequest::bindSpecular, &LightRequest::specularParameter};
    const Pair position{&LightRequest::bindPosition, &LightRequest::positionParameter};
    const Pair direction{&LightRequest::bindDirection, &LightRequest::directionParameter};
    const Pair falloff{&LightRequest::bindFalloff, &LightRequest::falloffParameter};
    const Pair cone{&LightRequest::bindCone, &LightRequest::coneParameter};
    const Pair type{&LightRequest::bindType, &LightRequest::typeParameter};
    const Pair attenuation{&LightRequest::bindAttenuation, &LightRequest::attenuationParameter};
    // Both pairs of a case target the same uniform, so only the later upload remains visible. The
    // label reads "earlier < later", and the pair expected to win is stored in first; the order in
    // which the fields are filled cannot matter, since a single call receives the finished
    // request.
    struct Case {
        const char* label;
        int32_t index;
        Pair first, second;
        Values expected;  // the later upload's value
    };
    // The first eight cases chain neighbouring properties and so fix the whole order of nine for a
    // spot light. The last repeats one step for the directional light 1, whose direction comes
    // from its position: k = 2 gives {2, 2, 3, 0}, against a specular red of 1.8.
    const Case cases[] = {
        {"ambient < diffuse", 0, diffuse, ambient, {0.5f, 0.6f, 0.7f, 0.8f}},
        {"diffuse < specular", 0, specular, diffuse, {0.9f, 1.0f, 1.1f, 1.2f}},
        {"specular < position", 0, position, specular, {1, 2, 3, 1}},
        {"position < direction", 0, direction, position, {0, -1, 0, 0}},
        {"direction < falloff", 0, falloff, direction, {12, 0, 0, 0}},
        {"falloff < cone", 0, cone, falloff, {30, 0, 0, 0}},
        {"cone < type", 0, type, cone, {2, 2, 2, 2}},
        {"type < attenuation", 0, attenuation, type, {1.5f, 0.25f, 0.125f, 0}},
        {"colours < direction", 1, direction, specular, {2, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        LightRequest request{};
        request.index = c.index;
        request.*c.first.flag = 1;
        request.*c.first.handle = probe;
        request.*c.second.flag = 1;
        request.*c.second.handle = probe;
        // Presetting again for each case keeps the previous case's result from passing as this
        // one's.
        Preset(program, "probe", kPreset);
        host_->bindLight(&request);
        EXPECT_EQ(U(program, "probe"), c.expected) << c.label;
    }
}

// Each half of a pair is tried alone on an enabled light: a handle without its flag, then a flag
// without its handle. Neither may write the uniform or print anything.
TEST_F(LightBindingTest, APairAppliesOnlyWithFlagAndHandle) {
    SetUpLight(0, 1.0f, 30.0f);
    source_ = LightSource({"probe"});
    CGprogram program = CompileCurrent(NewProgramNode(), source_.c_str());
    ASSERT_NE(program, nullptr);
    CGparameter probe = cgGetNamedParameter(program, "probe");
    Preset(program, "probe", kPreset);
    LightRequest request{};
    request.diffuseParameter = probe;  // flag clear
    request.bindSpecular = 1;          // handle null
    EXPECT_EQ(Printed([&] { host_->bindLight(&request); }), "");
    EXPECT_EQ(U(program, "probe"), kPreset);
}

class LightTrackerTest : public LightBindingTest {
protected:
    // The LightID given here is a rank among the enabled lights, as in the request's index, and
    // not an OpenGL light number.
    AttributeBlock Tracker(int32_t lightId) {
        AttributeBlock block = host_->MakeBlock("CgLightTracker");
        block.SetInt("LightID", lightId);
        return block;
    }
};

TEST_F(LightTrackerTest, SwitchesNamesAndRanks) {
    // Lights 0 and 4 are on, so rank 1 is light 4. Only that light is a spot, so type 2 and cone
    // 30 in the results confirm which one was chosen.
    SetUpLight(0, 1.0f, 180.0f);
    SetUpLight(4, 1.0f, 30.0f);
    source_ = LightSource({"lightType", "lightDiffuse", "lightSpecular", "lightCone"});
    CGprogram program = CompileCurrent(NewProgramNode(), source_.c_str());
    ASSERT_NE(program, nullptr);
    for (const char* name : {"lightType", "lightDiffuse", "lightSpecular", "lightCone"})
        Preset(program, name, kPreset);

    AttributeBlock block = Tracker(1);  // the second enabled light: GL_LIGHT4, a spot
    block.SetInt("LightType", 2);       // any non-zero value counts as set
    block.SetText("Variable_Type", "lightType");
    block.SetInt("Diffuse", 1);
    block.SetText("Variable_Diffuse", nullptr);  // set, but no name: not looked up
    block.SetInt("Specular", 0);                 // named, but clear: not looked up
    block.SetText("Variable_Specular", "lightSpecular");
    block.SetInt("Cone", 1);
    block.SetText("Variable_Cone", "lightCone");
    block.SetInt("Ambient", 1);
    block.SetText("Variable_Ambient", "noSuchUniform");  // skipped without a message
    bool result = false;
    EXPECT_EQ(Printed([&] { result = host_->Execute(host_->lightTrackerExecute, block); }), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(U(program, "lightType"), (Values{2, 2, 2, 2}));
    EXPECT_EQ(U(program, "lightCone"), (Values{30, 0, 0, 0}));
    EXPECT_EQ(U(program, "lightDiffuse"), kPreset);
    EXPECT_EQ(U(program, "lightSpecular"), kPreset);
}

TEST_F(LightTrackerTest, WithoutACurrentProgramNothingIsBound) {
    SetUpLight(0, 1.0f, 180.0f);
    source_ = LightSource({"lightDiffuse"});
    CGprogram program = CompileCurrent(NewProgramNode(), source_.c_str());
    ASSERT_NE(program, nullptr);
    Preset(program, "lightDiffuse", kPreset);
    // Initializing again leaves no current program for the tracker, while the compiled program
    // itself can still be read back. Flag, name and light are all valid, so the missing current
    // program is the only reason nothing is bound, and the node still reports success.
    host_->initialize();
    AttributeBlock block = Tracker(0);
    block.SetInt("Diffuse", 1);
    block.SetText("Variable_Diffuse", "lightDiffuse");
    bool result = false;
    EXPECT_EQ(Printed([&] { result = host_->Execute(host_->lightTrackerExecute, block); }), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(U(program, "lightDiffuse"), kPreset);
}

}  // namespace
}  // namespace cgnodes::test
