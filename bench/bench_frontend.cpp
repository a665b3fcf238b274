// The compiler's front end alone (preprocess, parse, check, reflect) on a 300-line
// shader in the engine-material style with emulator-style macros: what a recompile costs
// before any GLSL is generated; sources of 100 KB to 512 KB, to show the cost grows
// linearly with the size; and 10 MB of them, which the token limit stops early.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/ast_frontend.h"

namespace {

// About 300 lines: struct uniforms and varyings, macros, overloaded helpers, a light
// loop, matrix products, swizzles, ternaries and texture lookups.
std::string ShaderOf300Lines() {
    std::string text =
        "#define NUM_LIGHTS 4\n"
        "#define SATURATE_DOT(a, b) saturate(dot(a, b))\n"
        "struct Light { float3 position; half3 color; float range; float3 direction; float cone; };\n"
        "struct Material { float4 diffuse; float4 specular; float shininess; float3 emissive; };\n"
        "struct Input { float2 video_size; float2 texture_size; sampler2D texture : TEXUNIT0; };\n"
        "struct VertexOut {\n    float4 position : POSITION;\n    float2 uv : TEXCOORD0;\n"
        "    float3 worldPos : TEXCOORD1;\n    float3x3 tbn : TEXCOORD2;\n};\n"
        "uniform Light lights[NUM_LIGHTS];\nuniform Material material;\n"
        "uniform float4x4 world : WORLD;\nuniform float4x4 viewProj : VIEWPROJECTION;\n"
        "uniform float3 eye : CAMERAPOSITION;\nuniform sampler2D normalMap : TEXUNIT1;\n"
        "static const half3 kLuma = half3(0.299h, 0.587h, 0.114h);\n";
    // Each pass adds an 11-line shade function and a one-line tone function, so 24 passes give 288
    // of the text's 344 lines. The index in the names and in the range constant keeps the shade
    // bodies distinct.
    for (int i = 0; i < 24; ++i) {
        std::string n = std::to_string(i);
        text += "half3 shade" + n + "(float3 P, float3 N, float3 V, Light L)\n{\n"
                "    float3 toLight = L.position - P;\n"
                "    float d = length(toLight);\n"
                "    float3 l = toLight / d;\n"
                "    float spot = SATURATE_DOT(-l, L.direction) > L.cone ? 1.0 : 0.25;\n"
                "    float att = saturate(1 - d / (L.range + " + n + ".0)) * spot;\n"
                "    float3 h = normalize(l + V);\n"
                "    float specular = pow(SATURATE_DOT(N, h), material.shininess);\n"
                "    return L.color * att * (max(dot(N, l), 0) + specular);\n}\n"
                "float3 tone" + n + "(float3 c) { return c / (1 + dot(c, kLuma)); }\n";
    }
    text +=
        "float4 main(VertexOut IN, uniform Input video) : COLOR\n{\n"
        "    float2 pixel = IN.uv * video.texture_size / video.video_size;\n"
        "    half3 n = tex2D(normalMap, IN.uv).xyz * 2 - 1;\n"
        "    float3 N = normalize(mul(n, IN.tbn));\n"
        "    float3 V = normalize(eye - IN.worldPos);\n"
        "    half3 sum = material.emissive;\n"
        "    for (int i = 0; i < NUM_LIGHTS; i++) {\n";
    // Calls the even-numbered pairs, 12 of the 24. The odd ones are parsed and checked without
    // being reachable from main.
    for (int i = 0; i < 24; i += 2) {
        std::string n = std::to_string(i);
        // Each tone call takes the sum that the shade call before it has just changed, so the
        // calls form one chain of dependent values.
        text += "        sum += shade" + n + "(IN.worldPos, N, V, lights[i]);\n"
                "        sum.rgb = tone" + n + "(sum);\n";
    }
    text += "    }\n"
            "    float4 base = tex2D(video.texture, pixel) * material.diffuse;\n"
            "    float4 clip = mul(viewProj, mul(world, float4(IN.worldPos, 1)));\n"
            "    base.rgb *= clip.w > 0 ? sum : sum.bgr;\n"
            "    return float4(base.rgb, base.a);\n}\n";
    return text;
}

cgc::CompileOptions FragmentOptions() {
    // Shared by both benchmarks, whose sources each define a `main` that returns COLOR; stage and
    // entry have to match that.
    cgc::CompileOptions options;
    options.stage = cgc::Stage::Fragment;
    options.entry = "main";
    options.profileName = "fp40";
    return options;
}

void BM_FrontEnd300Lines(benchmark::State& state) {
    // The text is built once, ahead of the loop, so string building is not timed.
    const std::string source = ShaderOf300Lines();
    const cgc::CompileOptions options = FragmentOptions();
    int lines = 0;
    // Adds 1 for each newline; this is the value reported as "lines".
    for (char c : source) lines += c == '\n';
    for (auto _ : state) {
        cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
        // A rejected source may stop the front end early and look fast, so a failure ends the
        // benchmark with the listing instead of giving a time.
        if (!result.ok) {
            state.SkipWithError(cgc::RenderListing(result.diagnostics).c_str());
            break;
        }
        // Keeps the optimiser from treating the result as unused.
        benchmark::DoNotOptimize(result.parameters.data());
    }
    state.counters["lines"] = lines;
    // Total bytes over all iterations, from which the library derives bytes per second. Both
    // factors are widened to 64 bits first, as the product can pass the 32-bit range.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_FrontEnd300Lines)->Unit(benchmark::kMicrosecond);

// Many small functions up to `bytes` of source: the time per byte should stay flat as
// the source grows towards the front end's limits (512 KB of them is some 190,000 of
// its 262,144 nodes).
std::string ManyFunctions(size_t bytes) {
    std::string text = "uniform float g;\n";
    int count = 0;
    // Whole functions are added until the size is reached, so the text runs over by less than one
    // function, plus the main line. A function is 72 bytes plus its number twice, so the 100 KB
    // point holds about 1300 of them. `bytes` must be more than the 17 of the first line, or no
    // function is made and main calls names that do not exist.
    while (text.size() < bytes) {
        std::string n = std::to_string(count++);
        text += "float f" + n + "(float x) { float y = x * 2.0 + " + n + "; if (y > g) y -= 1; return y; }\n";
    }
    // `count` is one past the last number used, hence the minus 1. main calls the first and the
    // last function, so the front end has to resolve names from both ends of the text.
    return text + "float4 main() : COLOR { return f0(g) + f" + std::to_string(count - 1) + "(g); }\n";
}

void BM_FrontEndLargeSource(benchmark::State& state) {
    const std::string source = ManyFunctions(static_cast<size_t>(state.range(0)));
    const cgc::CompileOptions options = FragmentOptions();
    for (auto _ : state) {
        cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
        if (!result.ok) {
            state.SkipWithError(cgc::RenderListing(result.diagnostics).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_FrontEndLargeSource)->Arg(100 << 10)->Arg(256 << 10)->Arg(512 << 10)->Unit(benchmark::kMillisecond);

// The 10 MB a hostile or generated program may have: refused at the token limit, at a
// cost bounded by the limit rather than by the source.
void BM_FrontEndPastTheLimits(benchmark::State& state) {
    const std::string source = ManyFunctions(static_cast<size_t>(state.range(0)));
    const cgc::CompileOptions options = FragmentOptions();
    for (auto _ : state) {
        cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
        if (result.ok) {
            state.SkipWithError("a source past the limits compiled");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_FrontEndPastTheLimits)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
