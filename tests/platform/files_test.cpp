/*
 * Checks the platform's file functions against a real temporary directory, and its resource
 * functions in a program that has no resources. The fixture makes one directory with one small
 * JSON file before each of its tests and removes both afterwards. The resource tests need no files
 * and stand outside the fixture.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text_conversion.h"

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ks-platform-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        // A non-ASCII name checks that the wide path reaches the system as UTF-8.
        file = directory + "/caf\xC3\xA9.json";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("{\"a\":1}", out);
        std::fclose(out);
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the file has to go first.
        unlink(file.c_str());
        rmdir(directory.c_str());
    }
    std::string directory, file;
};

TEST_F(FilesTest, OnlyRegularFilesExist) {
    EXPECT_TRUE(platform::IsExistingFile(platform::Utf8ToWide(file)));
    EXPECT_FALSE(platform::IsExistingFile(platform::Utf8ToWide(directory)));
    EXPECT_FALSE(platform::IsExistingFile(platform::Utf8ToWide(directory + "/missing.json")));
    EXPECT_FALSE(platform::IsExistingFile(WideString()));
}

TEST_F(FilesTest, OpensByWidePath) {
    std::FILE* in = platform::OpenFile(platform::Utf8ToWide(file), "rb");
    ASSERT_NE(in, nullptr);
    char content[16] = {};
    const std::size_t read = std::fread(content, 1, sizeof content - 1, in);
    std::fclose(in);
    EXPECT_EQ(std::string(content, read), "{\"a\":1}");
    EXPECT_EQ(platform::OpenFile(platform::Utf8ToWide(directory + "/missing.json"), "rb"), nullptr);
}

// As on Windows, where a directory cannot be opened as a file.
TEST_F(FilesTest, DoesNotOpenADirectory) {
    EXPECT_EQ(platform::OpenFile(platform::Utf8ToWide(directory), "rb"), nullptr);
}

TEST(ResourcesTest, NoEmbeddedTableMeansNoResource) {
    // The starting text shows that a failed lookup leaves the caller's string alone instead of
    // clearing it.
    std::string bytes = "untouched";
    EXPECT_FALSE(platform::LoadModuleResource("EDIF", 102, &bytes));
    EXPECT_EQ(bytes, "untouched");
}

TEST(ResourcesTest, ExecutablesCarryNoStringResources) {
    WideString text;
    EXPECT_FALSE(platform::LoadFileStringResource(platform::ExecutablePath(), 720, 20, &text));
    EXPECT_TRUE(text.empty());
}

}  // namespace
