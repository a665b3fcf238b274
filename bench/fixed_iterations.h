// The benchmarks that scripts/run-benchmarks counts under callgrind run a fixed number
// of iterations once when CGNODES_BENCH_ITERATIONS is set, so that the instructions
// collected divide evenly by the iterations.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace cgnodes::bench {

// Runs `bench` exactly CGNODES_BENCH_ITERATIONS iterations in one repetition; leaves it
// as Google Benchmark would run it when the variable is unset or not a positive number.
inline void ApplyFixedIterations(benchmark::internal::Benchmark* bench) {
    const char* fixed = std::getenv("CGNODES_BENCH_ITERATIONS");
    long iterations = fixed ? std::strtol(fixed, nullptr, 10) : 0;
    if (iterations > 0) bench->Iterations(iterations)->Repetitions(1);
}

}  // namespace cgnodes::bench
