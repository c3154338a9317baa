// The answer-reading expressions against the bodies a service (or anything
// pretending to be one) might send.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "extension/parse_response.h"
#include "tests/extension/hosted_extension.h"

namespace {

using core_test::AnswerWithBody;
using core_test::AnswerWithoutResponse;
using core_test::HostedExtension;
using core_test::Utf8;

// A literal with every byte, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the literal's own closing NUL, which N - 1 drops, while the explicit length keeps
    // the NULs inside. The body of "cut by a NUL" is 16 bytes, with the NUL as its 13th.
    return std::string(literal, N - 1);
}

// Arrays nested depth levels deep with nothing in the innermost: Nested(2) is "[[]]". This is
// well-formed JSON at every depth from 1 up, so only a limit on nesting can refuse it.
std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// One body and what the expressions must give for it, as UTF-8. An empty success or message stands
// alike for a missing member, a member that is not text and a body that cannot be read.
struct BodyCase {
    const char* name;
    std::optional<std::string> body;  // none: no HTTP response
    std::string json;                 // expression 0
    std::string success;              // expression 2
    std::string message;              // expression 3
};

// A body that is refused gives three empty texts, while one that is read gives its dump even when
// success and message are unusable. Rows 512 and 513 fix both sides of the nesting limit, and the
// 600 brackets inside a text must not count towards it. The lone byte E9 is expected as C3 A9, the
// UTF-8 form of U+00E9.
const BodyCase kBodies[] = {
    {"success only", R"({"response":{"success":"true"}})",
     "{\n    \"response\": {\n        \"success\": \"true\"\n    }\n}", "true", ""},
    {"false with a message", R"({"response":{"success":"false","message":"Bad key"}})",
     "{\n    \"response\": {\n        \"message\": \"Bad key\",\n        \"success\": \"false\"\n"
     "    }\n}",
     "false", "Bad key"},
    {"members in key order, indented by four", R"({"response":{"b":1,"a":2}})",
     "{\n    \"response\": {\n        \"a\": 2,\n        \"b\": 1\n    }\n}", "", ""},
    {"success of another JSON type", R"({"response":{"success":true,"message":7}})",
     "{\n    \"response\": {\n        \"message\": 7,\n        \"success\": true\n    }\n}", "",
     ""},
    {"response not an object", R"({"response":"text"})", "{\n    \"response\": \"text\"\n}", "",
     ""},
    {"UTF-8 text", "{\"response\":{\"message\":\"Jos\xC3\xA9 \xE4\xB8\x80\"}}",
     "{\n    \"response\": {\n        \"message\": \"Jos\xC3\xA9 \xE4\xB8\x80\"\n    }\n}", "",
     "Jos\xC3\xA9 \xE4\xB8\x80"},
    {"not UTF-8: each byte is its own character", "{\"response\":{\"message\":\"Jos\xE9\"}}",
     "{\n    \"response\": {\n        \"message\": \"Jos\xC3\xA9\"\n    }\n}", "", "Jos\xC3\xA9"},
    {"escaped text", R"({"response":{"message":"a\"b\u00e9"}})",
     "{\n    \"response\": {\n        \"message\": \"a\\\"b\xC3\xA9\"\n    }\n}", "",
     "a\"b\xC3\xA9"},
    {"read up to the first NUL", Bytes("{\"response\":{\"success\":\"true\"}}\0junk"),
     "{\n    \"response\": {\n        \"success\": \"true\"\n    }\n}", "true", ""},
    {"cut by a NUL", Bytes("{\"response\":\0{}}"), "", "", ""},
    {"not JSON", "<html>Bad gateway</html>", "", "", ""},
    {"empty body", "", "", "", ""},
    {"trailing text", R"({"response":{"success":"true"}} x)", "", "", ""},
    {"comments", R"(/* c */ {"response":{"success":"true"}})", "", "", ""},
    {"no HTTP response", std::nullopt, "", "", ""},
    {"nesting at the limit", Nested(512), "", "", ""},  // expression 0 checked apart
    {"nesting beyond the limit", Nested(513), "", "", ""},
    {"very deep nesting", Nested(200000), "", "", ""},
    {"brackets inside texts do not nest",
     R"({"response":{"message":")" + std::string(600, '[') + R"("}})",
     "{\n    \"response\": {\n        \"message\": \"" + std::string(600, '[') + "\"\n    }\n}", "",
     std::string(600, '[')},
};

// One object serves the whole table, so each row also checks that nothing of the answer before it
// remains: the row after "false with a message" expects both texts empty again.
TEST(GeneralExpressions, BodyTable) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    for (const BodyCase& c : kBodies) {
        // An empty body is still an answer with a body; only nullopt takes the other branch. No
        // event tests condition 7 here, so the expressions are read after the frame instead of
        // inside an event.
        ext.PostResponse(c.body ? AnswerWithBody(RequestType::GetRank, *c.body)
                                : AnswerWithoutResponse(RequestType::GetRank),
                         7);
        // Posting only queues the answer. The expressions would still read the previous row's
        // without this frame.
        hosted.Frame();
        // This row's json field is only a placeholder, since the dump of 512 arrays is long and
        // not empty. The other expectations hold for it too: an outermost array has no response
        // member.
        if (std::string(c.name) != "nesting at the limit") {
            EXPECT_EQ(Utf8(ext.GetResponseJson()), c.json) << c.name;
        }
        EXPECT_EQ(Utf8(ext.GetRequestTypeName()), "GetRank") << c.name;
        EXPECT_EQ(Utf8(ext.GetSuccess()), c.success) << c.name;
        EXPECT_EQ(Utf8(ext.GetMessage()), c.message) << c.name;
        // A second reading of the same answer gives the same.
        EXPECT_EQ(Utf8(ext.GetMessage()), c.message) << c.name;
        // Comes after the row's last comparison, so that no text is read once the runtime has
        // released it.
        hosted.runtime.ReleaseExpressionStrings();
    }
}

TEST(GeneralExpressions, NestingAtTheLimitIsRead) {
    HostedExtension hosted;
    hosted.ext->PostResponse(AnswerWithBody(RequestType::Time, Nested(512)), 30);
    hosted.Frame();
    const std::string dump = Utf8(hosted.ext->GetResponseJson());
    // Counting brackets leaves the dump's line breaks and indentation out of the check. A refused
    // body would give an empty dump and a count of 0.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '['), 512);
}

// The parsed value kept with the answer must be what a fresh parse gives.
TEST(GeneralExpressions, KeptParseEqualsAFreshParse) {
    // Rows without a body are left out, as there is no text for the fresh parse.
    for (const BodyCase& c : kBodies) {
        if (!c.body)
            continue;
        const auto answer = AnswerWithBody(RequestType::Time, *c.body);
        const auto fresh = ParseResponse(*c.body);
        const nlohmann::json* kept = answer->Parsed();
        // Both parses must agree on failure before their values are compared: with this assertion
        // passed, a kept value that is not null means that fresh can be dereferenced too.
        ASSERT_EQ(kept == nullptr, fresh == nullptr) << c.name;
        if (kept) {
            EXPECT_EQ(*kept, *fresh) << c.name;
        }
        // Compares addresses, not contents, so an equal value parsed again into another place
        // would fail.
        EXPECT_EQ(answer->Parsed(), kept) << c.name;  // parsed once
    }
}

// With nothing delivered yet the expressions give texts as usual, but the two readers return null,
// which their callers have to test for.
TEST(GeneralExpressions, BeforeTheFirstAnswer) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    EXPECT_EQ(Utf8(ext.GetRequestTypeName()), "Unknown");
    EXPECT_EQ(Utf8(ext.GetResponseJson()), "");
    EXPECT_EQ(Utf8(ext.GetSuccess()), "");
    EXPECT_EQ(Utf8(ext.GetMessage()), "");
    EXPECT_EQ(ext.ReadAnyAnswer(), nullptr);
    EXPECT_EQ(ext.ReadAnswer(RequestType::Auth), nullptr);
}

// The current answer is readable throughout, so the null for Time comes from the kind alone. An
// empty response object is enough for a reader to return it.
TEST(GeneralExpressions, KindTestComesBeforeReading) {
    HostedExtension hosted;
    hosted.ext->PostResponse(AnswerWithBody(RequestType::Friends, R"({"response":{}})"), 29);
    hosted.Frame();
    EXPECT_NE(hosted.ext->ReadAnswer(RequestType::Friends), nullptr);
    EXPECT_EQ(hosted.ext->ReadAnswer(RequestType::Time), nullptr);
    EXPECT_NE(hosted.ext->ReadAnyAnswer(), nullptr);
}

// Games compare expression 1 with these names: each kind keeps its own.
TEST(RequestTypeNames, EveryKindKeepsItsName) {
    // The order matters: the name at index value - 1 belongs to that value, so "Auth" is 1,
    // "GetRank" 10 and "Time" 20.
    const char* names[] = {"Auth",         "FetchUsers",   "OpenSession",   "PingSession",
                           "CheckSession", "CloseSession", "FetchScores",   "ScoreTables",
                           "AddScore",     "GetRank",      "FetchTrophies", "AchieveTrophy",
                           "RevokeTrophy", "SetData",      "UpdateData",    "RemoveData",
                           "FetchData",    "GetDataKeys",  "Friends",       "Time"};
    // The bound is the length of names; raising it without adding a name would read past the
    // array.
    for (int value = 1; value <= 20; ++value) {
        EXPECT_EQ(Utf8(RequestTypeName(static_cast<RequestType>(value))), names[value - 1])
            << value;
    }
}

// No two kinds share a value or a name, and a value of no kind is "Unknown".
TEST(RequestTypeNames, EachKindOnceAndUnknownBeside) {
    std::set<std::int32_t> values;
    std::set<std::string> names;
    for (const RequestTypeEntry& entry : kRequestTypes) {
        const auto value = static_cast<std::int32_t>(entry.type);
        EXPECT_TRUE(values.insert(value).second) << value;
        EXPECT_TRUE(names.insert(Utf8(entry.name)).second) << Utf8(entry.name);
        // A kind with this name could not be told from a value that has no kind.
        EXPECT_NE(Utf8(entry.name), "Unknown");
    }
    // Stops here on an empty table, because rbegin of an empty set must not be dereferenced below.
    ASSERT_FALSE(values.empty());
    // Two values below the kinds and the first one above the highest: if that is 20, the last
    // value tried is 21.
    for (std::int32_t value : {0, -1, *values.rbegin() + 1}) {
        EXPECT_EQ(Utf8(RequestTypeName(static_cast<RequestType>(value))), "Unknown") << value;
    }
}

}  // namespace
