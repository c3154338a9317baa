#include "sdk/host_bridge.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/extension/hosted_extension.h"

namespace {

using core_test::HostedExtension;

// A copy by value, so later writes to the header leave a snapshot unchanged.
struct HeaderWords {
    std::int32_t word320, word324, word1328;
    fusion::EventProgram* program;
};

HeaderWords Read(const fusion::RunHeader& header) {
    return {header.word320, header.word324, header.word1328, header.eventProgram};
}

// A condition generated from inside the events of another must give the
// runtime's bookkeeping back to the outer generation exactly as it was.
TEST(HostBridge, NestedGenerationRestoresTheOuterValues) {
    HostedExtension hosted;
    fusion::RunHeader& header = *hosted.runtime.runHeader();
    Edif::HostBridge& bridge = hosted.ext->bridge;
    fusion::EventProgram outsideProgram{};
    header.word320 = 1000;
    header.word324 = 7;
    header.word1328 = 55;
    header.eventProgram = &outsideProgram;

    std::uint32_t outerCount = 0, innerCount = 0;
    HeaderWords outerSeen{}, innerSeen{}, afterInner{};
    hosted.runtime.AddEvent(5, [&] {
        outerCount = Edif::GeneratedConditionCount();
        outerSeen = Read(header);
        header.word1328 = 77;  // the runtime's own use while it runs events
        bridge.GenerateEvent(6);
        afterInner = Read(header);
    });
    hosted.runtime.AddEvent(6, [&] {
        innerCount = Edif::GeneratedConditionCount();
        innerSeen = Read(header);
        // Spoils the three words on purpose: if the bridge did not restore them, the outer event
        // would find -1 in afterInner.
        header.word320 = -1;
        header.word324 = -1;
        header.word1328 = -1;
    });
    // Replaces the evaluation that would generate condition 31 as well, so the list at the end
    // holds 5 and 6 alone.
    hosted.runtime.SetConditionEvaluator([](fusion::ObjectRecord*, int) { return 1; });

    bridge.GenerateEvent(5);

    EXPECT_EQ(innerCount, outerCount + 1);
    EXPECT_EQ(outerSeen.word320, static_cast<std::int32_t>(1000 + outerCount));
    EXPECT_EQ(outerSeen.word324, 0);
    // Each generation adds its own count to the word320 it finds. With an outer count of 1, the
    // outer event sees 1001 and the inner one 1001 + 2 = 1003.
    EXPECT_EQ(innerSeen.word320, static_cast<std::int32_t>(1000 + outerCount + innerCount));
    EXPECT_EQ(innerSeen.word324, 0);
    EXPECT_EQ(innerSeen.word1328, 77);
    // Back in the outer events: what they saw, with their own change to 1328.
    EXPECT_EQ(afterInner.word320, outerSeen.word320);
    EXPECT_EQ(afterInner.word324, 0);
    EXPECT_EQ(afterInner.word1328, 77);
    EXPECT_EQ(afterInner.program, outerSeen.program);
    // Back outside: all four as they were before.
    EXPECT_EQ(header.word320, 1000);
    EXPECT_EQ(header.word324, 7);
    EXPECT_EQ(header.word1328, 55);
    EXPECT_EQ(header.eventProgram, &outsideProgram);
    EXPECT_EQ(hosted.runtime.generated(), (std::vector<int>{5, 6}));
}

TEST(HostBridge, CopyStringOfAnEmptyTextIsATerminatorAlone) {
    HostedExtension hosted;
    const WideChar* copy = hosted.ext->bridge.CopyString(WideStringView());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], WideChar(0));
    EXPECT_EQ(hosted.runtime.StringAllocationSize(copy), 2u);
}

TEST(HostBridge, CopyStringCopiesIntoTheRuntimesBuffer) {
    HostedExtension hosted;
    const WideString text = WIDE("Jos\u00E9 \U0001F600");
    const WideChar* copy = hosted.ext->bridge.CopyString(text);
    ASSERT_NE(copy, text.data());
    // The text has 7 units, as the last character takes a surrogate pair; with the terminator that
    // makes 8 units, or 16 bytes.
    EXPECT_EQ(hosted.runtime.StringAllocationSize(copy), (text.size() + 1) * 2);
    EXPECT_EQ(WideString(copy), text);
}

}  // namespace
