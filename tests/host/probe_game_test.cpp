// kestrove-host playing scripts against the probe module (probe_module.cpp),
// which counts its frames and survives destruction from inside its own events:
// what `sleep` runs, what the stand-in runtime does when an event destroys the
// instance, and the readable form of a transcript.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/game_script.h"

namespace {

using test_support::ProgramRun;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

ProgramRun Play(const std::string& script, const std::vector<std::string>& options = {}) {
    return test_support::PlayGameScript(KESTROVE_HOST_PROGRAM, KESTROVE_PROBE_MODULE, script,
                                        options);
}

std::string FramesRun(int frames) {
    return "{\"expr\": 0, \"args\": [], \"value\": " + std::to_string(frames) + "}\n";
}

struct SleepCase {
    int milliseconds;
    int frames;
};

class Sleep : public testing::TestWithParam<SleepCase> {};

// Sixty frames a second of the sleep, rounded down, on every run however busy
// the machine; and at least the time asked passes.
TEST_P(Sleep, RunsSixtyFramesASecondOfRealTime) {
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run =
        Play("create\nsleep " + std::to_string(GetParam().milliseconds) + "\nexpr 0\n");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FramesRun(GetParam().frames));
    EXPECT_GE(elapsed, std::chrono::milliseconds(GetParam().milliseconds));
}

INSTANTIATE_TEST_SUITE_P(Lengths, Sleep,
                         testing::Values(SleepCase{0, 0}, SleepCase{16, 0}, SleepCase{17, 1},
                                         SleepCase{500, 30}),
                         [](const testing::TestParamInfo<SleepCase>& info) {
                             return std::to_string(info.param.milliseconds) + "ms";
                         });

struct SleepLimitCase {
    const char* name;
    int milliseconds;
    int limit;
    int frames;
};

class SleepLimit : public testing::TestWithParam<SleepLimitCase> {};

// --sleep-limit cuts a longer sleep, with the frames of the time that passes, and leaves a shorter
// one as it is.
TEST_P(SleepLimit, CutsOnlyWhatIsLonger) {
    const SleepLimitCase& sleep = GetParam();
    const ProgramRun run =
        Play("create\nsleep " + std::to_string(sleep.milliseconds) + "\nexpr 0\n",
             {"--sleep-limit", std::to_string(sleep.limit)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FramesRun(sleep.frames));
}

INSTANTIATE_TEST_SUITE_P(Cases, SleepLimit,
                         testing::Values(SleepLimitCase{"Longer", 30000, 100, 6},
                                         SleepLimitCase{"Shorter", 50, 100, 3},
                                         SleepLimitCase{"NoTimeAtAll", 30000, 0, 0}),
                         [](const testing::TestParamInfo<SleepLimitCase>& info) {
                             return info.param.name;
                         });

TEST(SleepEvents, AnAnswerDuringASleepRunsItsEventThere) {
    const ProgramRun run = Play("on 0\n    expr 0\nend\ncreate\naction 0\nsleep 100\nexpr 0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"generated\": 0}\n"
              "{\"generated\": 1}\n"
              "{\"condition\": 0, \"result\": true}\n" +
                  FramesRun(1) + FramesRun(6));
}

// The event destroys the instance while the module delivers: the runtime
// evaluates no further event of it, the frames after it have no object to
// run, and a later create makes a fresh instance. A statement that needs the
// instance afterwards names the destroy that ended it.
TEST(DestroyInAnEvent, EndsTheInstanceAtOnce) {
    const ProgramRun run = Play(
        "create\n"
        "on 0\n"
        "    expr 0\n"
        "    destroy\n"
        "end\n"
        "on 0\n"
        "    expr 0\n"
        "end\n"
        "action 0\n"
        "frame 3\n"
        "create\n"
        "expr 0\n"
        "action 0\n"
        "wait 0\n"
        "expr 0\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "{\"generated\": 0}\n"
              "{\"generated\": 1}\n"
              "{\"condition\": 0, \"result\": true}\n" +
                  FramesRun(1) + FramesRun(0) +
                  "{\"generated\": 0}\n"
                  "{\"generated\": 1}\n"
                  "{\"condition\": 0, \"result\": true}\n" +
                  FramesRun(1) +
                  "{\"error\": \"line 15: there is no instance; the destroy at line 4 in an event "
                  "destroyed it\"}\n");
}

TEST(DestroyInAnEvent, AWaitEndsWithTheInstance) {
    const ProgramRun run =
        Play("create\non 0\nend\non 1\n    destroy\nend\naction 0\nwait 0 10000 2\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "{\"generated\": 0}\n"
              "{\"generated\": 1}\n"
              "{\"condition\": 1, \"result\": true}\n"
              "{\"condition\": 0, \"result\": true}\n"
              "{\"error\": \"line 8: condition 0 was generated 1 of 2 times before the destroy at "
              "line 5 in an event destroyed the instance\"}\n");
}

TEST(DestroyInAnEvent, ATopLevelDestroyAfterwardsIsAnError) {
    const ProgramRun run = Play("create\non 0\n    destroy\nend\naction 0\nframe\ndestroy\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "{\"generated\": 0}\n"
              "{\"generated\": 1}\n"
              "{\"condition\": 0, \"result\": true}\n"
              "{\"error\": \"line 7: there is no instance; the destroy at line 3 in an event "
              "destroyed it\"}\n");
}

// A wait counts what comes after it begins. When the condition it waits for
// already came in the frame just before it (with another answer that ended
// an earlier wait, or in a frame statement's last frame), its failure says so.
struct AnsweredBefore {
    const char* name;
    const char* steps;  // after "on 0 / end / create / action 0" (lines 1 to 4)
    const char* error;
};

class WaitAfterTheAnswer : public testing::TestWithParam<AnsweredBefore> {};

TEST_P(WaitAfterTheAnswer, SaysWhetherItCameInTheFrameBefore) {
    const ProgramRun run = Play(std::string("on 0\nend\ncreate\naction 0\n") + GetParam().steps);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string out = run.out;
    EXPECT_EQ(out.substr(out.rfind("{\"error\"")),
              std::string("{\"error\": \"") + GetParam().error + "\"}\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitAfterTheAnswer,
    testing::Values(
        AnsweredBefore{"WithTheAnswerAnEarlierWaitTook", "wait 0\nwait 1 50\n",
                       "line 6: condition 1 was generated 0 of 1 times within 50 ms; it had "
                       "already fired once in the same frame, before this wait (the last frame "
                       "of line 5), and a wait counts only what comes after it begins"},
        AnsweredBefore{"InTheLastFrameOfAFrameStatement", "frame\nwait 0 50\n",
                       "line 6: condition 0 was generated 0 of 1 times within 50 ms; it had "
                       "already fired once in the same frame, before this wait (the last frame "
                       "of line 5), and a wait counts only what comes after it begins"},
        AnsweredBefore{"OneFrameEarlier", "frame 2\nwait 0 50\n",
                       "line 6: condition 0 was generated 0 of 1 times within 50 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// For people: each answer under its condition's name, the values with the
// expressions' names; a condition generated while the runtime asks about
// another belongs to that answer. The JSON Lines can be kept beside it.
TEST(ReadableForm, NamesTheAnswersAndExpressions) {
    const std::string kAlreadyFired =
        "; it had already fired once in the same frame, before this wait (the last frame of "
        "line 8), and a wait counts only what comes after it begins";
    ScratchDirectory folder;
    const std::string script =
        folder.Write("game.game",
                     "on 1\n    expr 0\nend\non 0\nend\ncreate\naction 0\nwait 0\n"
                     "expr 0\nwait 1 50\n");
    const std::string copy = folder.path() + "/transcript.jsonl";
    const ProgramRun run = RunProgram({KESTROVE_HOST_PROGRAM, "--format=readable", "--transcript",
                                       copy, "--module=" KESTROVE_PROBE_MODULE, script},
                                      folder.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "answer -> condition 0: Answer came\n"
              "    Frames run                                       expr 0         = 1\n"
              "    Frames run                                       expr 0         = 1\n"
              "error: line 10: condition 1 was generated 0 of 1 times within 50 ms" +
                  kAlreadyFired + "\n");
    EXPECT_EQ(ReadFile(copy),
              "{\"generated\": 0}\n"
              "{\"generated\": 1}\n"
              "{\"condition\": 1, \"result\": true}\n" +
                  FramesRun(1) + "{\"condition\": 0, \"result\": true}\n" + FramesRun(1) +
                  "{\"error\": \"line 10: condition 1 was generated 0 of 1 times within 50 ms" +
                  kAlreadyFired + "\"}\n");
}

}  // namespace
