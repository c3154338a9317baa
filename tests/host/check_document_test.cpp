// kestrove-host check-document, run as the program it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sdk/document/json_document.h"
#include "tests/support/child_process.h"
#include "tests/support/shipped_document.h"

namespace {

struct Outcome {
    std::string output;
    int status;
};

Outcome Check(const std::string& file) {
    const test_support::ProgramRun run =
        test_support::RunProgram({KESTROVE_HOST_PROGRAM, "check-document", file});
    return {run.out + run.err, run.status};
}

class CheckDocument : public testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    void TearDown() override { std::filesystem::remove(path); }

    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kestrove-check-" + std::to_string(::getpid()) + ".json");
};

TEST_F(CheckDocument, ShippedDocumentHasEveryEntry) {
    const Outcome outcome = Check(KESTROVE_DOCUMENT_PATH);
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    ASSERT_GT(counts.actions, 0);
    EXPECT_EQ(outcome.output, "ok " + std::to_string(counts.actions) + " " +
                                  std::to_string(counts.conditions) + " " +
                                  std::to_string(counts.expressions) + " 2\n");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(CheckDocument, CountsTheLastLanguage) {
    const Outcome outcome =
        Check(Write("//1\n{\"Identifier\":\"KSTV\",\"A\":{\"Actions\":[{}]},"
                    "\"B\":{\"Actions\":[{},{}],\"Conditions\":[{}],\"Properties\":[{},{},{}]}}"));
    EXPECT_EQ(outcome.output, "ok 2 1 0 3\n");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(CheckDocument, ReportsTheParserMessageAsTheBoxShowsIt) {
    const std::string documents[] = {
        "{\"Identifier\":\"KSTV\",\"UK English\":{}}",
        "//638536428026188047\n{\"Identifier\":\"KSTV\" \"UK English\":{}}",
        "//638536428026188047\n{\"Identifier\":\"KSTV\",\"UK English\":{}} x",
    };
    for (const std::string& document : documents) {
        char message[Edif::json::kErrorBufferSize] = {};
        ASSERT_EQ(Edif::json::ParseDocument(document.c_str(), document.size(), message), nullptr);
        const Outcome outcome = Check(Write(document));
        EXPECT_EQ(
            outcome.output,
            std::string("JSON file for KestroveGameAPI couldn't be parsed:\n") + message + "\n");
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST_F(CheckDocument, ADocumentWithoutALanguageIsRefused) {
    const Outcome outcome = Check(Write("//638536428026188047\n{\"Identifier\":\"KSTV\"}"));
    EXPECT_EQ(outcome.output,
              "The JSON parser could not find a JSON object to use for current language.\n");
    EXPECT_EQ(outcome.status, 1);
}

TEST_F(CheckDocument, AMissingFileIsReported) {
    const Outcome outcome =
        Check((std::filesystem::temp_directory_path() / "no-such-kestrove.json").string());
    EXPECT_EQ(outcome.output,
              "JSON file for KestroveGameAPI not found on disk or in MFX resources\n");
    EXPECT_EQ(outcome.status, 1);
}

}  // namespace
