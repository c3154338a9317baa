// kestrove-host as a program beyond the game scripts of examples/ and tests/e2e/
// (whose refusals, values and trace lines game_transcript_test.cpp plays): a
// missing module, a document beside the module, and `info`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"

namespace e2e {
namespace {

using test_support::ProgramRun;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

ProgramRun Play(const std::string& script) {
    ScratchDirectory folder;
    const std::string path = folder.Write("game.game", script);
    return RunProgram({KESTROVE_HOST_PROGRAM, "--module", KESTROVE_E2E_MODULE_PATH, path},
                      folder.path());
}

TEST(RefusedScript, AMissingModuleIsAnError) {
    ScratchDirectory folder;
    const std::string path = folder.Write("game.game", "create\n");
    const ProgramRun run = RunProgram(
        {KESTROVE_HOST_PROGRAM, "--module", folder.path() + "/none.mfx", path}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("{\"error\": ", 0), 0u) << run.out;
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
