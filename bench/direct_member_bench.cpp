// The reference of the dispatch figure: the member behind expression 25 called
// directly on an Extension that holds the same parsed 20 KB listing, with no
// runtime between them. The object lives in this program, hosted by the
// stand-in runtime as CreateRunObject hosts it.
//   DirectMemberCall  Extension::GetScoreText(50) on the current answer
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/score_list.h"
#include "extension/api_response.h"
#include "extension/extension.h"
#include "platform/text_conversion.h"
#include "tools/host/stand_in_runtime.h"

namespace bench {
namespace {

constexpr std::int32_t kScoresCondition = 8;

void DirectMemberCall(benchmark::State& state) {
    host::StandInRuntime runtime;
    fusion::ObjectRecord* record = runtime.NewObjectRecord();
    Extension ext(record, nullptr, nullptr);
    record->extension = &ext;
    auto answer = std::make_unique<ApiResponse>(RequestType::FetchScores);
    answer->result = HttpReply{200, {}, TableBody(kTable20KB)};
    ext.PostResponse(std::move(answer), kScoresCondition);
    ext.DeliverResponses();
    // The first read parses; every read after it is what is timed.
    ext.GetScoreCount();
    const WideChar* text = ext.GetScoreText(50);
    if (text == nullptr || platform::WideToUtf8(text) != "99650 points") {
        state.SkipWithError("the listing does not read back");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ext.GetScoreText(50));
        // The runtime frees each text result once it has taken it, as the
        // stand-in runtime does before the next expression through dispatch.
        runtime.ReleaseExpressionStrings();
    }
}

BENCHMARK(DirectMemberCall)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
