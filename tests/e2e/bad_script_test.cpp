// kestrove-host as a program on scripts that need no service: what it refuses
// (one {"error"} line naming the line, exit status 1, the module still torn
// down), how it writes values, its trace lines, and `info`.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"

namespace e2e {
namespace {

using test_support::ProgramRun;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

ProgramRun Play(const std::string& script, const std::vector<std::string>& options = {}) {
    ScratchDirectory folder;
    const std::string path = folder.Write("game.game", script);
    std::vector<std::string> args = {KESTROVE_HOST_PROGRAM, "--module", KESTROVE_E2E_MODULE_PATH};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    return RunProgram(args, folder.path());
}

struct BadScript {
    const char* name;
    const char* script;
    const char* error;  // the whole last line
};

// Test names carry the case's name; the whole case shows in a failure.
void PrintTo(const BadScript& bad, std::ostream* out) {
    *out << bad.name;
}

class RefusedScript : public testing::TestWithParam<BadScript> {};

TEST_P(RefusedScript, StopsWithTheLineAndStatusOne) {
    const ProgramRun run = Play(GetParam().script);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, std::string(GetParam().error) + "\n") << run.err;
}

const BadScript kBadScripts[] = {
    {"UnknownStatement", "create\n\njump 3\n",
     R"x({"error": "line 3: unknown statement \"jump\""})x"},
    {"BareWordArgument", "create\naction 3 Alice\n",
     R"x({"error": "line 2: bad argument \"Alice\": expected an integer, a float or a quoted text"})x"},
    {"IntegerOutOfRange", "create\naction 4 2147483648\n",
     R"x({"error": "line 2: bad argument \"2147483648\": expected an integer, a float or a quoted text"})x"},
    {"UnclosedText", "create\naction 3 \"Alice\n",
     R"x({"error": "line 2: a text is not closed with \""})x"},
    {"UnknownEscape", "create\naction 3 \"A\\qB\"\n",
     R"x({"error": "line 2: unknown escape \\q"})x"},
    {"ShortHexEscape", "create\naction 3 \"\\x4\"\n",
     R"x({"error": "line 2: \\x needs 2 hexadecimal digits"})x"},
    {"ActionPastTheDocument", "create\naction 41\n",
     R"x({"error": "line 2: action 41 is not in the module's document, which has 41 actions"})x"},
    {"ExpressionPastTheDocument", "create\nexpr 58\n",
     R"x({"error": "line 2: expression 58 is not in the module's document, which has 58 expressions"})x"},
    {"ConditionPastTheDocument", "on 32\nend\n",
     R"x({"error": "line 1: condition 32 is not in the module's document, which has 32 conditions"})x"},
    {"TooFewParameters", "create\naction 0 \"Alice\"\n",
     R"x({"error": "line 2: action 0 takes 2 parameters, the script gives 1"})x"},
    {"TooManyParameters", "create\nexpr 7 1\n",
     R"x({"error": "line 2: expression 7 takes 0 parameters, the script gives 1"})x"},
    {"TextForAnInteger", "create\nexpr 9 \"zero\"\n",
     R"x({"error": "line 2: parameter 1 of expression 9 is an integer (\"Integer\"), the script gives a text"})x"},
    {"FloatForAnInteger", "create\naction 4 1.5\n",
     R"x({"error": "line 2: parameter 1 of action 4 is an integer (\"Integer\"), the script gives a float"})x"},
    {"BadStepInsideAnEvent", "on 0\n    expr 9\nend\ncreate\n",
     R"x({"error": "line 2: expression 9 takes 1 parameter, the script gives 0"})x"},
    {"UndeclaredProperty", "property \"Game Name\" \"x\"\ncreate\n",
     R"x({"error": "line 1: property \"Game Name\" is not declared in the module's document"})x"},
    {"ActionBeforeCreate", "action 2 \"Gary\"\n",
     R"x({"error": "line 1: there is no instance; create comes first"})x"},
    {"SecondCreate", "create\ncreate\n",
     R"x({"error": "line 2: the instance exists already; destroy it first"})x"},
    {"EndWithoutOn", "create\nend\n", R"x({"error": "line 2: end without on"})x"},
    {"OnWithoutEnd", "create\non 0\n    expr 4\n", R"x({"error": "line 2: on without end"})x"},
    {"FrameInsideAnEvent", "on 0\n    frame\nend\n",
     R"x({"error": "line 2: only action and expr may stand inside an event (on at line 1)"})x"},
    {"NegativeFrameCount", "create\nframe -1\n",
     R"x({"error": "line 2: bad frame count \"-1\": expected a whole number of at least 0"})x"},
};

INSTANTIATE_TEST_SUITE_P(BadInput, RefusedScript, testing::ValuesIn(kBadScripts),
                         [](const testing::TestParamInfo<BadScript>& info) {
                             return std::string(info.param.name);
                         });

// Nothing is played before a refused statement: the refusal comes before the
// instance is created, and no request leaves.
TEST(RefusedScript, PlaysNothingBeforeTheRefusal) {
    const ProgramRun run = Play("create\naction 2 \"Gary\"\nexpr 6\nexpr 6 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "{\"error\": \"line 4: expression 6 takes 0 parameters, the script gives 1\"}\n");
}

TEST(RefusedScript, AWaitThatRunsOutNamesItsLineAfterWhatWasPlayed) {
    const ProgramRun run = Play("create\nexpr 56\nwait 0 50\nexpr 57\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "{\"expr\": 56, \"args\": [], \"value\": \"\"}\n"
              "{\"error\": \"line 3: condition 0 was generated 0 of 1 times within 50 ms\"}\n");
}

TEST(RefusedScript, AMissingModuleIsAnError) {
    ScratchDirectory folder;
    const std::string path = folder.Write("game.game", "create\n");
    const ProgramRun run = RunProgram(
        {KESTROVE_HOST_PROGRAM, "--module", folder.path() + "/none.mfx", path}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("{\"error\": ", 0), 0u) << run.out;
}

// Texts reach the module with every escape resolved, and come back as JSON
// strings; the properties are the instance's edit-time values.
TEST(ScriptValues, TextsEscapesAndPropertiesRoundTrip) {
    const ProgramRun run = Play(
        "# a comment, and one after a statement\n"
        "property \"Game ID\" \"caf\\u00e9 \\\"1\\\"\\t\\\\#\"  # the ID\n"
        "property \"Private Key\" \"\\x41\\n\\r\"\n"
        "create\n"
        "expr 56\n"
        "expr 57\n"
        "action 2 \"Gary Guest\"\n"
        "expr 6\n"
        "expr 1\n"
        "expr 7\n"
        "expr 9 0\n"
        "frame 3\n"
        "destroy\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"expr\": 56, \"args\": [], \"value\": \"caf\u00e9 \\\"1\\\"\\t\\\\#\"}\n"
              "{\"expr\": 57, \"args\": [], \"value\": \"A\\n\\r\"}\n"
              "{\"expr\": 6, \"args\": [], \"value\": \"Gary+Guest\"}\n"
              "{\"expr\": 1, \"args\": [], \"value\": \"Unknown\"}\n"
              "{\"expr\": 7, \"args\": [], \"value\": 0}\n"
              "{\"expr\": 9, \"args\": [0], \"value\": \"\"}\n");
}

TEST(ScriptValues, AnUnsetPropertyIsEmpty) {
    const ProgramRun run = Play("property \"Private Key\" \"k\"\ncreate\nexpr 56\nexpr 57\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"expr\": 56, \"args\": [], \"value\": \"\"}\n"
              "{\"expr\": 57, \"args\": [], \"value\": \"k\"}\n");
}

// Properties apply to the instances created after them.
TEST(ScriptValues, APropertyAppliesToLaterInstances) {
    const ProgramRun run = Play(
        "property \"Game ID\" \"1\"\ncreate\nproperty \"Game ID\" \"2\"\nexpr 56\n"
        "destroy\ncreate\nexpr 56\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"expr\": 56, \"args\": [], \"value\": \"1\"}\n"
              "{\"expr\": 56, \"args\": [], \"value\": \"2\"}\n");
}

TEST(ScriptTrace, TraceLinesOnlyWhenAsked) {
    const std::string script = "create\naction 2 \"Gary\"\n";
    const ProgramRun plain = Play(script);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    const ProgramRun traced = Play(script, {"--trace"});
    EXPECT_EQ(traced.status, 0) << traced.err;
    EXPECT_NE(traced.out.find("{\"trace\": \"KestroveGameAPI Action ID 2 start.\\n\"}\n"),
              std::string::npos)
        << traced.out;
    EXPECT_NE(traced.out.find("{\"trace\": \"KestroveGameAPI Action ID 2 end.\\n\"}\n"),
              std::string::npos);
    // The module is unloaded at the end: its framework object goes with it.
    EXPECT_NE(traced.out.find("Edif::SDK::~SDK() call."), std::string::npos);
}

// The host reads the document the module itself found (here a copy beside the
// module, which wins over its resource): a property only that copy declares is
// accepted, and the module's boxes about the copy reach the transcript.
TEST(ModuleDocument, TheHostReadsTheDocumentBesideTheModule) {
    const std::string shipped = ReadFile(KESTROVE_DOCUMENT);
    const std::size_t lineEnd = shipped.find('\n');
    nlohmann::json root = nlohmann::json::parse(shipped.substr(lineEnd + 1));
    nlohmann::json& language = root["UK English"];
    language["Properties"].push_back({{"Type", "Editbox String"}, {"Title", "Extra"}});
    language["Actions"][30]["Parameters"][0][0] = "Bogus";

    ScratchDirectory folder;
    const std::string module =
        folder.Write("KestroveGameAPI.mfx", ReadFile(KESTROVE_E2E_MODULE_PATH));
    folder.Write("KestroveGameAPI.json", shipped.substr(0, lineEnd + 1) + root.dump());
    const std::string script = folder.Write(
        "game.game", "property \"Extra\" \"x\"\nproperty \"Game ID\" \"1\"\ncreate\nexpr 56\n");
    const ProgramRun run =
        RunProgram({KESTROVE_HOST_PROGRAM, "--module", module, script}, folder.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out,
              "{\"box\": \"DarkEdif Params error - KestroveGameAPI\", \"text\": \"Error reading "
              "parameter type \\\"Bogus\\\", couldn't match it to a Params value.\"}\n"
              "{\"expr\": 56, \"args\": [], \"value\": \"1\"}\n");

    // The module's own copy does not declare it.
    const ProgramRun shippedRun = Play("property \"Extra\" \"x\"\ncreate\n");
    EXPECT_EQ(shippedRun.status, 1);
    EXPECT_EQ(shippedRun.out,
              "{\"error\": \"line 1: property \\\"Extra\\\" is not declared in the module's "
              "document\"}\n");
}

TEST(HostInfo, ReportsWhatTheModuleTellsTheRuntime) {
    ScratchDirectory folder;
    const ProgramRun run = RunProgram(
        {KESTROVE_HOST_PROGRAM, "info", "--module", KESTROVE_E2E_MODULE_PATH}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json info = nlohmann::json::parse(run.out);
    const nlohmann::json& objectInfos = info["runObjectInfos"];
    EXPECT_EQ(objectInfos["conditions"], 32);
    EXPECT_EQ(objectInfos["actions"], 41);
    EXPECT_EQ(objectInfos["expressions"], 58);
    EXPECT_EQ(objectInfos["editDataSize"], 73);
    EXPECT_EQ(objectInfos["priority"], 100);
    EXPECT_EQ(objectInfos["identifier"], "KSTV");
    EXPECT_EQ(objectInfos["version"], 1);
    EXPECT_EQ(info["infos"]["0"], 0x0300);
    EXPECT_EQ(info["infos"]["8"], 1);
    EXPECT_EQ(info["dependencies"], nlohmann::json::array());
}

}  // namespace
}  // namespace e2e
