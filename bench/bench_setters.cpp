// The runtime's per-frame costs: cgGLSetParameter4fv against a raw glProgramUniform4fv
// on the same uniform of the same GL program, and cgGetNamedParameter hits and misses
// on a program with 50 uniforms, one name asked again and again and 64 names in turn
// (the plug-in makes 67 look-ups per object per frame, most of them misses).
#include <Cg/cgGL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "headless_gl.h"
#include "runtime/runtime.h"

namespace {

// Compares setting a uniform through the Cg runtime with setting it straight through GL, and times
// parameter look-ups by name. The fixture writes a fragment program's GLSL and its reflection data
// by hand, so the Cg front end takes no part, then loads it into GL once. The benchmarks share
// that one program and skip themselves if it did not load.
constexpr int kUniforms = 50;

struct Fixture {
    cgnodes::HeadlessGL gl;
    CGcontext context = nullptr;
    CGprogram program = nullptr;
    bool ok = false;

    Fixture() {
        std::string error;
        if (!gl.Create(16, 16, &error)) {
            std::fprintf(stderr, "bench_setters: headless OpenGL: %s\n", error.c_str());
            return;
        }
        context = cgCreateContext();
        cgc::CompileResult result;
        // Set by hand, since this result is filled in here and does not come from a compile.
        result.ok = true;
        std::string glsl = "#version 150 compatibility\n";
        // Starting from a zero vector lets each uniform be added with the same " + " prefix.
        std::string sum = "vec4(0.0)";
        for (int i = 0; i < kUniforms; ++i) {
            cgc::ReflectedParameter p;
            // The Cg and GLSL names are the same, so the raw benchmark can find the uniform in GL
            // by the string the Cg one uses.
            p.name = p.fullName = p.glslName = "uniform_value_" + std::to_string(i);
            p.paramClass = cgc::ParamClass::Vector;
            p.columns = 4;
            p.defaultValue.assign(4, 0.0f);
            result.parameters.push_back(p);
            glsl += "uniform vec4 " + p.name + ";\n";
            // Summing all 50 into the output keeps them active. The linker may drop an unused
            // uniform; its location would then be -1, and GL silently ignores writes to that.
            sum += " + " + p.name;
        }
        result.glsl = glsl + "void main() { gl_FragColor = " + sum + "; }\n";
        program = cgrt::CreateProgramFromResult(context, CG_PROFILE_ARBFP1, result, "", "main");
        cgGLLoadProgram(program);
        // Checked after both creation and loading, so an error from either one fails the fixture.
        ok = cgGetError() == CG_NO_ERROR && cgGLIsProgramLoaded(program);
        if (!ok) std::fprintf(stderr, "bench_setters: %s\n", cgGetLastListing(context));
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_CgGLSetParameter4fv(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no program");
    // Looked up before the loop, so only the set itself is timed.
    CGparameter p = cgGetNamedParameter(f.program, "uniform_value_25");
    float v[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        v[0] += 1.0f;
        cgGLSetParameter4fv(p, v);
    }
}
BENCHMARK(BM_CgGLSetParameter4fv);

void BM_RawProgramUniform4fv(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no program");
    GLuint id = cgGLGetProgramID(f.program);
    // The id and location are fetched once; the call in the loop names its program, so nothing has
    // to be bound.
    GLint location = glGetUniformLocation(id, "uniform_value_25");
    float v[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        // The same increment as in the Cg benchmark, so its cost does not affect the comparison.
        v[0] += 1.0f;
        glProgramUniform4fv(id, location, 1, v);
    }
}
BENCHMARK(BM_RawProgramUniform4fv);

void BM_GetNamedParameterHit(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no program");
    for (auto _ : state) benchmark::DoNotOptimize(cgGetNamedParameter(f.program, "uniform_value_37"));
}
BENCHMARK(BM_GetNamedParameterHit);

void BM_GetNamedParameterMiss(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no program");
    // The fixture's names all begin with "uniform_value_", so this look-up finds nothing.
    for (auto _ : state) benchmark::DoNotOptimize(cgGetNamedParameter(f.program, "kolightdiffuse_3"));
}
BENCHMARK(BM_GetNamedParameterMiss);

// The plug-in's pattern: the same 64 names, from the same strings, in the same order
// on every frame; half of them present. Reported per look-up.
void BM_GetNamedParameterSequence(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no program");
    std::vector<std::string> names;
    // Numbers 0 to 31 lie within the 50 uniforms, so hits and misses alternate. The vector is not
    // changed afterwards, so each pass hands over the same string pointers.
    for (int i = 0; i < 32; ++i) {
        names.push_back("uniform_value_" + std::to_string(i));
        names.push_back("kolightdiffuse_" + std::to_string(i));
    }
    for (auto _ : state) {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(cgGetNamedParameter(f.program, name.c_str()));
    }
    // The rate flag gives look-ups per second over all iterations and kInvert turns that into
    // seconds per look-up: 6.4 microseconds for a pass of 64 names is shown as 100 nanoseconds.
    state.counters["per_lookup"] = benchmark::Counter(
        static_cast<double>(names.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetNamedParameterSequence);

}  // namespace

BENCHMARK_MAIN();
