/*
 * Checks how the definition document is located, read and turned into the SDK object, and which
 * box appears when that goes wrong. Apart from the test of the module's own resource, loads get
 * their paths, existence check and resource reader from a DocumentSources value, so a temporary
 * directory can play the installation. The outcome is read back from the return code, the globals
 * Edif::sdk and Edif::documentFromDisk, and the observed boxes. Because those globals outlast a
 * test, the fixture resets them first and destroys the SDK afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/resources.h"
#include "platform/text_conversion.h"
#include "sdk/document_loader.h"
#include "sdk/module_state.h"
#include "sdk/sdk.h"
#include "tests/sdk/document/observed_boxes.h"
#include "tests/support/shipped_document.h"
#include "tests/support/unique_directory.h"
#include "tests/support/watchdog.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using document_test::kMarker;
using document_test::ObservedBox;

WideString W(const fs::path& path) {
    return platform::Utf8ToWide(path.string());
}

// The number of empty action objects serves as a fingerprint: Document(2) holds [{},{}], so two
// entries in actionInfos show which text was loaded.
std::string Document(int actions) {
    std::string body = R"({"Identifier":"KSTV","Dependencies":"","Test":{"Actions":[)";
    for (int i = 0; i < actions; ++i) {
        body += i == 0 ? "{}" : ",{}";
    }
    return std::string(kMarker) + body + "]}}";
}

const ObservedBox kNotFound{"Couldn't find JSON - KestroveGameAPI",
                            "JSON file for KestroveGameAPI not found on disk or in MFX resources"};

class DocumentLoad : public testing::Test {
protected:
    // A leftover SDK would be kept by the next load, so its absence is asserted before anything
    // else. The directories are those the search looks in, and they hold no document yet.
    void SetUp() override {
        ASSERT_EQ(Edif::sdk, nullptr);
        root = test_support::MakeUniqueDirectory("kestrove-load-");
        fs::create_directories(root / "module");
        fs::create_directories(root / "exe" / "Data" / "Runtime");
        Edif::documentFromDisk = false;
        std::strcpy(Edif::languageCode, "EN");
    }
    // Deleting the SDK is expected to clear the global pointer as well; the assertion at the start
    // of the next SetUp depends on it.
    void TearDown() override {
        delete Edif::sdk;
        EXPECT_EQ(Edif::sdk, nullptr);
        fs::remove_all(root);
    }

    void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Neither the .mfx nor the .exe is created; their paths only tell the search where to look. An
    // empty optional makes loadResource return false, as for a module without the resource.
    Edif::DocumentSources Sources(std::optional<std::string> resource) {
        Edif::DocumentSources sources;
        sources.modulePath = W(root / "module" / "KestroveGameAPI.mfx");
        sources.executablePath = W(root / "exe" / "game.exe");
        sources.languageCode = "EN";
        sources.fileExists = &platform::IsExistingFile;
        // The text is captured by value, because the function is called after the parameter of
        // Sources is gone.
        sources.loadResource = [resource](std::string* bytes) {
            if (resource) {
                *bytes = *resource;
            }
            return resource.has_value();
        };
        return sources;
    }

    fs::path root;
    document_test::ObservedBoxes observed;
};

TEST_F(DocumentLoad, ResourceServesWhenNothingIsOnDisk) {
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), 0);
    ASSERT_NE(Edif::sdk, nullptr);
    EXPECT_EQ(Edif::sdk->actionInfos.size(), 3u);
    EXPECT_FALSE(Edif::documentFromDisk);
    EXPECT_TRUE(observed.Boxes().empty());
}

// Two actions on disk against three in the resource let the size show which text was used.
TEST_F(DocumentLoad, CopyOnDiskWinsOverTheResource) {
    WriteFile(root / "exe" / "KestroveGameAPI.json", Document(2));
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), 0);
    ASSERT_NE(Edif::sdk, nullptr);
    EXPECT_EQ(Edif::sdk->actionInfos.size(), 2u);
    EXPECT_TRUE(Edif::documentFromDisk);
    EXPECT_TRUE(observed.Boxes().empty());
}

TEST_F(DocumentLoad, BrokenCopyOnDiskIsReportedEvenThoughTheResourceIsValid) {
    // In {"a":1 x} the x is the eighth character, the position the expected box names.
    WriteFile(root / "module" / "KestroveGameAPI.EN.json", std::string(kMarker) + R"({"a":1 x})");
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), -1);
    EXPECT_EQ(Edif::sdk, nullptr);
    // The flag tells where the text came from, not whether it parsed.
    EXPECT_TRUE(Edif::documentFromDisk);
    const std::vector<ObservedBox> expected = {
        {"Error parsing JSON - KestroveGameAPI",
         "JSON file for KestroveGameAPI couldn't be parsed:\nLine 1, char 8: Unexpected `x` in "
         "object"}};
    EXPECT_EQ(observed.Boxes(), expected);
}

// The carriage return between the digit and the line feed spoils the marker. Since the resource
// was found, the box speaks of parsing and not of a missing document.
TEST_F(DocumentLoad, MarkerFaultInTheResourceIsAParseError) {
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources("//1\r\n{\"Test\":{\"Actions\":[]}}")), -1);
    const std::vector<ObservedBox> expected = {
        {"Error parsing JSON - KestroveGameAPI",
         "JSON file for KestroveGameAPI couldn't be parsed:\nJSON was not minified; does not "
         "start with //."}};
    EXPECT_EQ(observed.Boxes(), expected);
    EXPECT_EQ(Edif::sdk, nullptr);
}

TEST_F(DocumentLoad, NoDocumentAnywhere) {
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(std::nullopt)), -1);
    EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{kNotFound});
    EXPECT_EQ(Edif::sdk, nullptr);
}

TEST_F(DocumentLoad, FileThatCannotBeOpenedCountsAsNotFound) {
    Edif::DocumentSources sources = Sources(Document(3));
    // The file vanishes between the search and the read.
    sources.fileExists = [](const WideString&) { return true; };
    // The valid resource is not tried as a second choice: once the search has settled on a path,
    // failing to open it ends the load.
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, sources), -1);
    EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{kNotFound});
    EXPECT_EQ(Edif::sdk, nullptr);
}

// The second load returns 0 for a text with two actions, yet the SDK keeps its address, its three
// actions and the interface pointer from the first call.
TEST_F(DocumentLoad, LaterLoadParsesAgainButKeepsTheFirstSdk) {
    fusion::ModuleInterface first{};
    ASSERT_EQ(Edif::LoadDocumentFrom(&first, Sources(Document(3))), 0);
    Edif::SDK* built = Edif::sdk;
    WriteFile(root / "exe" / "Data" / "Runtime" / "KestroveGameAPI.json", Document(2));
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), 0);
    EXPECT_EQ(Edif::sdk, built);
    EXPECT_EQ(Edif::sdk->actionInfos.size(), 3u);
    EXPECT_EQ(Edif::sdk->moduleInterface, &first);

    // A broken copy still fails the later load, while the SDK object stays.
    WriteFile(root / "exe" / "Data" / "Runtime" / "KestroveGameAPI.json",
              std::string(kMarker) + "[");
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), -1);
    EXPECT_EQ(Edif::sdk, built);
}

TEST_F(DocumentLoad, TheModulesOwnResourceIsTheShippedDocument) {
    // Nothing named after this test program lies beside it, so the embedded
    // resource "EDIF" 102 is what gets loaded.
    EXPECT_EQ(Edif::LoadDefinitionDocument(nullptr), 0);
    ASSERT_NE(Edif::sdk, nullptr);
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    // Without this, a count of zero on both sides would satisfy the comparison of actions.
    ASSERT_GT(counts.actions, 0);
    EXPECT_EQ(Edif::sdk->actionInfos.size(), static_cast<std::size_t>(counts.actions));
    EXPECT_EQ(Edif::sdk->conditionInfos.size(), static_cast<std::size_t>(counts.conditions));
    EXPECT_EQ(Edif::sdk->expressionInfos.size(), static_cast<std::size_t>(counts.expressions));
    EXPECT_FALSE(Edif::documentFromDisk);
    EXPECT_TRUE(observed.Boxes().empty());

    // Equal counts could hide altered content, so the embedded bytes are compared with the shipped
    // text as a whole.
    std::string embedded;
    ASSERT_TRUE(platform::LoadModuleResource("EDIF", 102, &embedded));
    EXPECT_EQ(embedded, document_test::ShippedDocument());
}

// What may stand where the document is looked for without being a document to
// read whole. Each is refused at once, with its reason, however it got past the
// search: a search that takes every name that exists stands for a file swapped
// after the search (or a system whose search lets it through).
struct StandIn {
    const char* name;
    void (*make)(const fs::path& path);
    // Why it is not read, in the trace line beside the box "Couldn't find JSON";
    // null for what is read, and refused as too large.
    const char* reason;
};

const ObservedBox kTooLarge{"Error parsing JSON - KestroveGameAPI",
                            "JSON file for KestroveGameAPI couldn't be parsed:\nJSON was too "
                            "large; more than 8388608 bytes."};

class HostileDocument : public DocumentLoad, public testing::WithParamInterface<StandIn> {
protected:
    // The only place searched for that the tree has: beside the module.
    fs::path Place() const { return root / "module" / "KestroveGameAPI.EN.json"; }

    // Expects the load to fail and picks the evidence by reason. Without a reason the file was
    // read and the box names the size limit. With one the box is the ordinary not-found one, so
    // only the trace line shows why the path was refused.
    void LoadsWithinItsLimit(const Edif::DocumentSources& sources) {
        GetParam().make(Place());
        // Reading a pipe or an endless device could block for good. The named object lives until
        // the helper returns, so the load runs under it.
        const test_support::Watchdog watchdog(std::string("loading ") + GetParam().name,
                                              std::chrono::seconds(120));
        EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, sources), -1);
        EXPECT_EQ(Edif::sdk, nullptr);
        if (GetParam().reason == nullptr) {
            EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{kTooLarge});
        } else {
            EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{kNotFound});
            const std::vector<std::string> expected = {"KestroveGameAPI: the definition document " +
                                                       Place().string() + " " + GetParam().reason +
                                                       ".\n"};
            EXPECT_EQ(observed.TraceLines(), expected);
        }
    }
};

TEST_P(HostileDocument, TheSearchReadsOnlyARegularFileAndNoMoreThanTheLimit) {
    // The huge file is a regular file, so the search accepts it and the load fails on its size
    // although the resource is valid.
    if (GetParam().reason == nullptr) {
        LoadsWithinItsLimit(Sources(Document(3)));
        EXPECT_TRUE(Edif::documentFromDisk);
        return;
    }
    // Passed over: the resource serves.
    GetParam().make(Place());
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), 0);
    EXPECT_FALSE(Edif::documentFromDisk);
    EXPECT_TRUE(observed.Boxes().empty());
}

TEST_P(HostileDocument, WhatGetsPastTheSearchIsReadWithinItsLimit) {
    Edif::DocumentSources sources = Sources(Document(3));
    // Unlike platform::IsExistingFile, exists accepts directories, pipes and devices too. The
    // error_code overload returns false on trouble instead of throwing.
    sources.fileExists = [](const WideString& path) {
        std::error_code ignored;
        return fs::exists(fs::path(platform::WideToUtf8(path)), ignored);
    };
    LoadsWithinItsLimit(sources);
}

// A sparse file: far above the limit, yet it costs no disk.
void MakeHugeFile(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "//1\n";
    // The size is 17179869184 bytes, too much for a 32-bit int, hence the wide type before the
    // shift.
    fs::resize_file(path, std::uintmax_t{16} << 30);
}

void MakeDirectory(const fs::path& path) {
    fs::create_directory(path);
}

#ifndef _WIN32
// Opening a pipe for reading normally waits until something opens it for writing, and here nothing
// does.
void MakeFifoWithoutWriter(const fs::path& path) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

// The type has to be judged by the link's target, a device that delivers zero bytes without end.
void MakeEndlessDevice(const fs::path& path) {
    fs::create_symlink("/dev/zero", path);
}
#endif

const StandIn kStandIns[] = {
    {"HugeSparseFile", &MakeHugeFile, nullptr},
#ifdef _WIN32
    // Windows does not open a directory as a file at all.
    {"Directory", &MakeDirectory, "cannot be opened"},
#else
    {"Directory", &MakeDirectory, "is not a regular file"},
    {"FifoWithoutWriter", &MakeFifoWithoutWriter, "is not a regular file"},
    {"DevZero", &MakeEndlessDevice, "is not a regular file"},
#endif
};

// The name becomes part of the test's name, so entries need distinct names made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(StandIns, HostileDocument, testing::ValuesIn(kStandIns),
                         [](const auto& info) { return info.param.name; });

TEST(ChooseLanguage, WithoutTheApplicationsStringResourceTheLanguageIsEnglish) {
    // Linux executables carry no string tables, so this is the whole story here.
    std::strcpy(Edif::languageCode, "FR");
    // Starting from FR shows that EN is written by the call and not merely left over.
    Edif::ChooseLanguage();
    EXPECT_STREQ(Edif::languageCode, "EN");
}

}  // namespace
