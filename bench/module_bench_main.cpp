// main() of the benchmark programs that drive the module through its exports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "bench/module_bench_main.h"
#include "bench/process_memory.h"

namespace bench {
namespace {

std::unique_ptr<LoopbackService> service;
std::unique_ptr<BenchGame> game;

}  // namespace

LoopbackService& Service() {
    return *service;
}

BenchGame& Game() {
    return *game;
}

}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        bench::RaiseOpenFileLimit();
        bench::service = std::make_unique<bench::LoopbackService>();
        bench::game = std::make_unique<bench::BenchGame>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The instance goes first: destroying it joins its request threads,
    // which may still be talking to the service.
    bench::game.reset();
    bench::service.reset();
    return 0;
}
