// The upload through the real runtime, compiled program and GL context: each uniform
// class by its setter (one float; always four floats of which the uniform keeps what
// fits; a matrix column-major unless legacy mode has it in the row-major set; nothing
// for structures and arrays), and the whole path from semantic to uniform value.
#include "semantics/semantic_upload.h"

#include <Cg/cgGL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cgstate/cg_global_state.h"
#include "cgstate/row_major_set.h"
#include "gl_test.h"
#include "matrix_values.h"
#include "semantics/semantic_resolver.h"
#include "semantics/semantic_update.h"

namespace cgnodes {
namespace {

using Values = std::vector<float>;

const char* const kUploadSource =
    "struct Pair { float4 a; float4 b; };\n"
    "uniform float s;\n"
    "uniform float3 v3;\n"
    "uniform float4 v4;\n"
    "uniform float4x4 m;\n"
    "uniform Pair pair;\n"
    "uniform float4 list[2];\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = mul(m, position) + s + v3.xyzz + v4 + pair.a + pair.b + list[0] + list[1];\n"
    "}\n";

const char* const kSemanticSource =
    "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
    "uniform float4 ambient : Sas.AmbientLight[0].Color;\n"
    "uniform float3 lamp : Sas.PointLight[1].Position;\n"
    "uniform float frame : Sas.Time.FrameNumber;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = mul(mvp, position) + ambient + lamp.xyzz + frame;\n"
    "}\n";

class UploadTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        cgSetErrorCallback(nullptr);
        context_ = cgCreateContext();
    }
    void TearDown() override {
        cgDestroyContext(context_);
        cgSetErrorCallback(Cg_CheckError);
    }

    CGprogram Compile(const char* source) {
        CGprogram program =
            cgCreateProgram(context_, CG_SOURCE, source, CG_PROFILE_ARBVP1, "main", nullptr);
        EXPECT_NE(program, nullptr) << cgGetLastListing(context_);
        if (program) cgGLLoadProgram(program);
        return program;
    }

    static Values Read(CGparameter parameter, int count) {
        Values values(static_cast<size_t>(count), -1.0f);
        values.resize(static_cast<size_t>(cgGetParameterValuefr(parameter, count, values.data())));
        return values;
    }

    CGcontext context_ = nullptr;
};

Values Numbered() {
    Values values(16);
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
    return values;
}

// Runs in both modes (see RowMajorSet.BothModesInFreshProcesses, which starts this
// program again with the switch set and unset).
TEST_F(UploadTest, InModeEachClassTakesItsSetter) {
    const bool legacy = LegacySemantics();
    CGprogram program = Compile(kUploadSource);
    ASSERT_NE(program, nullptr);
    const Values value = Numbered();
    auto upload = [&](const char* name) {
        CGparameter parameter = cgGetNamedParameter(program, name);
        EXPECT_NE(parameter, nullptr) << name;
        UploadSemanticParameter(nullptr, parameter, value.data());
        return parameter;
    };
    EXPECT_EQ(Read(upload("s"), 1), (Values{1}));
    EXPECT_EQ(Read(upload("v3"), 4), (Values{1, 2, 3}));
    EXPECT_EQ(Read(upload("v4"), 4), (Values{1, 2, 3, 4}));
    // Column-major hands the shader the transpose of the stored matrix.
    EXPECT_EQ(Read(upload("m"), 16), test::Transposed(value));
    // In legacy mode a parameter in the row-major set gets the matrix as stored; outside
    // legacy mode the insert is ignored.
    CGparameter m = cgGetNamedParameter(program, "m");
    RowMajorInsert(m);
    UploadSemanticParameter(nullptr, m, value.data());
    EXPECT_EQ(Read(m, 16), legacy ? value : test::Transposed(value));
    RowMajorRemove(m);
    UploadSemanticParameter(nullptr, m, value.data());
    EXPECT_EQ(Read(m, 16), test::Transposed(value));
    // Structures and arrays bound whole receive nothing, and no setter is called.
    upload("pair");
    upload("list");
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// The update runs the node's own upload in its loop, reading the legacy switch once:
// each binding still goes by its class, and a matrix in the row-major set goes up as
// stored in legacy mode only. Runs in both modes, like the test above.
TEST_F(UploadTest, InModeTheUpdateUploadsEachBindingByItsClass) {
    const bool legacy = LegacySemantics();
    CGprogram program = Compile(kUploadSource);
    ASSERT_NE(program, nullptr);
    const Values value = Numbered();
    CGparameter s = cgGetNamedParameter(program, "s");
    CGparameter v4 = cgGetNamedParameter(program, "v4");
    CGparameter m = cgGetNamedParameter(program, "m");
    CGparameter other = cgGetNamedParameter(program, "v3");
    SemanticBindings bindings{};
    for (CGparameter parameter : {m, s, v4, other, m})
        ASSERT_TRUE(AddBinding(&bindings, value.data(), parameter, UsedFlag_World));
    auto block = std::make_unique<SemanticBlock>();
    HostDrawContext draw{};
    RowMajorInsert(m);
    UpdateSemantics(block.get(), &bindings, &draw, nullptr, UploadSemanticParameter);
    RowMajorRemove(m);
    EXPECT_EQ(Read(s, 1), (Values{1}));
    EXPECT_EQ(Read(v4, 4), (Values{1, 2, 3, 4}));
    EXPECT_EQ(Read(other, 4), (Values{1, 2, 3}));
    EXPECT_EQ(Read(m, 16), legacy ? value : test::Transposed(value));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    ResetBindings(&bindings);
}

TEST_F(UploadTest, SemanticsReachTheUniformsAsTheBlockHoldsThem) {
    CGprogram program = Compile(kSemanticSource);
    ASSERT_NE(program, nullptr);
    SemanticBlock* block = Cg_GetSemantics();
    SemanticBindings bindings{};
    for (CGparameter p = cgGetFirstParameter(program, CG_PROGRAM); p; p = cgGetNextParameter(p)) {
        ResolveSemantic(block, &bindings, cgGetParameterSemantic(p), p);
    }
    ASSERT_EQ(bindings.list.count, 4);
    const float projection[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    std::memcpy(block->projection, projection, sizeof projection);
    HostSceneInfo scene{};
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::memcpy(reinterpret_cast<char*>(&scene) + offsetof(HostSceneInfo, cameraMatrix), camera,
                64);
    const double time = 2.5;
    std::memcpy(reinterpret_cast<char*>(&scene) + offsetof(HostSceneInfo, time), &time, 8);
    HostDrawContext draw{};
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    std::memcpy(reinterpret_cast<char*>(&draw) + offsetof(HostDrawContext, worldMatrix), world, 64);
    const HostSceneInfo* scenePointer = &scene;
    std::memcpy(reinterpret_cast<char*>(&draw) + offsetof(HostDrawContext, scene), &scenePointer,
                8);
    block->pointLights[1].Position[0] = 7.0f;
    UpdateSemantics(block, &bindings, &draw, nullptr, UploadSemanticParameter);
    Values mvp(block->worldViewProjection, block->worldViewProjection + 16);
    EXPECT_EQ(Read(cgGetNamedParameter(program, "mvp"), 16), test::Transposed(mvp));
    EXPECT_EQ(Read(cgGetNamedParameter(program, "ambient"), 4), (Values{0.3f, 0.3f, 0.3f, 1.0f}));
    EXPECT_EQ(Read(cgGetNamedParameter(program, "lamp"), 4)[0], 7.0f);
    EXPECT_EQ(Read(cgGetNamedParameter(program, "frame"), 1), (Values{75.0f}));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    ResetBindings(&bindings);
}

}  // namespace
}  // namespace cgnodes
