// Initialize with the shipped definition document (find and read it, parse it
// with the framework's reader, build every descriptor), beside nlohmann
// parsing the same JSON text. The framework is linked into this program, so
// that its SDK object can be dropped after each call the way unloading the
// module drops it, and the next call builds it afresh. ReadDocument times the
// framework's reader alone on the same bytes, to tell the reader's share of
// Initialize from the search for the file and the descriptors.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "platform/resources.h"
#include "sdk/document/json_document.h"
#include "sdk/exports.h"
#include "sdk/sdk.h"

KESTROVE_EXPORT int FUSION_API Initialize(fusion::ModuleInterface* moduleInterface, int quiet);

namespace {

using Clock = std::chrono::steady_clock;

// The module's own copy of the document, marker line and all.
std::string Document() {
    std::string bytes;
    if (!platform::LoadModuleResource("EDIF", 102, &bytes)) {
        return {};
    }
    return bytes;
}

// Its JSON text, without the marker line.
std::string DocumentJson() {
    const std::string bytes = Document();
    return bytes.empty() ? bytes : bytes.substr(bytes.find('\n') + 1);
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

void ReadDocument(benchmark::State& state) {
    const std::string document = Document();
    char error[Edif::json::kErrorBufferSize];
    for (auto _ : state) {
        std::unique_ptr<Edif::json::Value> root =
            Edif::json::ParseDocument(document.data(), document.size(), error);
        if (root == nullptr) {
            state.SkipWithError(error);
            break;
        }
        benchmark::DoNotOptimize(root);
    }
}

BENCHMARK(InitializeModule)->UseManualTime();
BENCHMARK(ReadDocument)->UseRealTime();
BENCHMARK(NlohmannDocument)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
