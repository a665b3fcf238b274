// Compile cost: cgCreateProgram (preprocessor, parser, type check, reflection and GLSL
// generation) for a small and a 300-line vertex program, against the driver's compile
// and link of the GLSL we generated for each, in the same run. Mesa's shader cache is
// turned off before the GL context is made, so every driver compile is a real one.
// With CGNODES_BENCH_ITERATIONS set, each benchmark runs exactly that many iterations
// once, so that an instruction count under callgrind (collecting only inside CreateLoop
// or DriverLoop) divides evenly.
#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixed_iterations.h"
#include "headless_gl.h"
#include "runtime/runtime.h"

namespace {

// Compares the cost of cgCreateProgram with the driver's build of the GLSL that came out of it,
// for the same two vertex programs. TheFixture makes the GL context, the Cg context, both sources
// and both GLSL texts on first use, and each benchmark gives up if its ok flag is false. The
// benchmark argument indexes the fixture's arrays: CreateLoop gets the Cg text and DriverLoop the
// GLSL at that index, and Counters then adds the line counts. main registers the benchmarks by
// hand so that ApplyFixedIterations can adjust each one.
const char* const kSmallSource =
    "uniform float4x4 wvp : WORLDVIEWPROJECTION;\n"
    "uniform float4 tint;\n"
    "void main(float4 position : POSITION, float3 normal : NORMAL,\n"
    "          out float4 oPosition : POSITION, out float4 oColor : COLOR0)\n"
    "{\n"
    "    oPosition = mul(wvp, position);\n"
    "    oColor = tint * saturate(dot(normal, float3(0.0, 0.0, 1.0)));\n"
    "}\n";

// One helper of the large program: structs, a loop, branches and intrinsics.
std::string Helper(int k) {
    // The number goes into the function name and the weight of toEye, so the helpers differ in
    // their bodies too.
    std::string n = std::to_string(k);
    return "float4 Shade" + n +
           "(Surface s, float3 toEye, float scale)\n{\n"
           "    float3 h = normalize(s.normal + toEye * " +
           n +
           ".0);\n"
           "    float4 acc = float4(0.0, 0.0, 0.0, 0.0);\n"
           "    for (int i = 0; i < 2; ++i) {\n"
           "        float d = saturate(dot(s.normal, lights[i].position - s.position));\n"
           "        acc.xyz = acc.xyz + lights[i].color * d * scale;\n"
           "    }\n"
           "    if (acc.x > 0.5) acc.w = pow(max(h.z, 0.0), 8.0);\n"
           "    else acc.w = lerp(h.x, h.y, 0.25);\n"
           "    return acc;\n"
           "}\n\n";
}

std::string LargeSource() {
    std::string source =
        "// A generated vertex program of about 300 lines.\n"
        "struct Light { float3 position; float3 color; };\n"
        "struct Surface { float3 position; float3 normal; };\n"
        "uniform Light lights[2];\n"
        "uniform float4x4 wvp : WORLDVIEWPROJECTION;\n"
        "uniform float4x4 world : WORLD;\n"
        "uniform float3 eye : CAMERAPOSITION;\n\n";
    // Each helper is 13 lines with its blank line, so 20 give 260; the declarations, main and its
    // 20 calls bring the text to 299.
    constexpr int kHelpers = 20;
    for (int k = 0; k < kHelpers; ++k) source += Helper(k);
    source +=
        "void main(float4 position : POSITION, float3 normal : NORMAL,\n"
        "          out float4 oPosition : POSITION, out float4 oColor : COLOR0)\n{\n"
        "    Surface s;\n"
        "    s.position = mul(world, position).xyz;\n"
        "    s.normal = normalize(mul((float3x3)world, normal));\n"
        "    float3 toEye = normalize(eye - s.position);\n"
        "    float4 sum = float4(0.0, 0.0, 0.0, 0.0);\n";
    // All helpers are called and feed oColor through sum, so none of them is dead code for our
    // compiler or for the driver.
    for (int k = 0; k < kHelpers; ++k)
        source += "    sum = sum + Shade" + std::to_string(k) + "(s, toEye, 0.1);\n";
    return source + "    oPosition = mul(wvp, position);\n    oColor = sum;\n}\n";
}

// Counts newline characters, adding 0 or 1 for each character. A last line without a newline is
// not counted: "a\nb" gives 1 and an empty text 0.
int Lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// `sources` and `glsl` run in parallel: index 0 is the small program and 1 the large one, matching
// the benchmark argument. `ok` is true only if the context was made and both programs compiled.
struct Fixture {
    cgnodes::HeadlessGL gl;
    CGcontext context = nullptr;
    std::string sources[2];
    std::string glsl[2];
    bool ok = false;

    Fixture() {
        // Has to come before gl.Create, because Mesa takes the setting from the environment when
        // the context is set up.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        std::string error;
        if (!gl.Create(16, 16, &error)) {
            std::fprintf(stderr, "bench_compile: headless OpenGL: %s\n", error.c_str());
            return;
        }
        context = cgCreateContext();
        sources[0] = kSmallSource;
        sources[1] = LargeSource();
        // Raised before the loop so that either program can lower it. A failure goes on to the
        // next program instead of returning, so both listings get printed.
        ok = true;
        for (int i = 0; i < 2; ++i) {
            CGprogram program = cgCreateProgram(context, CG_SOURCE, sources[i].c_str(),
                                                CG_PROFILE_ARBVP1, "main", nullptr);
            cgrt::Program* record = cgrt::FindProgram(program);
            if (!record) {
                std::fprintf(stderr, "bench_compile: %s\n", cgGetLastListing(context));
                ok = false;
                continue;
            }
            // Copied into the fixture's own string before the program is destroyed, as `record`
            // belongs to that program.
            glsl[i] = record->glsl;
            cgDestroyProgram(program);
        }
    }
};

// The first call does the whole set-up, including one compile of each program. Benchmarks call it
// ahead of their loops, so that work is not timed.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Called after the loops, so that counting lines is not part of the measured time.
void Counters(benchmark::State& state, int which) {
    state.counters["cg_lines"] = Lines(TheFixture().sources[which]);
    state.counters["glsl_lines"] = Lines(TheFixture().glsl[which]);
}

// Kept out of line: callgrind collects from it by name.
[[gnu::noinline]] void CreateLoop(benchmark::State& state, CGcontext context, const char* source) {
    for (auto _ : state) {
        CGprogram program =
            cgCreateProgram(context, CG_SOURCE, source, CG_PROFILE_ARBVP1, "main", nullptr);
        benchmark::DoNotOptimize(program);
        // Destroying inside the loop keeps programs from piling up in the context over many
        // iterations; the reported time therefore covers creation and destruction.
        cgDestroyProgram(program);
    }
}

void BM_CgCreateProgram(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no fixture");
    CreateLoop(state, f.context, f.sources[state.range(0)].c_str());
    Counters(state, static_cast<int>(state.range(0)));
}

// `text` must be null-terminated: its address is passed as an array of one string, with no length.
[[gnu::noinline]] void DriverLoop(benchmark::State& state, const char* text) {
    for (auto _ : state) {
        GLuint program = glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &text);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            state.SkipWithError("the driver refused the generated GLSL");
            // The break skips the deletion at the end of the loop body, so a refused program is
            // deleted here.
            glDeleteProgram(program);
            break;
        }
        glDeleteProgram(program);
    }
}

void BM_DriverCompile(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no fixture");
    DriverLoop(state, f.glsl[state.range(0)].c_str());
    Counters(state, static_cast<int>(state.range(0)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv; whatever is left is an error,
    // and the run stops before the fixture is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (auto* bench : {benchmark::RegisterBenchmark("BM_CgCreateProgram", BM_CgCreateProgram),
                        benchmark::RegisterBenchmark("BM_DriverCompile", BM_DriverCompile)}) {
        // Argument 0 is the small program and 1 the large one, shown in the results as large:0 and
        // large:1.
        bench->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);
        cgnodes::bench::ApplyFixedIterations(bench);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
