// The frame cost as one kind of work grows, the others held at the typical object's:
// semantic bindings (float4x4 uniforms bound to WORLDVIEWPROJECTION), host lights of
// each kind, legacy lights, host property links and objects per frame. Time is per
// frame; scripts/run-benchmarks fits a line to each series, from medians of times
// and, with --callgrind, from instruction counts. Only one object is built
// at a time (the host scene is shared), so a series' points are built in turn.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fixed_iterations.h"
#include "headless_gl.h"
#include "typical_object.h"

namespace {

using cgnodes::perf::ObjectShape;
using cgnodes::perf::TypicalObject;

struct Host {
    cgnodes::HeadlessGL gl;
    cgnodes::test::TestHost host;
    bool ok = false;
    Host() {
        std::string error;
        ok = gl.Create(64, 64, &error) && host.Load(&error);
        if (!ok) std::fprintf(stderr, "bench_scale: %s\n", error.c_str());
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

// The object of the last shape asked for; a new shape replaces it. main lets it go
// before exit, while the plug-in and the runtime are still there for its Term.
std::string builtKey;
std::unique_ptr<TypicalObject> builtObject;

TypicalObject* ObjectFor(const std::string& key, const ObjectShape& shape) {
    Host& host = TheHost();
    if (builtObject && builtKey == key) return builtObject.get();
    builtObject.reset();
    if (!host.ok) return nullptr;
    builtObject = std::make_unique<TypicalObject>();
    std::string error;
    if (!builtObject->Build(&host.host, shape, &error)) {
        std::fprintf(stderr, "bench_scale: %s: %s\n", key.c_str(), error.c_str());
        builtObject.reset();
        return nullptr;
    }
    builtKey = key;
    return builtObject.get();
}

// Kept out of line: callgrind collects from it by name.
[[gnu::noinline]] void SeriesLoop(benchmark::State& state, TypicalObject& object) {
    for (auto _ : state) object.Frame();
}

void RunSeries(benchmark::State& state, const char* series, const ObjectShape& shape) {
    TypicalObject* object = ObjectFor(series + std::to_string(state.range(0)), shape);
    if (!object) return state.SkipWithError("no object");
    SeriesLoop(state, *object);
    // Under callgrind, one profile per point (nothing happens otherwise).
    CALLGRIND_DUMP_STATS_AT(series);
    state.counters["n"] = static_cast<double>(state.range(0));
}

void BM_SemanticBindings(benchmark::State& state) {
    RunSeries(state, "bindings", {.semanticBindings = static_cast<int>(state.range(0))});
}

void BM_HostLightsPerKind(benchmark::State& state) {
    RunSeries(state, "lights", {.hostLightsPerKind = static_cast<int>(state.range(0))});
}

void BM_LegacyLights(benchmark::State& state) {
    RunSeries(state, "legacy", {.legacyLights = static_cast<int>(state.range(0))});
}

void BM_PropertyLinks(benchmark::State& state) {
    RunSeries(state, "links", {.propertyLinks = static_cast<int>(state.range(0))});
}

void BM_Objects(benchmark::State& state) {
    RunSeries(state, "objects", {.objects = static_cast<int>(state.range(0))});
}

struct Series {
    const char* name;
    void (*function)(benchmark::State&);
    std::vector<int64_t> points;
};

const Series kSeries[] = {
    {"BM_SemanticBindings", BM_SemanticBindings, {0, 8, 16, 24, 32, 40, 48, 56, 64}},
    {"BM_HostLightsPerKind", BM_HostLightsPerKind, {0, 1, 32, 64, 128, 192, 256}},
    {"BM_LegacyLights", BM_LegacyLights, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"BM_PropertyLinks", BM_PropertyLinks, {0, 20, 40, 60, 80, 100}},
    {"BM_Objects", BM_Objects, {1, 10, 100, 1000, 3000, 10000}},
};

}  // namespace

// With CGNODES_BENCH_ITERATIONS set, every point runs exactly that many frames once,
// so that callgrind's count (collected inside SeriesLoop) divides evenly.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const Series& series : kSeries) {
        auto* bench = benchmark::RegisterBenchmark(series.name, series.function);
        for (int64_t point : series.points) bench->Arg(point);
        cgnodes::bench::ApplyFixedIterations(bench);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    builtObject.reset();
    return 0;
}
