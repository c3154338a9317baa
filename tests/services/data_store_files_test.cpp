/*
 * Checks how file content becomes the encoded text of a request, first from bytes in memory
 * through EncodeFileContent, then from real files through ReadEncodedFileContent. Both return an
 * empty optional when there is nothing to send, which differs from the empty text of an empty
 * content. The disk tests share a fixture that gives each its own directory.
 */
#include "services/account/data_store_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/text_conversion.h"
#include "services/requests.h"
#include "tests/support/unique_directory.h"

namespace {

using namespace std::string_literals;

const RequestDescription& kAction = requests::kSetGameDataFromFile;

// The marker keeps refused content apart from content that encodes to an empty text.
std::string Encoded(std::string_view bytes) {
    const auto content = EncodeFileContent(bytes);
    return content ? platform::WideToUtf8(*content) : "<not sent>";
}

TEST(FileContent, EncodesEachByteOnItsOwn) {
    EXPECT_EQ(Encoded(""), "");
    EXPECT_EQ(Encoded("line one\r\nline two\r\n"), "line+one%0D%0Aline+two%0D%0A");
    EXPECT_EQ(Encoded("a&b=c"), "a%26b%3Dc");
    // Without the s suffix the literal itself would end at the zero byte, and the encoder would
    // never see what follows it.
    EXPECT_EQ(Encoded("before\0after"s), "before");
    EXPECT_EQ(Encoded("\0after"s), "");
}

TEST(FileContent, BytesAboveAsciiBecomeTheirOwnEscape) {
    std::string bytes;
    std::string expected;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        bytes.push_back(static_cast<char>(byte));
        // Room for "%", two hex digits and the terminating zero.
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", byte);
        expected += escape;
    }
    EXPECT_EQ(Encoded(bytes), expected);
}

TEST(FileContent, LimitCountsEncodedCharacters) {
    EXPECT_EQ(EncodeFileContent(std::string(500000, 'a'))->size(), 500000u);
    EXPECT_FALSE(EncodeFileContent(std::string(500001, 'a')));
    // 200 000 bytes, but 600 000 characters once encoded.
    EXPECT_FALSE(EncodeFileContent(std::string(200000, '&')));
    // 166666 escapes of 3 characters make 499998, and "ab" fills the limit of 500000 exactly; one
    // more letter is refused.
    EXPECT_EQ(EncodeFileContent(std::string(166666, '&') + "ab")->size(), 500000u);
    EXPECT_FALSE(EncodeFileContent(std::string(166666, '&') + "abc"));
}

class FileOnDisk : public testing::Test {
protected:
    void SetUp() override { directory = test_support::MakeUniqueDirectory("ks-files-"); }
    void TearDown() override { std::filesystem::remove_all(directory); }

    WideString Write(const std::string& name, const std::string& bytes) {
        const auto path = directory / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Binary mode keeps line ends as given on Windows too.
        std::ofstream(path, std::ios::binary) << bytes;
        return platform::Utf8ToWide(path.string());
    }

    std::filesystem::path directory;
};

TEST_F(FileOnDisk, ReadsTheWholeFileInBinary) {
    const auto content = ReadEncodedFileContent(Write("data.txt", "a\r\nb\0c\xE9"s), kAction);
    ASSERT_TRUE(content);
    // CR and LF both survive the read, and the zero byte ends the text after "b".
    EXPECT_EQ(platform::WideToUtf8(*content), "a%0D%0Ab");
}

TEST_F(FileOnDisk, ReadsBytesAboveAsciiAndUtf8Names) {
    // The name is split because "e" is a hex digit and would otherwise be taken into the \xA9
    // escape.
    const auto content = ReadEncodedFileContent(Write("donn\xC3\xA9"
                                                      "es.bin",
                                                      "\xC3\xA9\xFF"),
                                                kAction);
    ASSERT_TRUE(content);
    EXPECT_EQ(platform::WideToUtf8(*content), "%C3%A9%FF");
}

TEST_F(FileOnDisk, MissingFileWritesOneErrorLine) {
    const WideString path = platform::Utf8ToWide((directory / "caf\xC3\xA9.txt").string());
    // Capture has to start before the read and is collected before the checks; the exact
    // comparison then rules out any second line.
    testing::internal::CaptureStderr();
    const auto content = ReadEncodedFileContent(path, kAction);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(content);
    EXPECT_EQ(written, "Unable to open file: " + (directory / "caf\xC3\xA9.txt").string() + "\n");
}

}  // namespace
