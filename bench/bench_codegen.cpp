// The compile a host waits for when a program node's text changes: our front end plus
// GLSL generation against the driver's own compile and link of the GLSL it produced,
// for a small program and a 300-line one. Mesa's shader cache is switched off so the
// driver compiles every time, as it does for a text it has not seen.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/ast_frontend.h"
#include "compiler/compiler.h"
#include "headless_gl.h"

namespace {

// Times three steps on the same two sources, picked by benchmark argument 0 or 1: front end plus
// generation, the front end alone, and the driver's build of the generated GLSL. SourceFor and
// OptionsFor turn that argument into a text and a matching stage, so the small program is compiled
// as a vertex program and the large one as a fragment program. The driver benchmark generates its
// GLSL before its timed loop and creates the GL context on first use, which is why main sets the
// Mesa variable before any benchmark runs.
const char kSmall[] =
    "struct VOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };\n"
    "VOut main(float4 pos : POSITION, float4 color : COLOR0, float2 uv : TEXCOORD0,\n"
    "          uniform float4x4 mvp)\n"
    "{\n    VOut o;\n    o.pos = mul(mvp, pos);\n    o.color = color;\n    o.uv = uv;\n"
    "    return o;\n}\n";

// About 300 lines in the engine-material style: lights in a loop, helper functions,
// struct uniforms, texture lookups.
std::string LargeProgram() {
    std::string text =
        "struct Light { float3 position; float3 color; float range; float spot; };\n"
        "struct Material { float4 diffuse; float4 specular; float shininess; };\n"
        "uniform Light lights[4];\nuniform Material material;\nuniform float3 eye;\n"
        "uniform sampler2D albedo : TEXUNIT0;\nuniform sampler2D normals : TEXUNIT1;\n";
    // Each helper takes 9 lines, so 32 of them give 288 of the text's 312. The index goes into the
    // name and into the constant added to L.range, so no two helpers have the same body.
    for (int i = 0; i < 32; ++i) {
        std::string n = std::to_string(i);
        text += "float3 shade" + n +
                "(float3 P, float3 N, float3 V, Light L)\n{\n"
                "    float3 toLight = L.position - P;\n"
                "    float d = length(toLight);\n"
                "    float3 l = toLight / d;\n"
                "    float att = saturate(1 - d / (L.range + " +
                n +
                ".0));\n"
                "    float3 h = normalize(l + V);\n"
                "    return L.color * att * (max(dot(N, l), 0) + pow(saturate(dot(N, h)), "
                "material.shininess));\n}\n";
    }
    text +=
        "float4 main(float2 uv : TEXCOORD0, float3 P : TEXCOORD1, float3 N0 : TEXCOORD2) : COLOR\n"
        "{\n    float3 N = normalize(N0 + tex2D(normals, uv).xyz * 2 - 1);\n"
        "    float3 V = normalize(eye - P);\n    float3 sum = 0;\n"
        "    for (int i = 0; i < 4; i++) {\n";
    // Calls helpers 0, 4, up to 28, eight in each pass of the light loop. The other 24 are defined
    // but not reachable from main, so the front end still has to read them.
    for (int i = 0; i < 32; i += 4) {
        text += "        sum += shade" + std::to_string(i) + "(P, N, V, lights[i]);\n";
    }
    text += "    }\n    return tex2D(albedo, uv) * material.diffuse * float4(sum, 1);\n}\n";
    return text;
}

// Both texts are built on the first call, whichever is asked for, and live until exit, so callers
// may keep the reference. Benchmarks call this before their timed loops.
const std::string& SourceFor(int which) {
    static const std::string small = kSmall;
    static const std::string large = LargeProgram();
    return which == 0 ? small : large;
}

// The stage has to fit the entry's output: the small program writes POSITION, the large one
// returns COLOR.
cgc::CompileOptions OptionsFor(int which) {
    cgc::CompileOptions options;
    options.stage = which == 0 ? cgc::Stage::Vertex : cgc::Stage::Fragment;
    return options;
}

void BM_FrontEndAndGeneration(benchmark::State& state) {
    const std::string& source = SourceFor(static_cast<int>(state.range(0)));
    cgc::CompileOptions options = OptionsFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cgc::CompileResult result = cgc::Compile(source, options);
        benchmark::DoNotOptimize(result.glsl.data());
        if (!result.ok) state.SkipWithError(cgc::RenderListing(result.diagnostics).c_str());
    }
}
BENCHMARK(BM_FrontEndAndGeneration)->Arg(0)->Arg(1)->ArgNames({"large"});

// The front end alone, so that generation's share is the difference to the above.
void BM_FrontEndOnly(benchmark::State& state) {
    // Uses the same text and options as the benchmark above; otherwise subtracting one time from
    // the other would mean nothing.
    const std::string& source = SourceFor(static_cast<int>(state.range(0)));
    cgc::CompileOptions options = OptionsFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
        benchmark::DoNotOptimize(result.parameters.data());
    }
}
BENCHMARK(BM_FrontEndOnly)->Arg(0)->Arg(1)->ArgNames({"large"});

void BM_DriverCompileOfGeneratedGlsl(benchmark::State& state) {
    static cgnodes::HeadlessGL gl;
    static bool created = false;
    std::string error;
    // Google Benchmark may enter this function several times for each argument, so the context is
    // static and made once. If Create fails, `created` stays false and the next entry tries again.
    if (!created && !gl.Create(16, 16, &error)) {
        state.SkipWithError(("headless OpenGL: " + error).c_str());
        return;
    }
    created = true;
    int which = static_cast<int>(state.range(0));
    // Our own compile stays outside the loop, so the time below is the driver's alone.
    cgc::CompileResult result = cgc::Compile(SourceFor(which), OptionsFor(which));
    if (!result.ok) {
        state.SkipWithError("the program does not compile");
        return;
    }
    // Must agree with the stage chosen in OptionsFor, or the driver gets GLSL written for the
    // other stage.
    GLenum type = which == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
    // Points into `result`, which therefore has to outlive the loop.
    const char* text = result.glsl.c_str();
    for (auto _ : state) {
        GLuint program = glCreateShaderProgramv(type, 1, &text);
        GLint linked = 0;
        // Reading the link status makes the driver finish the build, so work it might put off is
        // still timed.
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glDeleteProgram(program);
        if (linked != GL_TRUE) state.SkipWithError("the driver refused the GLSL");
    }
}
BENCHMARK(BM_DriverCompileOfGeneratedGlsl)->Arg(0)->Arg(1)->ArgNames({"large"});

}  // namespace

int main(int argc, char** argv) {
    // The final 1 replaces a value already in the environment.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
