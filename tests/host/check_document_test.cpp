// kestrove-host check-document, run as the program it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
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

// What may be named instead of a document: each is refused at once, with its
// reason, and nothing past the limit is read.
struct NotADocument {
    const char* name;
    // Makes the thing at `path` (inside a fresh directory); returns what the
    // program is given.
    std::string (*make)(const std::filesystem::path& path);
    // Why it is no document, printed after the name given; null when it is
    // read and refused by the parser.
    const char* reason;
};

const char kTooLarge[] =
    "JSON file for KestroveGameAPI couldn't be parsed:\nJSON was too large; more than 8388608 "
    "bytes.\n";

std::string HugeSparseFile(const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << "//1\n";
    std::filesystem::resize_file(path, std::uintmax_t{16} << 30);  // costs no disk
    return path.string();
}

std::string FifoWithoutWriter(const std::filesystem::path& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path.string();
}

std::string DevZero(const std::filesystem::path&) {
    return "/dev/zero";
}

std::string Directory(const std::filesystem::path& path) {
    std::filesystem::create_directory(path);
    return path.string();
}

class CheckNotADocument : public testing::TestWithParam<NotADocument> {};

TEST_P(CheckNotADocument, IsRefusedWithItsReason) {
    test_support::ScratchDirectory folder;
    const std::string given = GetParam().make(std::filesystem::path(folder.path()) / "doc.json");
    // The guard only ends a run that hangs or reads without end.
    const test_support::ProgramRun run = test_support::RunProgram(
        {KESTROVE_HOST_PROGRAM, "check-document", given}, {}, std::chrono::seconds(60));
    EXPECT_EQ(run.out + run.err, GetParam().reason != nullptr
                                     ? given + " " + GetParam().reason + "\n"
                                     : std::string(kTooLarge));
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Things, CheckNotADocument,
    testing::Values(NotADocument{"HugeSparseFile", &HugeSparseFile, nullptr},
                    NotADocument{"FifoWithoutWriter", &FifoWithoutWriter, "is not a regular file"},
                    NotADocument{"DevZero", &DevZero, "is not a regular file"},
                    NotADocument{"Directory", &Directory, "is not a regular file"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
