// The program-node fixture: the shared test host, the GL context and the helpers
// that drive nodes and read back results (see plugin_fixture.h).
#include "plugin_fixture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace cgnodes::test {

// Offers two scalars and a float4, each feeding an output so that the compiler keeps it and its
// value can be read back.
const char* const kValueSource =
    "uniform float scale;\n"
    "uniform float count;\n"
    "uniform float4 tint;\n"
    "void main(float4 position : POSITION,\n"
    "          out float4 oPosition : POSITION,\n"
    "          out float4 oColor : COLOR0)\n"
    "{\n"
    "    oPosition = position * scale;\n"
    "    oColor = tint * count;\n"
    "}\n";

// The matrix multiplies a column vector from the left, so its rows are the rows the matrix tests
// compare.
const char* const kMatrixSource =
    "uniform float4x4 m;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = mul(m, position);\n"
    "}\n";

// Loads a second image of the plug-in with its own static data, once per process. The dynamic
// loader would hand back the already loaded image for the same file, hence the copy; the process
// id keeps parallel runs apart. A failed load is remembered too, so later calls return null again.
TestHost* LegacyHost() {
    static TestHost* host = [] {
        std::string copy = "/tmp/cgnodes-legacy-" + std::to_string(getpid()) + ".so";
        std::error_code failure;
        std::filesystem::copy_file(CGNODES_PLUGIN_PATH, copy,
                                   std::filesystem::copy_options::overwrite_existing, failure);
        if (failure) {
            ADD_FAILURE() << "copying the plug-in: " << failure.message();
            return static_cast<TestHost*>(nullptr);
        }
        // Set only around the load, so that the variable is gone again before other code in this
        // process runs.
        setenv("ZRV_50_SEMANTICS", "", 1);
        auto* loaded = new TestHost;
        std::string error;
        bool ok = loaded->Load(&error, copy.c_str());
        unsetenv("ZRV_50_SEMANTICS");
        std::filesystem::remove(copy, failure);  // the loaded image stays mapped
        if (!ok) {
            ADD_FAILURE() << "loading the legacy plug-in: " << error;
            delete loaded;
            return static_cast<TestHost*>(nullptr);
        }
        return loaded;
    }();
    return host;
}

// The host and the OpenGL state outlive a single test, so everything an earlier test may have
// changed is put back here, including the lights and the viewport.
void PluginTest::SetUp() {
    GLTest::SetUp();
    host_ = SuiteHost();
    ASSERT_NE(host_, nullptr);
    host_->initialize();
    host_->state.SetChangeFlags(0);
    host_->state.SetShader(ZRV::CRef());
    host_->state.SetTime(0.0);
    host_->state.SetLights({});
    for (int n = 0; n < 8; ++n) glDisable(GL_LIGHT0 + n);
    glViewport(0, 0, kWidth, kHeight);
}

// TermProgramNode removes the slot from nodes_, which is what ends this loop.
void PluginTest::TearDown() {
    while (!nodes_.empty()) TermProgramNode(nodes_.back());
    glUseProgram(0);
}

// The slot is allocated on its own so that its address stays fixed while nodes_ grows; the node
// keeps its instance through it.
void** PluginTest::NewProgramNode() {
    void** slot = new void*(nullptr);
    host_->programInit(&host_->state, nullptr, slot);
    nodes_.push_back(slot);
    return slot;
}

// The node must be terminated before its slot is deleted, because the plug-in receives the slot's
// address.
void PluginTest::TermProgramNode(void** slot) {
    host_->programTerm(&host_->state, nullptr, slot);
    std::erase(nodes_, slot);
    delete slot;
}

AttributeBlock PluginTest::ProgramBlock(int32_t enable, int32_t debug, int32_t profile,
                                        const char* source) {
    AttributeBlock block = host_->MakeBlock("CgProgram");
    block.SetInt("Enable_Cg_Program", enable);
    block.SetInt("Debug", debug);
    block.SetInt("Profile", profile);
    block.SetText("Cg_Program", source);
    return block;
}

// The change flags apply to this one execution and are cleared afterwards, so they do not leak
// into the next node.
void PluginTest::RunProgram(void** slot, AttributeBlock& block, uint8_t changeFlags) {
    host_->state.SetChangeFlags(changeFlags);
    EXPECT_TRUE(host_->Execute(host_->programExecute, block, slot));
    host_->state.SetChangeFlags(0);
}

// Runs the node once and takes the program from its instance; callers check the result for null.
CGprogram PluginTest::CompileCurrent(void** slot, const char* source, int32_t profile) {
    AttributeBlock block = ProgramBlock(2, 0, profile, source);
    RunProgram(slot, block);
    return static_cast<CGprogram>(Instance(slot)->program);
}

std::vector<float> PluginTest::GLUniform(CGprogram program, const char* name, int count) {
    GLuint id = cgGLGetProgramID(program);
    GLint location = id ? glGetUniformLocation(id, name) : -1;
    if (location < 0) {
        ADD_FAILURE() << "the GL program has no uniform " << name;
        return std::vector<float>(static_cast<size_t>(count), NAN);
    }
    // OpenGL writes as many floats as the uniform has, up to sixteen for a float4x4, whatever
    // count asks for. NaN equals nothing, so components that were not written cannot match an
    // expected value.
    std::vector<float> values(16, NAN);
    glGetUniformfv(id, location, values.data());
    values.resize(static_cast<size_t>(count));
    return values;
}

void PluginTest::Preset(CGprogram program, const char* name, std::vector<float> values) {
    CGparameter parameter = cgGetNamedParameter(program, name);
    ASSERT_NE(parameter, nullptr) << name;
    // Padding to sixteen covers the matrix case, which reads that many floats in row order; the
    // vector case reads four and the scalar case one.
    values.resize(16, 0.0f);
    switch (cgGetParameterClass(parameter)) {
        case CG_PARAMETERCLASS_MATRIX:
            cgGLSetMatrixParameterfr(parameter, values.data());
            break;
        case CG_PARAMETERCLASS_SCALAR:
            cgGLSetParameter1f(parameter, values[0]);
            break;
        default:
            cgGLSetParameter4fv(parameter, values.data());
            break;
    }
}

}  // namespace cgnodes::test
