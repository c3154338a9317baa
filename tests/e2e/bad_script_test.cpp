// kestrove-host as a program on scripts that need no service: what it refuses
// (one {"error"} line naming the line, exit status 1, the module still torn
// down), how it writes values, its trace lines, and `info`.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/game_script.h"
#include "tools/host/edit_data.h"

namespace e2e {
namespace {

using test_support::ProgramRun;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

ProgramRun Play(const std::string& script, const std::vector<std::string>& options = {}) {
    return test_support::PlayGameScript(KESTROVE_HOST_PROGRAM, KESTROVE_E2E_MODULE_PATH, script,
                                        options);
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
     R"x({"error": "line 2: only action, expr and destroy may stand inside an event (on at line 1)"})x"},
    {"SleepInsideAnEvent", "on 0\n    sleep 10\nend\n",
     R"x({"error": "line 2: only action, expr and destroy may stand inside an event (on at line 1)"})x"},
    {"StepAfterDestroyInAnEvent", "create\non 0\n    destroy\n    expr 4\nend\n",
     R"x({"error": "line 4: there is no instance; the destroy at line 3 comes before it in the event"})x"},
    {"SleepBeforeCreate", "sleep 10\n",
     R"x({"error": "line 1: there is no instance; create comes first"})x"},
    {"NegativeSleep", "create\nsleep -5\n",
     R"x({"error": "line 2: bad time in milliseconds \"-5\": expected a whole number of at least 0"})x"},
    {"SleepWithoutTime", "create\nsleep\n", R"x({"error": "line 2: expected sleep MS"})x"},
    {"EditDataNotQuoted", "editdata game.game\ncreate\n",
     R"x({"error": "line 1: expected editdata \"FILE\""})x"},
    {"EditDataAfterCreate", "create\neditdata \"game.game\"\n",
     R"x({"error": "line 2: editdata comes before create: the instance exists already"})x"},
    {"EditDataMissingFile", "editdata \"saved.editdata\"\ncreate\n",
     R"x({"error": "line 1: cannot use \"saved.editdata\" (no such file; a relative path starts at the script's directory)"})x"},
    {"EditDataDirectory", "editdata \".\"\ncreate\n",
     R"x({"error": "line 1: cannot use \".\" (not a regular file; a relative path starts at the script's directory)"})x"},
    {"EditDataTwiceBeforeCreate", "editdata \"game.game\"\neditdata \"game.game\"\ncreate\n",
     R"x({"error": "line 2: the editdata at line 1 has not been used by a create yet"})x"},
    // Bytes that are not UTF-8 are quoted as U+FFFD, so that the line stays JSON.
    {"WordThatIsNotUtf8", "create\naction 3 A\xff\n",
     "{\"error\": \"line 2: bad argument \\\"A\xef\xbf\xbd\\\": expected an integer, a float or a "
     "quoted text\"}"},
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

// Control characters are escaped as \u00XX but for the five with a short
// escape; other characters pass as UTF-8. A lone surrogate reaches the module
// as U+FFFD.
TEST(ScriptValues, ControlAndNonAsciiCharactersKeepTheirSpelling) {
    const ProgramRun run = Play(
        "property \"Game ID\" \"\\x01\\x08\\x0c\\x1f\\x7f \\u00e9\\u20ac\\ud83d\\ude00 \\ud800\"\n"
        "create\nexpr 56\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"expr\": 56, \"args\": [], \"value\": \"\\u0001\\u0008\\u000c\\u001f\\u007f "
              "\u00e9\u20ac\U0001F600 \uFFFD\"}\n");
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

// A saved block replaces the one built from the properties, for the next
// instance only; its path starts at the script's directory, wherever the
// host runs.
TEST(ScriptEditData, TheNextInstanceTakesTheSavedBlock) {
    ScratchDirectory folder;
    std::filesystem::create_directory(folder.path() + "/game");
    const std::vector<std::uint8_t> block =
        host::BuildEditData({{"Game ID", "77"}, {"Private Key", "saved key"}});
    folder.Write("game/saved.editdata", std::string(block.begin(), block.end()));
    const std::string script =
        folder.Write("game/game.game",
                     "property \"Game ID\" \"1\"\neditdata \"saved.editdata\"\ncreate\nexpr 56\n"
                     "expr 57\ndestroy\ncreate\nexpr 56\nexpr 57\n");
    const ProgramRun run = RunProgram(
        {KESTROVE_HOST_PROGRAM, "--module", KESTROVE_E2E_MODULE_PATH, script}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"expr\": 56, \"args\": [], \"value\": \"77\"}\n"
              "{\"expr\": 57, \"args\": [], \"value\": \"saved key\"}\n"
              "{\"expr\": 56, \"args\": [], \"value\": \"1\"}\n"
              "{\"expr\": 57, \"args\": [], \"value\": \"\"}\n");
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

// The readable form marks the module's boxes and trace lines, and names the
// expressions from the document the module uses.
TEST(ModuleDocument, TheReadableFormShowsBoxesAndTraceLines) {
    const std::string shipped = ReadFile(KESTROVE_DOCUMENT);
    const std::size_t lineEnd = shipped.find('\n');
    nlohmann::json root = nlohmann::json::parse(shipped.substr(lineEnd + 1));
    nlohmann::json& language = root["UK English"];
    language["Actions"][30]["Parameters"][0][0] = "Bogus";
    language["Expressions"][6]["Description"] = "Der Gastname";

    ScratchDirectory folder;
    const std::string module =
        folder.Write("KestroveGameAPI.mfx", ReadFile(KESTROVE_E2E_MODULE_PATH));
    folder.Write("KestroveGameAPI.json", shipped.substr(0, lineEnd + 1) + root.dump());
    const std::string script =
        folder.Write("game.game", "create\naction 2 \"Gary Guest\"\nexpr 6\nwait 0 10\n");
    const ProgramRun run = RunProgram(
        {KESTROVE_HOST_PROGRAM, "--module", module, "--format", "readable", "--trace", script},
        folder.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    for (const char* line : {
             "    error box \"DarkEdif Params error - KestroveGameAPI\": Error reading parameter "
             "type \"Bogus\", couldn't match it to a Params value.\n",
             "    trace: KestroveGameAPI Action ID 2 start.\n",
             "    Der Gastname                                     expr 6         = "
             "\"Gary+Guest\"\n",
             "error: line 4: condition 0 was generated 0 of 1 times within 10 ms\n",
         }) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    }
    EXPECT_EQ(run.out.find('{'), std::string::npos) << run.out;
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

// The extra arguments after info are the module's, whatever they look like:
// the test player passes a Windows path after /SF.
TEST(HostInfo, ArgumentsAfterInfoAreLeftToTheModule) {
    ScratchDirectory folder;
    const ProgramRun run =
        RunProgram({KESTROVE_HOST_PROGRAM, "info", "/SF", "C:\\games\\my game.mfa",
                    "--module=" KESTROVE_E2E_MODULE_PATH, "-x"},
                   folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["runObjectInfos"]["identifier"], "KSTV");
}

TEST(CommandLine, TellsItsVersionAndHelp) {
    const ProgramRun version = RunProgram({KESTROVE_HOST_PROGRAM, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kestrove-host " KESTROVE_VERSION "\n");
    const ProgramRun help = RunProgram({KESTROVE_HOST_PROGRAM, "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"--module", "--trace", "--format", "info", "check-document",
                             "editdata \"FILE\"", "sleep MS"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word << " in:\n" << help.out;
    }
}

// Options may take their value after "=" and stand after the script.
TEST(CommandLine, OptionsWithEqualsSignsAndAfterTheScript) {
    ScratchDirectory folder;
    const std::string script = folder.Write("game.game", "create\naction 2 \"Gary\"\n");
    const ProgramRun run = RunProgram({KESTROVE_HOST_PROGRAM, "--module=" KESTROVE_E2E_MODULE_PATH,
                                       script, "--trace", "--format=jsonl"},
                                      folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("{\"trace\": \"KestroveGameAPI Action ID 2 start.\\n\"}\n"),
              std::string::npos)
        << run.out;
}

TEST(CommandLine, AMistakeIsAUsageErrorOnStandardError) {
    ScratchDirectory folder;
    const std::string script = folder.Write("game.game", "create\n");
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"--bogus", script},
        {"--format", "xml", script},
        {script, "--module"},
        {"check-document"},
    };
    for (const std::vector<std::string>& mistake : mistakes) {
        std::vector<std::string> args = {KESTROVE_HOST_PROGRAM};
        args.insert(args.end(), mistake.begin(), mistake.end());
        const ProgramRun run = RunProgram(args, folder.path());
        EXPECT_EQ(run.status, 2) << testing::PrintToString(mistake);
        EXPECT_EQ(run.out, "") << testing::PrintToString(mistake);
        EXPECT_NE(run.err, "") << testing::PrintToString(mistake);
    }
}

}  // namespace
}  // namespace e2e
