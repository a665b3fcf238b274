// CgScalar, CgInteger and CgVector through the loaded plug-in: the value that reaches
// the GL program, and what is printed when there is nothing to set.
#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

std::string ErrorLine(CGerror error) {
    return std::string(cgGetErrorString(error)) + "\n";
}

class ValueNodesTest : public PluginTest {
protected:
    AttributeBlock Scalar(const char* name, float value) {
        AttributeBlock block = host_->MakeBlock("CgScalar");
        block.SetText("Variable", name);
        block.SetFloat("Scalar", value);
        return block;
    }
    AttributeBlock Integer(const char* name, int32_t value) {
        AttributeBlock block = host_->MakeBlock("CgInteger");
        block.SetText("Variable", name);
        block.SetInt("Integer", value);
        return block;
    }
    AttributeBlock Vector(const char* name, float x, float y, float z, float w) {
        AttributeBlock block = host_->MakeBlock("CgVector");
        block.SetText("Variable", name);
        block.SetFloat("Vector_X", x);
        block.SetFloat("Vector_Y", y);
        block.SetFloat("Vector_Z", z);
        block.SetFloat("Vector_W", w);
        return block;
    }
    // Every entry point returns true, whatever happens.
    void RunAll(AttributeBlock& scalar, AttributeBlock& integer, AttributeBlock& vector) {
        returned_ = host_->Execute(host_->scalarExecute, scalar) &&
                    host_->Execute(host_->integerExecute, integer) &&
                    host_->Execute(host_->vectorExecute, vector);
    }
    bool returned_ = false;
    CGprogram program_ = nullptr;
    void SetUpProgram() {
        program_ = CompileCurrent(NewProgramNode(), kValueSource);
        ASSERT_NE(program_, nullptr);
        Preset(program_, "scale", {7.0f});
        Preset(program_, "count", {7.0f});
        Preset(program_, "tint", {7.0f, 7.0f, 7.0f, 7.0f});
    }
};

TEST_F(ValueNodesTest, EachNodeSetsItsUniform) {
    SetUpProgram();
    AttributeBlock scalar = Scalar("scale", 0.25f);
    AttributeBlock integer = Integer("count", -3);
    AttributeBlock vector = Vector("tint", 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(Printed([&] { RunAll(scalar, integer, vector); }), "");
    EXPECT_TRUE(returned_);
    EXPECT_EQ(GLUniform(program_, "scale", 1), std::vector<float>{0.25f});
    EXPECT_EQ(GLUniform(program_, "count", 1), std::vector<float>{-3.0f});
    // Vector_X first, Vector_W last.
    EXPECT_EQ(GLUniform(program_, "tint", 4), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST_F(ValueNodesTest, IntegersRoundToTheNearestFloatTiesToEven) {
    SetUpProgram();
    struct Case {
        int32_t value;
        float expected;
    };
    const Case cases[] = {
        {16777216 + 1, 16777216.0f}, {16777216 + 3, 16777220.0f}, {16777216, 16777216.0f},
        {-16777217, -16777216.0f},   {2147483647, 2147483648.0f}, {0, 0.0f},
    };
    for (const Case& c : cases) {
        AttributeBlock block = Integer("count", c.value);
        host_->Execute(host_->integerExecute, block);
        EXPECT_EQ(GLUniform(program_, "count", 1), std::vector<float>{c.expected}) << c.value;
    }
}

TEST_F(ValueNodesTest, WithoutACurrentProgramNothingHappens) {
    SetUpProgram();
    host_->initialize();
    AttributeBlock scalar = Scalar("scale", 1.0f);
    AttributeBlock integer = Integer("count", 1);
    AttributeBlock vector = Vector("tint", 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Printed([&] { RunAll(scalar, integer, vector); }), "");
    EXPECT_TRUE(returned_);
    EXPECT_EQ(GLUniform(program_, "scale", 1), std::vector<float>{7.0f});
    EXPECT_EQ(GLUniform(program_, "tint", 4), (std::vector<float>{7.0f, 7.0f, 7.0f, 7.0f}));
}

// A null name is not looked up; an empty or misspelled one is, and the runtime refuses
// the null handle with one report per execution. No uniform changes.
TEST_F(ValueNodesTest, NamesThatFindNothing) {
    SetUpProgram();
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR)},
        {"scal", ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR)},
        {"Scale", ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR)},
    };
    for (const Case& c : cases) {
        const char* label = c.name ? c.name : "(null)";
        AttributeBlock scalar = Scalar(c.name, 1.0f);
        AttributeBlock integer = Integer(c.name, 1);
        AttributeBlock vector = Vector(c.name, 1.0f, 1.0f, 1.0f, 1.0f);
        for (int execution = 0; execution < 2; ++execution) {
            EXPECT_EQ(Printed([&] { host_->Execute(host_->scalarExecute, scalar); }), c.expected)
                << label;
            EXPECT_EQ(Printed([&] { host_->Execute(host_->integerExecute, integer); }), c.expected)
                << label;
            EXPECT_EQ(Printed([&] { host_->Execute(host_->vectorExecute, vector); }), c.expected)
                << label;
        }
    }
    EXPECT_EQ(GLUniform(program_, "scale", 1), std::vector<float>{7.0f});
    EXPECT_EQ(GLUniform(program_, "count", 1), std::vector<float>{7.0f});
    EXPECT_EQ(GLUniform(program_, "tint", 4), (std::vector<float>{7.0f, 7.0f, 7.0f, 7.0f}));
}

}  // namespace
}  // namespace cgnodes::test
