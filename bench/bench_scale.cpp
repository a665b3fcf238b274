// The frame cost as one kind of work grows, the others held at the typical object's:
// semantic bindings (float4x4 uniforms bound to WORLDVIEWPROJECTION), host lights of
// each kind, legacy lights, host property links and objects per frame. Time is per
// frame; scripts/run-benchmarks fits a line to each series. Only one object is built
// at a time (the host scene is shared), so a series' points are built in turn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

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

void RunSeries(benchmark::State& state, const char* series, const ObjectShape& shape) {
    TypicalObject* object = ObjectFor(series + std::to_string(state.range(0)), shape);
    if (!object) return state.SkipWithError("no object");
    for (auto _ : state) object->Frame();
    state.counters["n"] = static_cast<double>(state.range(0));
}

void BM_SemanticBindings(benchmark::State& state) {
    RunSeries(state, "bindings", {.semanticBindings = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_SemanticBindings)->DenseRange(0, 64, 8);

void BM_HostLightsPerKind(benchmark::State& state) {
    RunSeries(state, "lights", {.hostLightsPerKind = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_HostLightsPerKind)->Arg(0)->Arg(1)->Arg(32)->Arg(64)->Arg(128)->Arg(192)->Arg(256);

void BM_LegacyLights(benchmark::State& state) {
    RunSeries(state, "legacy", {.legacyLights = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_LegacyLights)->DenseRange(0, 7, 1);

void BM_PropertyLinks(benchmark::State& state) {
    RunSeries(state, "links", {.propertyLinks = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_PropertyLinks)->DenseRange(0, 100, 20);

void BM_Objects(benchmark::State& state) {
    RunSeries(state, "objects", {.objects = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_Objects)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    builtObject.reset();
    return 0;
}
