// Host property parameters reaching uniforms named "Property_parameter", with the SDK's
// scene model as the host shader: every value type, fractional frames, coinciding
// names, a parameter deleted between frames, and shaders with nothing to link.
#include <zrv/scene_model.h>

#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

std::string FloatSource(const std::vector<std::string>& names) {
    std::string source;
    for (const std::string& name : names) source += "uniform float " + name + ";\n";
    source +=
        "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n{\n"
        "    oPosition = position * (1.0";
    for (const std::string& name : names) source += " + " + name;
    return source + ");\n}\n";
}

class PropertyLinksTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        zrvhost::Reset();
        shader_ = zrvhost::CreateShader(L"shader");
        host_->state.SetShader(shader_);
    }
    void TearDown() override {
        PluginTest::TearDown();
        zrvhost::Reset();
    }
    // Compiles the program (the rebuild links), then runs one more frame.
    CGprogram Frames(const std::vector<std::string>& names, int frames = 1) {
        source_ = FloatSource(names);
        slot_ = NewProgramNode();
        CGprogram program = CompileCurrent(slot_, source_.c_str());
        EXPECT_NE(program, nullptr);
        for (int frame = 0; frame < frames; ++frame) Frame();
        return program;
    }
    void Frame() {
        AttributeBlock block = ProgramBlock(2, 0, 0, source_.c_str());
        RunProgram(slot_, block);
    }
    float U(CGprogram program, const char* name) { return GLUniform(program, name, 1)[0]; }
    ZRV::CRef shader_;
    std::string source_;
    void** slot_ = nullptr;
};

TEST_F(PropertyLinksTest, EveryValueTypeBecomesOneFloat) {
    ZRV::CRef surface = zrvhost::AddProperty(shader_, L"Surface");
    zrvhost::AddParameter(surface, L"count", ZRV::CValue::siInt4, -12);
    zrvhost::AddParameter(surface, L"gloss", ZRV::CValue::siFloat, 0.25);
    zrvhost::AddParameter(surface, L"weight", ZRV::CValue::siDouble, 1.0 / 3.0);
    zrvhost::AddParameter(surface, L"enable", ZRV::CValue::siBool, 1);
    zrvhost::AddParameter(surface, L"off", ZRV::CValue::siBool, 0);
    zrvhost::AddParameter(surface, L"label", ZRV::CValue::siString, 0);
    CGprogram program = Frames({"Surface_count", "Surface_gloss", "Surface_weight",
                                "Surface_enable", "Surface_off", "Surface_label"});
    EXPECT_EQ(Instance(slot_)->propertyLinkCount, 6);
    EXPECT_EQ(U(program, "Surface_count"), -12.0f);
    EXPECT_EQ(U(program, "Surface_gloss"), 0.25f);
    EXPECT_EQ(U(program, "Surface_weight"), static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(U(program, "Surface_enable"), 1.0f);
    EXPECT_EQ(U(program, "Surface_off"), 0.0f);
    EXPECT_EQ(U(program, "Surface_label"), 0.0f);  // linked, and not a number
}

TEST_F(PropertyLinksTest, ValuesAreTakenAtFractionalFrames) {
    ZRV::CRef surface = zrvhost::AddProperty(shader_, L"Surface");
    ZRV::CRef gloss = zrvhost::AddParameter(surface, L"gloss", ZRV::CValue::siDouble, 0);
    const zrvhost::Key keys[] = {{37.0, 10.0}, {38.0, 20.0}};
    ASSERT_TRUE(zrvhost::SetParameterKeys(gloss, keys, 2));
    ASSERT_TRUE(zrvhost::SetFrameRate(25.0));
    host_->state.SetTime(1.5);  // frame 37.5
    CGprogram program = Frames({"Surface_gloss"});
    EXPECT_EQ(U(program, "Surface_gloss"), 15.0f);
    host_->state.SetTime(1.52);  // frame 38
    Frame();
    EXPECT_EQ(U(program, "Surface_gloss"), 20.0f);
}

// Property "A_B" with parameter "C" and property "A" with parameter "B_C" both name the
// uniform A_B_C: both are linked and uploaded in order, so the later value stays.
TEST_F(PropertyLinksTest, CoincidingJoinedNamesAreBothLinked) {
    zrvhost::AddParameter(zrvhost::AddProperty(shader_, L"A_B"), L"C", ZRV::CValue::siFloat, 1);
    zrvhost::AddParameter(zrvhost::AddProperty(shader_, L"A"), L"B_C", ZRV::CValue::siFloat, 2);
    CGprogram program = Frames({"A_B_C"});
    EXPECT_EQ(Instance(slot_)->propertyLinkCount, 2);
    EXPECT_EQ(U(program, "A_B_C"), 2.0f);
}

TEST_F(PropertyLinksTest, ADeletedParameterIsDroppedInTheSameFrame) {
    ZRV::CRef surface = zrvhost::AddProperty(shader_, L"Surface");
    ZRV::CRef gloss = zrvhost::AddParameter(surface, L"gloss", ZRV::CValue::siFloat, 1);
    ZRV::CRef tint = zrvhost::AddParameter(surface, L"tint", ZRV::CValue::siFloat, 2);
    CGprogram program = Frames({"Surface_gloss", "Surface_tint"});
    ASSERT_EQ(Instance(slot_)->propertyLinkCount, 2);

    ASSERT_TRUE(zrvhost::Delete(gloss));
    ASSERT_TRUE(zrvhost::SetParameterValue(tint, 5));
    EXPECT_EQ(Printed([&] { Frame(); }), "");
    EXPECT_EQ(Instance(slot_)->propertyLinkCount, 1);
    EXPECT_EQ(U(program, "Surface_tint"), 5.0f);
    EXPECT_EQ(U(program, "Surface_gloss"), 1.0f);  // last value it was given
}

TEST_F(PropertyLinksTest, NothingToLink) {
    struct Case {
        const char* label;
        const wchar_t* property;
        const wchar_t* parameter;
    };
    const Case cases[] = {
        {"no properties", nullptr, nullptr},
        {"no matching uniform", L"Surface", L"shine"},
        {"property without parameters", L"Surface", nullptr},
        {"the parameter's name alone", L"gloss", L"Surface"},
    };
    for (const Case& c : cases) {
        zrvhost::Reset();
        shader_ = zrvhost::CreateShader(L"shader");
        host_->state.SetShader(shader_);
        if (c.property) {
            ZRV::CRef property = zrvhost::AddProperty(shader_, c.property);
            if (c.parameter) zrvhost::AddParameter(property, c.parameter, ZRV::CValue::siFloat, 3);
        }
        EXPECT_EQ(Printed([&] { Frames({"Surface_gloss"}); }), "") << c.label;
        EXPECT_EQ(Instance(slot_)->propertyLinkCount, 0) << c.label;
        EXPECT_EQ(Instance(slot_)->propertyLinks, nullptr) << c.label;
        TermProgramNode(slot_);
    }
}

// A host that replaces the parameter "gloss" every time it is asked for the draw
// record, so every list built from its shader holds a parameter about to vanish.
class ChurningHostState : public HostState {
public:
    ChurningHostState(ZRV::CRef property, ZRV::CRef gloss) : property_(property), gloss_(gloss) {}
    const HostDrawContext* GetDrawContext() override {
        if (churns_ < kMaxChurns) {
            ++churns_;
            zrvhost::Delete(gloss_);
            gloss_ = zrvhost::AddParameter(property_, L"gloss", ZRV::CValue::siFloat, churns_);
        }
        return HostState::GetDrawContext();
    }
    static constexpr int kMaxChurns = 1000;  // ends the churn if the node never stops asking
    int churns_ = 0;

private:
    ZRV::CRef property_;
    ZRV::CRef gloss_;
};

// The links are rebuilt at most once per call: a link still invalid after that is
// skipped, and the other links are uploaded all the same.
TEST_F(PropertyLinksTest, AtMostOneRebuildPerCall) {
    ZRV::CRef surface = zrvhost::AddProperty(shader_, L"Surface");
    ZRV::CRef gloss = zrvhost::AddParameter(surface, L"gloss", ZRV::CValue::siFloat, 1);
    ZRV::CRef tint = zrvhost::AddParameter(surface, L"tint", ZRV::CValue::siFloat, 2);
    CGprogram program = Frames({"Surface_gloss", "Surface_tint"}, 0);
    ASSERT_EQ(Instance(slot_)->propertyLinkCount, 2);
    ASSERT_TRUE(zrvhost::SetParameterValue(tint, 9));

    ChurningHostState churning(surface, gloss);
    churning.SetShader(shader_);
    AttributeBlock block = ProgramBlock(2, 0, 0, source_.c_str());
    bool result = false;
    EXPECT_EQ(Printed([&] {
                  result = host_->programExecute(&churning, block.Data(), nullptr, nullptr, nullptr,
                                                 slot_);
              }),
              "");
    EXPECT_TRUE(result);
    EXPECT_LE(churning.DrawContextCalls(), 4);
    EXPECT_EQ(Instance(slot_)->propertyLinkCount, 2);
    EXPECT_EQ(U(program, "Surface_tint"), 9.0f);
}

// A host whose shader reference names nothing: no links, no crash, no message.
TEST_F(PropertyLinksTest, AStaleShaderReferenceLinksNothing) {
    zrvhost::AddParameter(zrvhost::AddProperty(shader_, L"Surface"), L"gloss", ZRV::CValue::siFloat,
                          3);
    ASSERT_TRUE(zrvhost::Delete(shader_));
    EXPECT_EQ(Printed([&] { Frames({"Surface_gloss"}, 2); }), "");
    EXPECT_EQ(Instance(slot_)->propertyLinkCount, 0);
}

}  // namespace
}  // namespace cgnodes::test
