/*
 * Checks the order in which possible document paths are tried and which of them count.
 * DocumentCandidates lists the three places for one suffix; FindDocumentOnDisk goes through them
 * with the language suffix, then again with the plain name, and asks a caller's function about
 * each path until one is accepted. Apart from the last test that function is a lambda, so no files
 * are needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/text_conversion.h"
#include "sdk/document/document_search.h"
#include "tests/support/unique_directory.h"

namespace {

using Edif::DocumentCandidates;
using Edif::FindDocumentOnDisk;

WideString W(const std::string& utf8) {
    return platform::Utf8ToWide(utf8);
}

// The first candidate is the module path with mfx replaced by EN.json. The other two join the
// executable's directory and the module's file name with a forward slash, so separators may be
// mixed.
TEST(DocumentCandidates, BesideTheModuleThenInTheExecutablesDirectories) {
    const auto candidates = DocumentCandidates(WIDE("C:\\Games\\Ext\\KestroveGameAPI.mfx"),
                                               WIDE("C:\\Games"), WIDE("EN.json"));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], WIDE("C:\\Games\\Ext\\KestroveGameAPI.EN.json"));
    EXPECT_EQ(candidates[1], WIDE("C:\\Games/KestroveGameAPI.EN.json"));
    EXPECT_EQ(candidates[2], WIDE("C:\\Games/Data/Runtime/KestroveGameAPI.EN.json"));
}

// In Kestrove.v2.mfx only mfx is replaced, the dot in the directory a.b is left alone, and a name
// without a dot gains the extension. Both kinds of slash separate directories.
TEST(DocumentCandidates, OnlyTheLastDotCounts) {
    EXPECT_EQ(Edif::ReplaceExtension(WIDE("/opt/a.b/Kestrove.v2.mfx"), WIDE("json")),
              WIDE("/opt/a.b/Kestrove.v2.json"));
    EXPECT_EQ(Edif::ReplaceExtension(WIDE("/opt/module"), WIDE("json")), WIDE("/opt/module.json"));
    EXPECT_EQ(Edif::FileNamePart(WIDE("C:\\a/b\\c.json")), WIDE("c.json"));
    EXPECT_EQ(Edif::DirectoryPart(WIDE("C:\\Games\\game.exe")), WIDE("C:\\Games"));
    EXPECT_EQ(Edif::DirectoryPart(WIDE("/usr/bin/host")), WIDE("/usr/bin"));
}

struct SearchCase {
    const char* name;
    std::set<std::string> existing;
    const char* language;
    std::string expected;  // empty: nothing found
};

// googletest finds this overload by argument-dependent lookup and prints the case's name in place
// of its bytes.
void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

class DocumentSearchOrder : public testing::TestWithParam<SearchCase> {};

TEST_P(DocumentSearchOrder, TakesTheFirstExistingCandidate) {
    const SearchCase& c = GetParam();
    std::vector<std::string> asked;
    const auto found =
        FindDocumentOnDisk(WIDE("/m/X.mfx"), WIDE("/e"), c.language, [&](const WideString& path) {
            asked.push_back(platform::WideToUtf8(path));
            return c.existing.count(asked.back()) != 0;
        });
    // A search without success has to ask about all six paths, three with the language and three
    // without, in exactly this order.
    if (c.expected.empty()) {
        EXPECT_FALSE(found.has_value());
        const std::vector<std::string> all = {
            "/m/X.EN.json", "/e/X.EN.json", "/e/Data/Runtime/X.EN.json",
            "/m/X.json",    "/e/X.json",    "/e/Data/Runtime/X.json"};
        EXPECT_EQ(asked, all);
    } else {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(platform::WideToUtf8(*found), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Order, DocumentSearchOrder,
    testing::Values(
        SearchCase{"LanguageFileBesideModule", {"/m/X.EN.json", "/m/X.json"}, "EN", "/m/X.EN.json"},
        SearchCase{"LanguageSuffixFirstInEveryPlace",
                   {"/m/X.json", "/e/Data/Runtime/X.EN.json"},
                   "EN",
                   "/e/Data/Runtime/X.EN.json"},
        SearchCase{"ExecutableDirectoryBeforeDataRuntime",
                   {"/e/X.json", "/e/Data/Runtime/X.json"},
                   "EN",
                   "/e/X.json"},
        SearchCase{
            "PlainNameInDataRuntime", {"/e/Data/Runtime/X.json"}, "EN", "/e/Data/Runtime/X.json"},
        SearchCase{"OtherLanguageIgnored", {"/m/X.FR.json", "/e/X.json"}, "EN", "/e/X.json"},
        SearchCase{"ChosenLanguage", {"/m/X.EN.json", "/m/X.FR.json"}, "FR", "/m/X.FR.json"},
        SearchCase{"Nothing", {}, "EN", ""}));

TEST(DocumentSearch, SkipsPathsLongerThanTheSystemAllows) {
    // The candidate beside this module has 3 + 260 + 10 = 273 characters. It is passed over
    // without calling the function, which is why asked holds just the next path.
    const WideString longModule = WIDE("/m/") + WideString(260, WIDE('m')) + WIDE("/X.mfx");
    std::vector<WideString> asked;
    const auto found =
        FindDocumentOnDisk(longModule, WIDE("/e"), "EN", [&](const WideString& path) {
            asked.push_back(path);
            return true;
        });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, WIDE("/e/X.EN.json"));
    EXPECT_EQ(asked, std::vector<WideString>{WIDE("/e/X.EN.json")});

    // The longest path still accepted: one slash, 250 letters and the 8 characters of .EN.json
    // make 259.
    const WideString exactly259 = WIDE("/") + WideString(259 - 1 - 8, WIDE('m')) + WIDE(".EN.json");
    ASSERT_EQ(exactly259.size(), 259u);
    const auto atLimit =
        FindDocumentOnDisk(WIDE("/") + WideString(259 - 1 - 8, WIDE('m')) + WIDE(".mfx"),
                           WIDE("/e"), "EN", [](const WideString&) { return true; });
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(*atLimit, exactly259);
}

TEST(DocumentSearch, OnARealTreeADirectoryDoesNotCount) {
    namespace fs = std::filesystem;
    const fs::path root = test_support::MakeUniqueDirectory("kestrove-search-");
    fs::create_directories(root / "module" / "X.EN.json");  // a directory, not a file
    fs::create_directories(root / "exe" / "Data" / "Runtime");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // search runs.
    std::ofstream(root / "exe" / "Data" / "Runtime" / "X.EN.json") << "{}";
    // This plain name beside the module loses to the language file in the last directory, since
    // the language suffix is tried in all places first.
    std::ofstream(root / "module" / "X.json") << "{}";

    const auto found =
        FindDocumentOnDisk(W((root / "module" / "X.mfx").string()), W((root / "exe").string()),
                           "EN", &platform::IsExistingFile);
    ASSERT_TRUE(found.has_value());
    // The search joins with '/', which Windows takes as well.
    EXPECT_EQ(platform::WideToUtf8(*found), (root / "exe").string() + "/Data/Runtime/X.EN.json");
    fs::remove_all(root);
}

}  // namespace
