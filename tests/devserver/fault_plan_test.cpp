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

// A fault's body may be megabytes long: the queue is bounded by what its
// faults hold in bytes as well as by their number.
TEST(DevserverFaultQueue, HoldsFaultsWithinItsBytes) {
    const nlohmann::json large = {{"count", 1000}, {"body", std::string(3 << 20, 'x')}};
    FaultQueue queue;
    std::size_t queued = 0;
    std::string refusal;
    while (refusal.empty() && queued < 100) {
        try {
            queue.Add(ParseFaults(large));
            ++queued;
        } catch (const FaultError& error) {
            refusal = error.what();
        }
    }
    EXPECT_NE(refusal.find(std::to_string(kMostQueuedFaultBytes) + " bytes"), std::string::npos)
        << refusal;
    const nlohmann::json listing = queue.Listing();
    EXPECT_LE(listing["bytes"].get<std::uint64_t>(), kMostQueuedFaultBytes);
    EXPECT_EQ(listing["most_bytes"].get<std::uint64_t>(), kMostQueuedFaultBytes);
    // Both the fault as queued and its body are counted.
    EXPECT_GE(listing["bytes"].get<std::uint64_t>(), queued * 2 * (3u << 20));

    // A fault taken for a request shares its body and description with the
    // queue rather than copying them; the last request frees them.
    queue.Clear();
    queue.Add(ParseFaults({{"count", 2}, {"body", "b"}}));
    const std::optional<Fault> first = queue.TakeNext();
    ASSERT_TRUE(first && first->body);
    EXPECT_GT(queue.Listing()["bytes"].get<std::uint64_t>(), 0u);
    const std::optional<Fault> second = queue.TakeNext();
    ASSERT_TRUE(second && second->body);
    EXPECT_EQ(first->body.get(), second->body.get());
    EXPECT_EQ(queue.Listing()["bytes"], 0u);
    EXPECT_NO_THROW(queue.Add(ParseFaults(large)));
}

}  // namespace
}  // namespace kestrove::devserver
