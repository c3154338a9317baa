// Initialize with the shipped definition document (find and read it, parse it
// with the framework's reader, build every descriptor), beside nlohmann
// parsing the same JSON text. The framework is linked into this program, so
// that its SDK object can be dropped after each call the way unloading the
// module drops it, and the next call builds it afresh.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "platform/platform.h"
#include "sdk/exports.h"
#include "sdk/sdk.h"

KESTROVE_EXPORT int FUSION_API Initialize(fusion::ModuleInterface* moduleInterface, int quiet);

namespace {

using Clock = std::chrono::steady_clock;

// The document's JSON text: the module's own copy without its marker line.
std::string DocumentJson() {
    std::string bytes;
    if (!platform::LoadModuleResource("EDIF", 102, &bytes)) {
        return {};
    }
    return bytes.substr(bytes.find('\n') + 1);
}

void InitializeModule(benchmark::State& state) {
    fusion::ModuleInterface moduleInterface{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const int result = Initialize(&moduleInterface, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (result != 0 || Edif::sdk == nullptr || Edif::sdk->expressionInfos.empty()) {
            state.SkipWithError("Initialize failed");
            break;
        }
        delete Edif::sdk;
    }
    state.counters["document_bytes"] = static_cast<double>(DocumentJson().size());
}

void NlohmannDocument(benchmark::State& state) {
    const std::string json = DocumentJson();
    if (json.empty()) {
        state.SkipWithError("the module carries no document");
        return;
    }
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(json);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["document_bytes"] = static_cast<double>(json.size());
}

BENCHMARK(InitializeModule)->UseManualTime();
BENCHMARK(NlohmannDocument)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
