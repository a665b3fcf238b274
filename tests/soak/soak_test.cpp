// A long run of the plug-in as the host drives it: frames of two program nodes and
// their parameter nodes over Init/Execute/Term cycles, with edits of the source,
// failed compiles, rebuild requests, host parameters deleted and re-made, host lights
// coming and going, and Cg_Initialize from a sibling module. After a warm-up the
// process's resident memory must stay within a fixed bound, every frame must leave no
// GL error, and each cycle's Term must give back every runtime handle and GL object.
// CGNODES_SOAK_FRAMES sets the number of frames (100,000 by default).
#include <Cg/cg.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <zrv/scene_model.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_test.h"
#include "runtime/runtime.h"
#include "sanitizer.h"
#include "stdout_capture.h"
#include "test_host.h"

namespace cgnodes::test {
namespace {

// Growth of resident memory allowed between the end of the warm-up and the last frame.
// Pages of the driver's shader cache and of the allocator's arenas settle during the
// warm-up; a leak of one binding list, link array or program per compile would pass
// this bound within a few thousand frames.
constexpr long kResidentGrowthBound = 8L << 20;
constexpr int kFramesPerCycle = 10000;
const char* const kVertexSources[] = {
    "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
    "uniform float4 eye : Sas.Camera.Position;\n"
    "uniform float3 pl[2] : Sas.PointLight.Position;\n"
    "uniform float t : TIME;\n"
    "uniform float4 koviewportsize, kolightdiffuse_0, kolightposition_0;\n"
    "uniform float Surface_gloss;\n"
    "uniform float scale;\n"
    "uniform float4x4 m;\n"
    "void main(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)\n"
    "{ o = mul(mvp, p) * scale + mul(m, p) + eye * t + koviewportsize;\n"
    "  c = kolightdiffuse_0 + kolightposition_0 + Surface_gloss + float4(pl[0] + pl[1], 1); }\n",
    // The same program with one more term: an edit that recompiles.
    "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
    "uniform float4 eye : Sas.Camera.Position;\n"
    "uniform float t : TIME;\n"
    "uniform float4 koviewportsize, kolightdiffuse_0;\n"
    "uniform float Surface_gloss;\n"
    "uniform float scale;\n"
    "uniform float4x4 m;\n"
    "void main(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)\n"
    "{ o = mul(mvp, p) * scale + mul(m, p) + eye * t + koviewportsize;\n"
    "  c = kolightdiffuse_0 * 0.5 + Surface_gloss; }\n",
};
const char* const kFailingSource = "void main(float4 p : POSITION) { undeclared = p; ";
const char* const kFragmentSource =
    "uniform float4 tint;\n"
    "uniform float4 lc : Sas.PointLight[0].Color;\n"
    "float4 main(float4 c : COLOR0) : COLOR { return c * tint + lc; }\n";

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident * 4096;
}

// GL programs and shaders alive in the current GL context. Names come from one counter
// in the driver, so probing every name below a fresh one finds them all.
int LiveGLObjects() {
    GLuint probe = glCreateProgram();
    int live = 0;
    for (GLuint name = 1; name < probe; ++name) {
        if (glIsProgram(name) || glIsShader(name)) ++live;
    }
    glDeleteProgram(probe);
    return live;
}

struct Census {
    cgrt::LiveCounts handles;
    int glObjects;
};

Census TakeCensus() {
    return Census{cgrt::CountLive(), LiveGLObjects()};
}

int FramesToRun() {
    const char* text = std::getenv("CGNODES_SOAK_FRAMES");
    int frames = text ? std::atoi(text) : 100000;
    return frames > 0 ? frames : 100000;
}

class SoakTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        std::string error;
        ASSERT_TRUE(host_.Load(&error)) << error;
        zrvhost::Reset();
        shader_ = zrvhost::CreateShader(L"CgShader");
        surface_ = zrvhost::AddProperty(shader_, L"Surface");
        host_.state.SetShader(shader_);
        glEnable(GL_LIGHT0);
        glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 30.0f);
        glEnable(GL_LIGHT1);
    }
    void TearDown() override { zrvhost::Reset(); }

    // One object's chain: the vertex program node and its parameter nodes, then the
    // fragment program node and a light tracker.
    bool Frame(int frame) {
        const char* vertex = kVertexSources[(frame / 500) % 2];
        if (frame % 2000 == 1999) vertex = kFailingSource;
        uint8_t flags = frame % 300 == 0 ? 8 : 0;
        AttributeBlock program = host_.MakeBlock("CgProgram");
        program.SetInt("Enable_Cg_Program", 2);
        program.SetInt("Profile", 0);
        program.SetText("Cg_Program", vertex);
        host_.state.SetChangeFlags(flags);
        host_.state.SetTime(frame / 30.0);
        bool ok = host_.Execute(host_.programExecute, program, &slots_[0]);
        scalar_.SetFloat("Scalar", static_cast<float>(frame % 7));
        ok &= host_.Execute(host_.scalarExecute, scalar_);
        ok &= host_.Execute(host_.matrixExecute, matrix_);

        AttributeBlock fragment = host_.MakeBlock("CgProgram");
        fragment.SetInt("Enable_Cg_Program", 2);
        fragment.SetInt("Profile", 1);
        fragment.SetText("Cg_Program", kFragmentSource);
        ok &= host_.Execute(host_.programExecute, fragment, &slots_[1]);
        ok &= host_.Execute(host_.vectorExecute, vector_);
        ok &= host_.Execute(host_.lightTrackerExecute, tracker_);
        return ok;
    }

    // Frames first..last-1 of one Init/Term cycle, with standard output (compile
    // diagnostics, the runtime's error lines) held aside; test failures are reported
    // after it is restored. An empty result is a clean cycle.
    std::string RunCycle(int first, int last, int warmUp, long* residentAfterWarmUp) {
        StdoutCapture quiet;
        bool ok = true;
        for (void*& slot : slots_) ok &= host_.programInit(&host_.state, nullptr, &slot);
        for (int frame = first; frame < last; ++frame) {
            Edit(frame);
            if (!Frame(frame))
                return "an entry point returned false at frame " + std::to_string(frame);
            GLenum error = glGetError();
            if (error != GL_NO_ERROR) {
                return "GL error " + std::to_string(error) + " at frame " + std::to_string(frame);
            }
            if (frame == warmUp) *residentAfterWarmUp = ResidentBytes();
        }
        // The run must have done what it claims: programs current, edits recompiled.
        if (host_.Global()->program == nullptr) return "no program is current";
        if (last - first > 1000 && TestHost::Instance(slots_[0])->recompileCount == 0) {
            return "the source edits never recompiled";
        }
        // And the census must see what the nodes hold, or its flat figures prove nothing.
        Census holding = TakeCensus();
        if (holding.handles.programs < 2 || holding.glObjects < 2) {
            return "the census does not see the two loaded programs";
        }
        for (void*& slot : slots_) ok &= host_.programTerm(&host_.state, nullptr, &slot);
        return ok ? "" : "Init or Term returned false";
    }

    // What the host and sibling modules change between frames.
    void Edit(int frame) {
        if (frame % 1000 == 0) zrvhost::Delete(gloss_);
        if (frame % 1000 == 1) {
            gloss_ = zrvhost::AddParameter(surface_, L"gloss", ZRV::CValue::siFloat, 0.5);
        }
        if (frame % 5000 == 2500) host_.initialize();
        if (frame % 700 == 0) {
            std::vector<HostLight> lights;
            const float color[3] = {1, 1, 1}, position[3] = {1, 2, 3}, direction[3] = {0, 0, -1};
            for (int i = 0; i < (frame / 700) % 12; ++i) {
                lights.push_back(MakeHostLight(i % 4, color, position, direction, 0.5f));
            }
            host_.state.SetLights(lights);
        }
    }

    void MakeParameterNodes() {
        scalar_ = host_.MakeBlock("CgScalar");
        scalar_.SetText("Variable", "scale");
        matrix_ = host_.MakeBlock("CgMatrix");
        matrix_.SetText("Variable", "m");
        matrix_.SetInt("Matrix", 4);
        matrix_.SetInt("CGType", 15);
        matrix_.SetInt("Inverse", 1);
        vector_ = host_.MakeBlock("CgVector");
        vector_.SetText("Variable", "tint");
        vector_.SetFloat("Vector_X", 0.5f);
        tracker_ = host_.MakeBlock("CgLightTracker");
        tracker_.SetInt("Diffuse", 1);
        tracker_.SetText("Variable_Diffuse", "lc");
    }

    TestHost host_;
    ZRV::CRef shader_, surface_, gloss_;
    void* slots_[2] = {};
    AttributeBlock scalar_, matrix_, vector_, tracker_;
};

TEST_F(SoakTest, MemoryHandlesAndGLObjectsStayFlat) {
    const int frames = FramesToRun();
    const int warmUp = frames / 10 < 2000 ? frames / 10 : 2000;
    MakeParameterNodes();
    Census before = TakeCensus();
    long residentAfterWarmUp = 0;
    for (int first = 0; first < frames; first += kFramesPerCycle) {
        int last = first + kFramesPerCycle < frames ? first + kFramesPerCycle : frames;
        ASSERT_EQ(RunCycle(first, last, warmUp, &residentAfterWarmUp), "");
        Census after = TakeCensus();
        EXPECT_EQ(after.handles.contexts, before.handles.contexts) << "after frame " << last;
        EXPECT_EQ(after.handles.programs, before.handles.programs) << "after frame " << last;
        EXPECT_EQ(after.handles.parameters, before.handles.parameters) << "after frame " << last;
        EXPECT_EQ(after.glObjects, before.glObjects) << "after frame " << last;
    }
    long growth = ResidentBytes() - residentAfterWarmUp;
    std::fprintf(stderr,
                 "soak: %d frames, resident memory after warm-up %ld KiB, growth %ld KiB; "
                 "between cycles %zu contexts, %zu programs, %d GL objects live\n",
                 frames, residentAfterWarmUp >> 10, growth >> 10, before.handles.contexts,
                 before.handles.programs, before.glObjects);
    // Under AddressSanitizer freed blocks wait in its quarantine (up to 256 MB) before
    // reuse, so resident memory grows by design; LeakSanitizer checks leaks there.
    if (!kSanitized) {
        EXPECT_LT(growth, kResidentGrowthBound);
    }
}

// A host that hands the node a new program text on every frame (an editor sending each
// keystroke) makes it compile on every frame. Each compile replaces the node's context,
// so what is alive stays one context, one program and its GL object, and memory stays
// flat once warm.
TEST_F(SoakTest, ANewProgramTextEveryFrameKeepsOneProgramAlive) {
    constexpr int kFrames = 3000, kWarmUp = 500;
    Census before = TakeCensus();
    long residentAfterWarmUp = 0;
    std::string failure;
    {
        StdoutCapture quiet;
        void* slot = nullptr;
        bool ok = host_.programInit(&host_.state, nullptr, &slot);
        for (int frame = 0; frame < kFrames && failure.empty(); ++frame) {
            std::string source =
                std::string(kVertexSources[0]) + "// edit " + std::to_string(frame) + "\n";
            AttributeBlock program = host_.MakeBlock("CgProgram");
            program.SetInt("Enable_Cg_Program", 2);
            program.SetText("Cg_Program", source.c_str());
            host_.state.SetChangeFlags(1);
            ok &= host_.Execute(host_.programExecute, program, &slot);
            if (glGetError() != GL_NO_ERROR)
                failure = "a GL error at frame " + std::to_string(frame);
            if (frame == kWarmUp) residentAfterWarmUp = ResidentBytes();
            if (frame % 500 != 499) continue;
            Census now = TakeCensus();
            if (now.handles.contexts != before.handles.contexts + 1 ||
                now.handles.programs != before.handles.programs + 1 ||
                now.glObjects != before.glObjects + 1)
                failure = "more than one program alive at frame " + std::to_string(frame);
        }
        if (failure.empty() && TestHost::Instance(slot)->recompileCount != kFrames - 1)
            failure = "not every frame recompiled";
        ok &= host_.programTerm(&host_.state, nullptr, &slot);
        if (failure.empty() && !ok) failure = "an entry point returned false";
    }
    EXPECT_EQ(failure, "");
    Census after = TakeCensus();
    EXPECT_EQ(after.handles.contexts, before.handles.contexts);
    EXPECT_EQ(after.handles.programs, before.handles.programs);
    EXPECT_EQ(after.glObjects, before.glObjects);
    if (!kSanitized) {
        EXPECT_LT(ResidentBytes() - residentAfterWarmUp, kResidentGrowthBound);
    }
}

}  // namespace
}  // namespace cgnodes::test
