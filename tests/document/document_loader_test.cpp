/*
 * Loads definition documents through Edif::LoadDocumentFrom and checks four results: the return
 * value, the global Edif::sdk, Edif::documentFromDisk and the error boxes shown. The fixture
 * supplies the inputs: a temporary directory tree for files on disk, and a callback that plays the
 * embedded resource. The two kinds of source hold documents with different action counts, so the
 * count in the built SDK tells which one was read. Because the results live in globals, the
 * fixture needs Edif::sdk to be null before a test and deletes it afterwards. Two further tests
 * call LoadDefinitionDocument and ChooseLanguage without injected sources.
 */
#include <gtest/gtest.h>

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
#include "tests/document/observed_boxes.h"
#include "tests/support/unique_directory.h"

namespace {

namespace fs = std::filesystem;
using document_test::kMarker;
using document_test::ObservedBox;

WideString W(const fs::path& path) {
    return platform::Utf8ToWide(path.string());
}

// Builds a small valid document whose only variable part is its number of empty actions:
// Document(2) ends in "Actions":[{},{}]}}. The tests put 3 in the resource and 2 on disk.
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
    void SetUp() override {
        // A load keeps an SDK that already exists, so one left over from another test would hide
        // what this test builds.
        ASSERT_EQ(Edif::sdk, nullptr);
        root = test_support::MakeUniqueDirectory("kestrove-load-");
        fs::create_directories(root / "module");
        fs::create_directories(root / "exe" / "Data" / "Runtime");
        Edif::documentFromDisk = false;
        std::strcpy(Edif::languageCode, "EN");
    }
    void TearDown() override {
        // The delete does nothing after a failed load, where the pointer is null. After a good
        // one, delete leaves the pointer variable alone, so the check below holds only if the
        // SDK's destructor clears the global.
        delete Edif::sdk;
        EXPECT_EQ(Edif::sdk, nullptr);
        fs::remove_all(root);
    }

    // The directory must already exist. The temporary stream closes at the end of the statement,
    // so the bytes are on disk before the loader looks for them, and binary mode keeps line ends
    // as given.
    void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    Edif::DocumentSources Sources(std::optional<std::string> resource) {
        Edif::DocumentSources sources;
        // Neither the module nor the executable is created; the tests only place documents in the
        // directories these paths name.
        sources.modulePath = W(root / "module" / "KestroveGameAPI.mfx");
        sources.executablePath = W(root / "exe" / "game.exe");
        sources.languageCode = "EN";
        sources.fileExists = &platform::IsExistingFile;
        // Captures the resource by value, since the callback outlives this call. With nullopt it
        // returns false and leaves the bytes untouched, which means there is no resource.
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

TEST_F(DocumentLoad, CopyOnDiskWinsOverTheResource) {
    WriteFile(root / "exe" / "KestroveGameAPI.json", Document(2));
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), 0);
    ASSERT_NE(Edif::sdk, nullptr);
    EXPECT_EQ(Edif::sdk->actionInfos.size(), 2u);
    EXPECT_TRUE(Edif::documentFromDisk);
    EXPECT_TRUE(observed.Boxes().empty());
}

TEST_F(DocumentLoad, BrokenCopyOnDiskIsReportedEvenThoughTheResourceIsValid) {
    // The x is the eighth character of the JSON text, counting {"a":1 and the space as seven, so
    // the reported position leaves the marker out.
    WriteFile(root / "module" / "KestroveGameAPI.EN.json", std::string(kMarker) + R"({"a":1 x})");
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), -1);
    EXPECT_EQ(Edif::sdk, nullptr);
    // The flag is set by finding the copy, not by parsing it, so it stays true after the failure.
    EXPECT_TRUE(Edif::documentFromDisk);
    const std::vector<ObservedBox> expected = {
        {"Error parsing JSON - KestroveGameAPI",
         "JSON file for KestroveGameAPI couldn't be parsed:\nLine 1, char 8: Unexpected `x` in "
         "object"}};
    EXPECT_EQ(observed.Boxes(), expected);
}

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
    // The search accepts its first candidate, and the failed read ends the load: the valid
    // resource with 3 actions is not used as a fallback.
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, sources), -1);
    EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{kNotFound});
    EXPECT_EQ(Edif::sdk, nullptr);
}

TEST_F(DocumentLoad, LaterLoadParsesAgainButKeepsTheFirstSdk) {
    fusion::ModuleInterface first{};
    ASSERT_EQ(Edif::LoadDocumentFrom(&first, Sources(Document(3))), 0);
    Edif::SDK* built = Edif::sdk;
    WriteFile(root / "exe" / "Data" / "Runtime" / "KestroveGameAPI.json", Document(2));
    EXPECT_EQ(Edif::LoadDocumentFrom(nullptr, Sources(Document(3))), 0);
    EXPECT_EQ(Edif::sdk, built);
    EXPECT_EQ(Edif::sdk->actionInfos.size(), 3u);
    // The later call passed a null interface, yet the SDK still holds the one from the first load.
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
    EXPECT_EQ(Edif::sdk->actionInfos.size(), 41u);
    EXPECT_EQ(Edif::sdk->conditionInfos.size(), 32u);
    EXPECT_EQ(Edif::sdk->expressionInfos.size(), 58u);
    EXPECT_FALSE(Edif::documentFromDisk);
    EXPECT_TRUE(observed.Boxes().empty());

    std::string embedded;
    ASSERT_TRUE(platform::LoadModuleResource("EDIF", 102, &embedded));
    // Ties the embedded bytes to the document that shipped_document_test.cpp examines, so its
    // findings hold for the resource too.
    EXPECT_EQ(embedded, document_test::ShippedDocument());
}

TEST(ChooseLanguage, WithoutTheApplicationsStringResourceTheLanguageIsEnglish) {
    // Linux executables carry no string tables, so this is the whole story here.
    std::strcpy(Edif::languageCode, "FR");
    Edif::ChooseLanguage();
    EXPECT_STREQ(Edif::languageCode, "EN");
}

}  // namespace
