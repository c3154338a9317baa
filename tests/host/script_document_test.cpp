// The document a script is checked against, read beside the module as the
// module reads it: no more of it than a document may hold, so that a huge file
// named like the document costs no more than a document at the limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/dynamic_library.h"
#include "sdk/document/json_document.h"
#include "tests/support/child_process.h"
#include "tools/host/script_document.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDocument[] =
    "//1\n{\"Identifier\":\"PRBE\",\"UK English\":{\"Actions\":[{\"Description\":\"On "
    "disk\",\"Parameters\":[]}]}}";

// The process's peak resident memory so far, in bytes.
std::uint64_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

// Makes the document at `path`; returns the error ReadModuleDocument gives,
// "" when it reads the document.
struct DocumentOnDisk {
    const char* name;
    std::string (*make)(const fs::path& path);
};

std::string ADocument(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << kDocument;
    return "";
}

// Far past the limit, and yet small enough that a reader without one
// fails by the memory it takes rather than taking the machine's.
std::string LargerThanADocumentMayBe(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << kDocument;
    fs::resize_file(path, std::uintmax_t{256} << 20);  // sparse: costs no disk
    return "the module's document (" + path.string() +
           ") does not parse: JSON was too large; more than 8388608 bytes.";
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTROVE_SHADOWED_MEMORY 1
#endif
#endif
#ifdef KESTROVE_SHADOWED_MEMORY
constexpr std::uint64_t kShadowFactor = 2;
#else
constexpr std::uint64_t kShadowFactor = 1;
#endif

class DocumentBesideTheModule : public testing::TestWithParam<DocumentOnDisk> {};

TEST_P(DocumentBesideTheModule, IsReadAsTheModuleReadsIt) {
    test_support::ScratchDirectory folder;
    const std::string module =
        folder.Write("KestroveProbe.mfx", test_support::ReadFile(KESTROVE_PROBE_MODULE));
    std::string error;
    const std::unique_ptr<platform::DynamicLibrary> library =
        platform::DynamicLibrary::Open(module, &error);
    ASSERT_NE(library, nullptr) << error;
    const std::string expected = GetParam().make(fs::path(folder.path()) / "KestroveProbe.json");

    host::ScriptDocument document;
    const std::uint64_t peakBefore = PeakMemory();
    const bool read = host::ReadModuleDocument(module, *library, &document, &error);
    const std::uint64_t growth = PeakMemory() - peakBefore;
    EXPECT_EQ(read, expected.empty());
    EXPECT_EQ(read ? "" : error, expected);
    if (read) {
        ASSERT_EQ(document.actions.size(), 1u);
        EXPECT_EQ(document.actions[0].description, "On disk");
    }
    // The bytes of a document at the limit, with room for the copies of a
    // growing text (and, under ThreadSanitizer, for the shadow of each byte).
    EXPECT_LE(growth, kShadowFactor * 4 * Edif::json::kMaxDocumentBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentBesideTheModule,
                         testing::Values(DocumentOnDisk{"ADocument", &ADocument},
                                         DocumentOnDisk{"LargerThanADocumentMayBe",
                                                        &LargerThanADocumentMayBe}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
