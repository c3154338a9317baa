// The request log's bound on memory holds what the log really keeps: every
// text and JSON value of each entry, measured against the allocator itself,
// and listings come in pages of bounded size.
#include <malloc.h>

#include <gtest/gtest.h>

#include "tools/devserver/dev/request_log.h"

namespace {

using kestrove::devserver::LoggedRequest;
using kestrove::devserver::MemoryOf;
using kestrove::devserver::RequestLog;

// The bytes the allocator has handed out and not had back, large blocks included.
std::uint64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Whether HeapInUse sees allocations (a sanitizer's allocator hides them from it).
bool HeapIsMeasured() {
    const std::uint64_t before = HeapInUse();
    const std::string block(std::size_t{1} << 20, 'x');
    return HeapInUse() - before >= block.size();
}

// An entry as a request with a long target leaves it: the target as it came,
// its path, its decoded arguments and the explanation of its refusal, each a
// copy of the long value.
LoggedRequest LongRequest(std::size_t valueBytes, char fill) {
    const std::string value(valueBytes, fill);
    LoggedRequest entry;
    entry.method = "GET";
    entry.target = "/api/game/v1_2/data-store/set/?game_id=1&key=k&data=" + value;
    entry.host = "127.0.0.1:8080";
    entry.path = "/api/game/v1_2/data-store/set/" + value;
    entry.arguments = {{"game_id", "1"}, {"key", "k"}, {"data", value}, {"list", {value, "x"}}};
    entry.answer = R"({"response":{"success":"true"}})";
    entry.signatureHint = {{"signed_text", value}, {"hint", "the key may differ"}};
    entry.explanation = "no player named \"" + value + "\" is in the store";
    return entry;
}

TEST(RequestLogMemory, CountsAtLeastWhatEachEntryHolds) {
    if (!HeapIsMeasured()) {
        GTEST_SKIP() << "this allocator does not report its blocks to mallinfo2";
    }
    for (const std::size_t valueBytes : {std::size_t{0}, std::size_t{100}, std::size_t{1} << 20}) {
        const std::uint64_t before = HeapInUse();
        const LoggedRequest entry = LongRequest(valueBytes, 'a');
        const std::uint64_t held = HeapInUse() - before;
        // The entry itself sits in the log's own block, which MemoryOf counts too.
        EXPECT_GE(MemoryOf(entry), held + sizeof(LoggedRequest)) << valueBytes;
        EXPECT_LE(MemoryOf(entry), 2 * (held + sizeof(LoggedRequest)) + 4096) << valueBytes;
    }
}

TEST(RequestLogMemory, StaysWithinItsBoundWithLongTargets) {
    constexpr std::uint64_t kBound = std::uint64_t{32} << 20;
    const std::uint64_t before = HeapInUse();
    {
        RequestLog log(nullptr, kBound);
        for (int i = 0; i < 80; ++i) {
            log.Add(LongRequest(std::size_t{1} << 20, static_cast<char>('a' + i % 26)));
        }
        const nlohmann::json holding = log.Holding();
        EXPECT_LE(holding["bytes"].get<std::uint64_t>(), kBound);
        EXPECT_GT(holding["entries"].get<std::size_t>(), 0u);
        EXPECT_LT(holding["entries"].get<std::size_t>(), 80u);
        // What the process really holds for the log, a little allocator slack allowed.
        EXPECT_TRUE(!HeapIsMeasured() || HeapInUse() - before <= kBound + (std::uint64_t{1} << 20));
    }
}

TEST(RequestLogMemory, ListsInPagesThatLeadToTheNext) {
    RequestLog log;
    const std::size_t total = RequestLog::kMostListedEntries * 2 + 10;
    for (std::size_t i = 0; i < total; ++i) {
        log.Add(LongRequest(10, 'a'));
    }
    std::uint64_t since = 0;
    std::size_t listed = 0;
    int pages = 0;
    for (;;) {
        const nlohmann::json page = log.ToJson(since, 100000);
        ++pages;
        ASSERT_LE(page["requests"].size(), RequestLog::kMostListedEntries);
        for (const nlohmann::json& entry : page["requests"]) {
            EXPECT_EQ(entry["number"].get<std::uint64_t>(), since + 1);
            since = entry["number"];
            ++listed;
        }
        if (page["next_since"].is_null()) {
            break;
        }
        EXPECT_EQ(page["next_since"].get<std::uint64_t>(), since);
    }
    EXPECT_EQ(listed, total);
    EXPECT_EQ(pages, 3);

    // Long entries fill a page by their memory before their number.
    RequestLog longLog;
    for (int i = 0; i < 20; ++i) {
        longLog.Add(LongRequest(std::size_t{1} << 20, 'b'));
    }
    const nlohmann::json first = longLog.ToJson(0, std::nullopt);
    EXPECT_LT(first["requests"].size(), 20u);
    EXPECT_FALSE(first["next_since"].is_null());
}

}  // namespace
