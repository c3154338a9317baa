// A long game costs the same for each statement as a short one: what the
// module writes is handed to the transcript once, not gathered again after
// every statement. The cost is counted in heap allocations, which are the same
// on every run, where a time would depend on the machine's load.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/host/counted_allocations.h"
#include "tools/host/observation.h"
#include "tools/host/script_player.h"
#include "tools/host/transcript.h"

namespace {

struct Played {
    std::uint64_t allocations = 0;
    std::string transcript;
};

// Plays a game of `statements` calls of action 2, each of which writes a start
// and an end line, with every trace line in the transcript.
Played Play(int statements) {
    std::string script = "create\n";
    for (int i = 0; i < statements; ++i) {
        script += "action 2 \"Gary\"\n";
    }
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    host::ObservationLog::Clear();
    host::PlayOptions options;
    options.modulePath = KESTROVE_MODULE_PATH;
    Played played;
    {
        host::Transcript transcript(out, host::TranscriptFormat::JsonLines, host::TraceShown::All);
        const std::uint64_t before = test_support::AllocationsSoFar();
        EXPECT_EQ(host::PlayScript(script, options, transcript), 0);
        played.allocations = test_support::AllocationsSoFar() - before;
    }
    std::rewind(out);
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
        played.transcript.append(buffer, count);
    }
    std::fclose(out);
    return played;
}

std::string TranscriptOf(int statements) {
    std::string lines;
    for (int i = 0; i < statements; ++i) {
        lines +=
            "{\"trace\": \"KestroveGameAPI Action ID 2 start.\\n\"}\n"
            "{\"trace\": \"KestroveGameAPI Action ID 2 end.\\n\"}\n";
    }
    return lines + "{\"trace\": \"Edif::SDK::~SDK() call.\\n\"}\n";
}

TEST(LongGame, EachStatementCostsAsMuchAsInAShortOne) {
    constexpr int kStatements = 1000;
    const Played none = Play(0);
    const Played once = Play(kStatements);
    const Played twice = Play(2 * kStatements);
    EXPECT_EQ(twice.transcript, TranscriptOf(2 * kStatements));
    const std::uint64_t first = once.allocations - none.allocations;
    const std::uint64_t second = twice.allocations - once.allocations;
    ASSERT_GT(first, 0u);
    // Growing containers allocate a few times more in a longer game; the
    // statements themselves cost the same.
    EXPECT_LE(second, first + first / 10)
        << "the first " << kStatements << " statements allocated " << first << " times, the next "
        << kStatements << " " << second << " times";
}

}  // namespace
