// A module built for a local service says so wherever a game maker looks: its
// name and description in the editor (its definition document, resource EDIF
// 102), a trace line when it loads, and its build information; the release
// module says none of it. Nothing that saved games rely on differs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dynamic_library.h"
#include "tests/support/child_process.h"
#include "tests/support/game_script.h"

namespace {

const char kLocalTraceLine[] =
    "KestroveGameAPI: a local build, for developing a game: it talks to a local service, not "
    "the public Kestrove service; install the release build before you build the game for "
    "players.\n";

nlohmann::json EmbeddedDocument(const char* modulePath) {
    std::string error;
    const std::unique_ptr<platform::DynamicLibrary> library =
        platform::DynamicLibrary::Open(modulePath, &error);
    EXPECT_NE(library, nullptr) << error;
    std::string bytes;
    if (library == nullptr || !library->Resource("EDIF", 102, &bytes)) {
        ADD_FAILURE() << modulePath << " has no resource EDIF 102";
        return nullptr;
    }
    return nlohmann::json::parse(bytes.substr(bytes.find('\n') + 1));
}

TEST(LocalBuild, ItsDocumentNamesItAndKeepsEveryNumber) {
    nlohmann::json release = EmbeddedDocument(KESTROVE_MODULE_PATH);
    nlohmann::json local = EmbeddedDocument(KESTROVE_E2E_MODULE_PATH);
    nlohmann::json& localAbout = local["UK English"]["About"];
    EXPECT_EQ(release["UK English"]["About"]["Name"], "Kestrove API");
    EXPECT_EQ(localAbout["Name"], "Kestrove API (LOCAL BUILD)");
    EXPECT_NE(localAbout["Description"].get<std::string>().find(
                  "A build for the local service at " KESTROVE_E2E_URL ", for developing a game"),
              std::string::npos)
        << localAbout;
    // The rest is the release's, to the byte: saved games load with either build.
    local["UK English"]["About"] = release["UK English"]["About"];
    EXPECT_EQ(local, release);
}

// The first trace line of a game, before any call: only the local build has it.
TEST(LocalBuild, SaysSoInATraceLineWhenItLoads) {
    for (const auto& [module, first] :
         {std::pair{KESTROVE_E2E_MODULE_PATH,
                    std::string("{\"trace\": ") + nlohmann::json(kLocalTraceLine).dump() + "}\n"},
          std::pair{KESTROVE_MODULE_PATH, std::string("{\"trace\": \"KestroveGameAPI Action ID 2 "
                                                      "start.\\n\"}\n")}}) {
        const test_support::ProgramRun run = test_support::PlayGameScript(
            KESTROVE_HOST_PROGRAM, module, "create\naction 2 \"guest\"\n", {"--trace"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), first) << module;
    }
}

}  // namespace
