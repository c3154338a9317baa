// Which of the module's trace lines kestrove-host shows: every call writes a
// start and an end line, and the lines that say what went wrong are the few
// others. The readable form shows those without being asked; JSON Lines, whose
// transcripts games compare, shows trace lines only with --trace. Played with
// the module itself: action 2 stores a text, and action 30 writes its note
// from a thread of its own, so that note may come before or after the end line
// of its call; lines are compared in sorted order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using Lines = std::vector<std::string>;

Lines SortedLines(const std::string& text) {
    Lines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

const Lines kNone = {};
const Lines kJsonWarnings = {R"({"trace": "I dont wanna code this :D"})"};
const Lines kJsonAll = SortedLines(
    R"({"trace": "KestroveGameAPI Action ID 2 start.\n"}
{"trace": "KestroveGameAPI Action ID 2 end.\n"}
{"trace": "KestroveGameAPI Action ID 30 start.\n"}
{"trace": "KestroveGameAPI Action ID 30 end.\n"}
{"trace": "I dont wanna code this :D"}
{"trace": "Edif::SDK::~SDK() call.\n"}
)");
const Lines kReadableWarnings = {"    warning: I dont wanna code this :D"};
const Lines kReadableAll = SortedLines(R"(    trace: KestroveGameAPI Action ID 2 start.
    trace: KestroveGameAPI Action ID 2 end.
    trace: KestroveGameAPI Action ID 30 start.
    trace: KestroveGameAPI Action ID 30 end.
    warning: I dont wanna code this :D
    trace: Edif::SDK::~SDK() call.
)");

struct TraceCase {
    const char* name;
    std::vector<std::string> options;
    const Lines* shown;
    // The JSON Lines kept with --transcript, which hold what JSON Lines shows
    // with the same --trace, whatever the format.
    const Lines* kept;
};

class TraceShown : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceShown, OnlyTheLinesAskedFor) {
    test_support::ScratchDirectory folder;
    const std::string script =
        folder.Write("game.game", "create\naction 2 \"Gary\"\naction 30 \"\" \"\"\ndestroy\n");
    const std::string kept = folder.path() + "/kept.jsonl";
    std::vector<std::string> args = {KESTROVE_HOST_PROGRAM, "--module", KESTROVE_MODULE_PATH,
                                     "--transcript", kept};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.push_back(script);
    const test_support::ProgramRun run = test_support::RunProgram(args, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SortedLines(run.out), *GetParam().shown) << run.out;
    EXPECT_EQ(SortedLines(test_support::ReadFile(kept)), *GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Options, TraceShown,
    testing::Values(
        TraceCase{"JsonLinesAlone", {}, &kNone, &kNone},
        TraceCase{"JsonLinesTrace", {"--trace"}, &kJsonAll, &kJsonAll},
        TraceCase{"JsonLinesTraceAll", {"--trace=all"}, &kJsonAll, &kJsonAll},
        TraceCase{"JsonLinesTraceWarnings", {"--trace=warnings"}, &kJsonWarnings, &kJsonWarnings},
        TraceCase{"ReadableAlone", {"--format=readable"}, &kReadableWarnings, &kNone},
        TraceCase{"ReadableTrace", {"--format=readable", "--trace"}, &kReadableAll, &kJsonAll},
        TraceCase{"ReadableTraceWarnings",
                  {"--trace=warnings", "--format=readable"},
                  &kReadableWarnings,
                  &kJsonWarnings},
        TraceCase{"ReadableTraceNone", {"--format=readable", "--trace=none"}, &kNone, &kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
