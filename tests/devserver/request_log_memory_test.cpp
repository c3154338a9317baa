// The request log's bound on memory holds what the log really keeps: every
// text and JSON value of each entry, measured against the allocator itself,
// and listings come in pages of bounded size.
#include <malloc.h>

#include <gtest/gtest.h>

#include "tools/devserver/dev/request_log.h"

namespace {

using kestrove::devserver::kMostLoggedEntryBytes;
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
    // Each entry is cut to its own budget first: the bound is a few dozen of them.
    constexpr std::uint64_t kBound = std::uint64_t{2} << 20;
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

// The texts of `value` in bytes: its strings and the names of its members.
std::uint64_t TextBytes(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get_ref<const std::string&>().size();
    }
    std::uint64_t bytes = 0;
    if (value.is_structured()) {
        for (const auto& [key, member] : value.items()) {
            bytes += (value.is_object() ? key.size() : 0) + TextBytes(member);
        }
    }
    return bytes;
}

// The texts an entry is given, its answer as it was sent.
std::uint64_t GivenBytes(const LoggedRequest& entry) {
    std::uint64_t bytes = entry.answerSize;
    for (const std::string* text :
         {&entry.method, &entry.target, &entry.host, &entry.path, &entry.player, &entry.signature,
          &entry.message, &entry.explanation, &entry.problem}) {
        bytes += text->size();
    }
    for (const nlohmann::json* value : {&entry.arguments, &entry.signatureHint}) {
        bytes += TextBytes(*value);
    }
    return bytes + (entry.fault ? TextBytes(*entry.fault) : 0);
}

// The texts the log lists of an entry.
std::uint64_t ListedBytes(const nlohmann::json& listed) {
    std::uint64_t bytes = 0;
    for (const char* name :
         {"method", "target", "host", "path", "player", "signature", "message", "explanation",
          "problem", "answer", "arguments", "signature_hint", "fault"}) {
        bytes += TextBytes(listed[name]);
    }
    return bytes;
}

struct KeptCase {
    const char* name;
    std::size_t valueBytes;
    std::size_t arguments;  // beside the long ones
    bool cut;
};

void PrintTo(const KeptCase& test, std::ostream* out) {
    *out << test.name;
}

class RequestLogEntries : public ::testing::TestWithParam<KeptCase> {};

TEST_P(RequestLogEntries, AreKeptToTheirBudgetAndCountWhatTheyLeaveOut) {
    const KeptCase& test = GetParam();
    LoggedRequest entry = LongRequest(test.valueBytes, 'a');
    for (std::size_t i = 0; i < test.arguments; ++i) {
        entry.arguments["a" + std::to_string(i)] = "";
    }
    entry.fault = std::make_shared<const nlohmann::json>(
        nlohmann::json{{"status", 500}, {"body", std::string(test.valueBytes, 'f')}});
    entry.answer = std::string(test.valueBytes, 'r');
    entry.answerSize = entry.answer.size();
    entry.problem = std::string(test.valueBytes, 'p');
    const std::uint64_t given = GivenBytes(entry);

    RequestLog log;
    log.Add(std::move(entry));
    EXPECT_LE(log.Holding()["bytes"].get<std::uint64_t>(), kMostLoggedEntryBytes);
    const nlohmann::json listed = log.ToJson(0, std::nullopt)["requests"][0];
    EXPECT_EQ(listed.contains("omittedBytes"), test.cut) << listed.dump().substr(0, 2000);
    EXPECT_EQ(ListedBytes(listed) + listed.value("omittedBytes", std::uint64_t{0}), given)
        << listed.dump().substr(0, 2000);
}

const KeptCase kKeptCases[] = {
    {"Short", 10, 0, false},
    {"LongTexts", std::size_t{1} << 20, 0, true},
    {"ManyArguments", 10, 5000, true},
    {"LongTextsAndManyArguments", 100000, 5000, true},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RequestLogEntries, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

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

    // Long entries (each cut to its budget) fill a page by their memory before their number.
    RequestLog longLog;
    const std::size_t longEntries = 4 * RequestLog::kMostListedBytes / kMostLoggedEntryBytes;
    ASSERT_LT(longEntries, RequestLog::kMostListedEntries);
    for (std::size_t i = 0; i < longEntries; ++i) {
        longLog.Add(LongRequest(std::size_t{64} << 10, 'b'));
    }
    const nlohmann::json first = longLog.ToJson(0, std::nullopt);
    EXPECT_LT(first["requests"].size(), longEntries);
    EXPECT_FALSE(first["next_since"].is_null());
}

}  // namespace
