// kestrove-host check-document, run as the program it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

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

std::string EveryEntry() {
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    EXPECT_GT(counts.actions, 0);
    return "ok: " + std::to_string(counts.actions) + " actions, " +
           std::to_string(counts.conditions) + " conditions, " +
           std::to_string(counts.expressions) + " expressions, 2 properties\n";
}

std::string SourceNote(const std::string& path) {
    return path +
           " is the readable source form, without the marker line; the module reads the built "
           "document, resources/KestroveGameAPI.json in the build tree, which the build makes "
           "from it.\n";
}

// The shipped document as `change` leaves it, in its built form (marker line
// first) or, when `source` is set, as JSON without the marker.
std::string ShippedDocument(void (*change)(nlohmann::ordered_json& root), bool source = false) {
    const std::string shipped = test_support::ReadFile(KESTROVE_DOCUMENT_PATH);
    const std::size_t lineEnd = shipped.find('\n');
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(shipped.substr(lineEnd + 1));
    change(root);
    return (source ? "" : shipped.substr(0, lineEnd + 1)) + root.dump();
}

nlohmann::ordered_json& Language(nlohmann::ordered_json& root) {
    return root["UK English"];
}

const char kMarkerRule[] =
    "The first line must be // and digits only, ended by a line feed without a carriage "
    "return.\n";

// The project's own document in both its forms, and each form broken: what the
// check says, line by line. A file without the marker line is read as the
// readable source, as JSON; the module itself reads only the built form.
struct DocumentCase {
    const char* name;
    // The file to check: a path, or (when `bytes` is set) a file written with them.
    const char* path;
    std::string (*bytes)();
    // The expected output, of the path checked.
    std::string (*expected)(const std::string& path);
    int status;
};

const DocumentCase kDocumentCases[] = {
    {"TheSourceDocument", KESTROVE_SOURCE_DIR "/resources/kestrove.json", nullptr,
     [](const std::string& path) { return EveryEntry() + SourceNote(path); }, 0},
    {"TheBuiltDocument", KESTROVE_DOCUMENT_PATH, nullptr,
     [](const std::string&) { return EveryEntry(); }, 0},
    {"ASourceThatDoesNotParse", nullptr,
     [] { return std::string("{\n    \"Identifier\": \"KSTV\",\n    \"UK English\" {}\n}\n"); },
     [](const std::string& path) {
         return "JSON file for KestroveGameAPI couldn't be parsed:\nLine 3, char 18: Expected : "
                "before {\n" +
                SourceNote(path);
     },
     1},
    {"ASourceWithoutALanguage", nullptr, [] { return std::string("{\"Identifier\": \"KSTV\"}"); },
     [](const std::string& path) {
         return "The JSON parser could not find a JSON object to use for current language.\n" +
                SourceNote(path);
     },
     1},
    {"ABuiltDocumentWithoutALanguage", nullptr,
     [] { return std::string("//638536428026188047\n{\"Identifier\":\"KSTV\"}"); },
     [](const std::string&) {
         return std::string(
             "The JSON parser could not find a JSON object to use for current language.\n");
     },
     1},
    {"ABuiltDocumentWithABrokenMarker", nullptr,
     [] {
         return std::string("//638536428026188047\r\n{\"Identifier\":\"KSTV\",\"UK English\":{}}");
     },
     [](const std::string&) {
         return "JSON file for KestroveGameAPI couldn't be parsed:\nJSON was not minified; does "
                "not start with //.\n" +
                std::string(kMarkerRule);
     },
     1},
    {"TheLastLanguageIsCounted", nullptr,
     [] {
         return ShippedDocument([](nlohmann::ordered_json& root) {
             const nlohmann::ordered_json last = Language(root);
             root.erase("UK English");
             root["A"] = {{"Actions", nlohmann::ordered_json::array({{}})}};
             root["UK English"] = last;
         });
     },
     [](const std::string&) { return EveryEntry(); }, 0},
    // What the module refuses at Initialize, in its own boxes: its checks run.
    {"AnUnknownParameterType", nullptr,
     [] {
         return ShippedDocument([](nlohmann::ordered_json& root) {
             Language(root)["Actions"][3]["Parameters"][0][0] = "Strng";
         });
     },
     [](const std::string&) {
         return std::string(
             "error box \"DarkEdif Params error - KestroveGameAPI\": Error reading parameter "
             "type \"Strng\", couldn't match it to a Params value.\n");
     },
     1},
    {"AnUnknownReturnTypeInTheSource", nullptr,
     [] {
         return ShippedDocument(
             [](nlohmann::ordered_json& root) {
                 Language(root)["Expressions"][8]["Returns"] = "Txt";
             },
             true);
     },
     [](const std::string& path) {
         return "error box \"DarkEdif ExpReturnType error - KestroveGameAPI\": Error reading "
                "expression return type \"Txt\", couldn't match it to a ExpReturnType value.\n"
                "error box \"Link check error - KestroveGameAPI\": Expression ID 8: its member "
                "returns a text, the document wants an integer. The member is not linked.\n" +
                SourceNote(path);
     },
     1},
    {"AParameterOfAnotherKindThanItsMembers", nullptr,
     [] {
         return ShippedDocument([](nlohmann::ordered_json& root) {
             Language(root)["Actions"][4]["Parameters"][0][0] = "String";
         });
     },
     [](const std::string&) {
         return std::string(
             "error box \"Link check error - KestroveGameAPI\": Action ID 4: parameter index 0 "
             "is a text in the document, an integer in its member. The member is not linked.\n");
     },
     1},
};

class CheckDocumentForm : public testing::TestWithParam<DocumentCase> {};

TEST_P(CheckDocumentForm, SaysWhatItFound) {
    const DocumentCase& document = GetParam();
    test_support::ScratchDirectory folder;
    const std::string path = document.bytes != nullptr
                                 ? folder.Write("document.json", document.bytes())
                                 : std::string(document.path);
    // Standard output alone: the native stand-in also writes each box to
    // standard error.
    const test_support::ProgramRun run =
        test_support::RunProgram({KESTROVE_HOST_PROGRAM, "check-document", path});
    EXPECT_EQ(run.out, document.expected(path));
    EXPECT_EQ(run.status, document.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckDocumentForm, testing::ValuesIn(kDocumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckDocument, ReportsTheParserMessageAsTheBoxShowsIt) {
    const std::string documents[] = {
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

// The path looked for, and the system's reason.
TEST_F(CheckDocument, AMissingFileIsReported) {
    const std::string missing =
        (std::filesystem::temp_directory_path() / "no-such-kestrove.json").string();
    const Outcome outcome = Check(missing);
    EXPECT_EQ(outcome.output, "cannot read " + missing + ": No such file or directory\n");
    EXPECT_EQ(outcome.status, 1);
}

// The module whose checks run can be named, and one that does not load is said.
TEST_F(CheckDocument, RunsTheChecksOfTheModuleNamed) {
    const test_support::ProgramRun run =
        test_support::RunProgram({KESTROVE_HOST_PROGRAM, "check-document", "--module",
                                  KESTROVE_PROBE_MODULE ".none", KESTROVE_DOCUMENT_PATH});
    EXPECT_EQ(run.out.rfind("The document parses, but the module's own checks could not run: ", 0),
              0u)
        << run.out;
    EXPECT_EQ(run.status, 1);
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
