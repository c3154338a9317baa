// kestrove-host as a program beyond the game scripts of examples/ and tests/e2e/
// (whose refusals, values and trace lines game_transcript_test.cpp plays): a
// number past the end of the document, a missing module, a saved edit-time
// block, a document beside the module, the readable form, `info` and the
// command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/game_script.h"
#include "tests/support/shipped_document.h"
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

// A number past the end of the module's document is refused before anything
// is played, with the document's count in the message; the count is the
// shipped document's, so these are no fixed transcripts.
TEST(RefusedScript, NumbersPastTheDocument) {
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    ASSERT_GT(counts.actions, 0);
    struct PastTheEnd {
        std::string kind;
        int count;
        std::string before, after;  // the statement around the number
        int line;                   // of the number
    };
    for (const PastTheEnd& refused :
         {PastTheEnd{"action", counts.actions, "create\naction ", "\n", 2},
          PastTheEnd{"condition", counts.conditions, "on ", "\nend\n", 1},
          PastTheEnd{"expression", counts.expressions, "create\nexpr ", "\n", 2}}) {
        const std::string number = std::to_string(refused.count);
        const ProgramRun run = Play(refused.before + number + refused.after);
        EXPECT_EQ(run.status, 1) << refused.kind;
        EXPECT_EQ(run.out, "{\"error\": \"line " + std::to_string(refused.line) + ": " +
                               refused.kind + " " + number +
                               " is not in the module's document, which has " + number + " " +
                               refused.kind + "s\"}\n");
    }
}

TEST(RefusedScript, AMissingModuleIsAnError) {
    ScratchDirectory folder;
    const std::string path = folder.Write("game.game", "create\n");
    const ProgramRun run = RunProgram(
        {KESTROVE_HOST_PROGRAM, "--module", folder.path() + "/none.mfx", path}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("{\"error\": ", 0), 0u) << run.out;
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
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    ASSERT_GT(counts.actions, 0);
    EXPECT_EQ(objectInfos["conditions"], counts.conditions);
    EXPECT_EQ(objectInfos["actions"], counts.actions);
    EXPECT_EQ(objectInfos["expressions"], counts.expressions);
    EXPECT_EQ(objectInfos["editDataSize"], 73);
    EXPECT_EQ(objectInfos["priority"], 100);
    EXPECT_EQ(objectInfos["identifier"], "KSTV");
    EXPECT_EQ(objectInfos["version"], 1);
    EXPECT_EQ(info["infos"]["0"], 0x0300);
    EXPECT_EQ(info["infos"]["8"], 1);
    EXPECT_EQ(info["dependencies"], nlohmann::json::array());
    // The end-to-end module is built like a game maker's local module: the
    // project's version, the address it was configured with, and a local build.
    EXPECT_EQ(info.at("build"),
              nlohmann::json({{"version", KESTROVE_VERSION},
                              {"baseUrl", "http://127.0.0.1:" + std::to_string(KESTROVE_TEST_PORT)},
                              {"local", true}}));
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
        {"--trace=some", script},
        {"--sleep-limit", "-1", script},
        {"--sleep-limit", "soon", script},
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
