// Fault bodies, made piece by piece from their parts.
#include <gtest/gtest.h>

#include "tools/devserver/dev/fault_plan.h"

namespace kestrove::devserver {
namespace {

TEST(DevserverBodyPlan, SlicesRepeatedParts) {
    const BodyPlan plan({{"<", 3}, {"", 5}, {"ab", 2}, {">", 1}});
    ASSERT_EQ(plan.Size(), 8u);
    EXPECT_EQ(plan.Slice(0, 100), "<<<abab>");
    EXPECT_EQ(plan.Slice(2, 3), "<ab");
    EXPECT_EQ(plan.Slice(4, 2), "ba");
    EXPECT_EQ(plan.Slice(7, 10), ">");
    EXPECT_EQ(plan.Slice(8, 10), "");
    // Sliced in small pieces, the body is the same as in one piece.
    std::string pieces;
    for (std::uint64_t offset = 0; offset < plan.Size(); offset += 3) {
        pieces += plan.Slice(offset, 3);
    }
    EXPECT_EQ(pieces, plan.Slice(0, 8));

    const BodyPlan runs({{"x", 5}, {"yz", 2}});
    EXPECT_EQ(runs.Slice(0, 3), "xxx");
    EXPECT_EQ(runs.Slice(3, 4), "xxyz");
    EXPECT_EQ(runs.Slice(4, 100), "xyzyz");
}

TEST(DevserverBodyPlan, RefusesBodiesOverOneGibibyte) {
    EXPECT_THROW(BodyPlan({{"xx", std::uint64_t{1} << 30}}), FaultError);
    EXPECT_NO_THROW(BodyPlan({{"x", std::uint64_t{1} << 30}}));
}

// Each queued fault holds its parsed form and its description: the queue is
// bounded, so that a page or a script cannot fill the memory with them.
TEST(DevserverFaultQueue, HoldsABoundedNumberOfFaults) {
    const nlohmann::json one = {{"status", 503}};
    EXPECT_THROW(ParseFaults(nlohmann::json::array_t(kMostQueuedFaults + 1, one)), FaultError);

    FaultQueue queue;
    queue.Add(ParseFaults(nlohmann::json::array_t(kMostQueuedFaults - 1, one)));
    queue.Add(ParseFaults(one));
    EXPECT_THROW(queue.Add(ParseFaults(one)), FaultError);
    ASSERT_TRUE(queue.TakeNext().has_value());
    EXPECT_NO_THROW(queue.Add(ParseFaults(one)));
}

}  // namespace
}  // namespace kestrove::devserver
