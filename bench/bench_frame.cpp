// A steady frame of the typical object through the loaded plug-in, against its floor:
// the same GL queries and uploads with the same values, straight to GL, in the same
// run. One iteration is one object. With CGNODES_BENCH_ITERATIONS set, each benchmark
// runs exactly that many iterations once, so that an instruction count under
// callgrind (collecting only inside FrameLoop or FloorLoop) divides evenly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "fixed_iterations.h"
#include "headless_gl.h"
#include "typical_object.h"

namespace {

struct Fixture {
    cgnodes::HeadlessGL gl;
    cgnodes::test::TestHost host;
    cgnodes::perf::TypicalObject object;
    bool ok = false;

    Fixture() {
        std::string error;
        ok = gl.Create(64, 64, &error) && host.Load(&error) && object.Build(&host, {}, &error);
        if (!ok) std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Kept out of line: callgrind collects from these two by name.
[[gnu::noinline]] void FrameLoop(benchmark::State& state, cgnodes::perf::TypicalObject& object) {
    for (auto _ : state) object.Frame();
}

[[gnu::noinline]] void FloorLoop(benchmark::State& state, cgnodes::perf::TypicalObject& object) {
    for (auto _ : state) object.Floor();
}

void BM_Frame(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no typical object");
    FrameLoop(state, f.object);
    state.SetItemsProcessed(state.iterations());
}

void BM_Floor(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("no typical object");
    FloorLoop(state, f.object);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (auto* bench : {benchmark::RegisterBenchmark("BM_Frame", BM_Frame),
                        benchmark::RegisterBenchmark("BM_Floor", BM_Floor)}) {
        cgnodes::bench::ApplyFixedIterations(bench);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
