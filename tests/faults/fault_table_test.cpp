// The object against a misbehaving service, end to end: the module loaded
// through its exports sends real requests to kestrove-devserver, whose fault
// queue makes each one fail in its own way. For every fault the request's
// condition fires exactly once, the expressions give values or their no-value
// results, and the game goes on. Each case uses a request with a condition of
// its own, so all of them run at once and the table takes about as long as
// its slowest case.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tools/host/observation.h"

namespace reliability {
namespace {

using nlohmann::json;

// What the game's event for one case read from the answer it was given.
struct Reading {
    std::string typeName;  // expression 1
    std::string success;   // expression 2
    std::string message;   // expression 3
    std::string whole;     // expression 0, unless the case skips it
    host::ExpressionResult kindValue;
};

// The request a case sends, and where its answer shows.
struct Request {
    int action;
    std::vector<host::ParamValue> params;
    int condition;
    int kindExpression;  // reads this kind of answer; given index 0 when `indexed`
    bool indexed = false;
};

// What the case's event must read.
struct Expected {
    const char* typeName;
    const char* success;
    const char* message;
    bool answerIsJson;      // expression 0 gives the answer back
    bool readWhole = true;  // expression 0 is read (not for the largest body)
};

struct FaultCase {
    const char* name;
    json fault;  // null: no fault, the request meets the service as it is
    Request request;
    Expected expected;
    // For a request that gets no answer at all: the client's error in the
    // trace line that says so. Null when an answer came, and no such line.
    const char* noAnswer = nullptr;
};

// The module's trace lines that say a request of `typeName` got no answer.
std::vector<std::string> NoAnswerLines(const std::string& typeName) {
    std::vector<std::string> lines;
    const std::string start = "KestroveGameAPI: the " + typeName + " request got no answer: ";
    for (const std::string& line : host::ObservationLog::TraceLines()) {
        if (line.starts_with(start)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

constexpr std::uint64_t kLargeBodyBytes = 50'000'000;
constexpr int kNestingDepth = 100'000;

std::vector<FaultCase> FaultTable() {
    const std::string failedJson =
        R"({"response":{"success":"false","message":"The service failed."}})";
    const std::string missingJson = R"({"response":{"success":"false","message":"Not here."}})";
    const std::string truncatedJson =
        R"({"response":{"success":"true","data":")" + std::string(1000, 'x') + R"("}})";
    const std::string latin1Json =
        "{\"response\":{\"success\":\"true\",\"message\":\"caf\xe9 \xff\"}}";
    const std::string okJson = R"({"response":{"success":"true","message":"ok"}})";
    const std::string cutJson("{\"response\":{\"success\":\"tr\0ue\"}}", 33);
    // "x" ten at a time, so the server repeats fewer, longer pieces.
    const json largeBody = {{"parts",
                             {{{"text", R"({"response":{"success":"true","data":")"}},
                              {{"text", "xxxxxxxxxx"}, {"times", kLargeBodyBytes / 10}},
                              {{"text", R"("}})"}}}}};
    const json deepBody = {{"parts",
                            {{{"text", R"({"response":)"}},
                             {{"text", "["}, {"times", kNestingDepth}},
                             {{"text", "]"}, {"times", kNestingDepth}},
                             {{"text", "}"}}}}};
    // clang-format off
    return {
        {"connection closed without an answer", {{"close", true}},
         {37, {}, 30, 48}, {"Time", "", "", false}, "the answer could not be read"},
        // The client's read time-out is 5 seconds; the margin allows for a busy machine.
        {"delay past the read time-out", {{"delay_ms", 8000}},
         {36, {}, 29, 46}, {"Friends", "", "", false}, "a read timed out"},
        {"status 500 with JSON", {{"status", 500}, {"body", failedJson}},
         {14, {}, 9, 30}, {"ScoreTables", "false", "The service failed.", true}},
        {"status 500 without JSON",
         {{"status", 500}, {"body", "<html><body>Internal Server Error</body></html>"},
          {"content_type", "text/html"}},
         {16, {}, 10, 35}, {"FetchTrophies", "", "", false}},
        {"status 404 with JSON", {{"status", 404}, {"body", missingJson}},
         {21, {WideString(u"*")}, 14, 43}, {"GetDataKeys", "false", "Not here.", true}},
        {"status 404 without JSON",
         {{"status", 404}, {"body", "Not Found"}, {"content_type", "text/plain"}},
         {5, {}, 2, 1}, {"OpenSession", "", "", false}},
        // The service's own answer with status 500: the status is never examined.
        {"status 500 with the service's own answer", {{"status", 500}},
         {3, {WideString(u"Alice")}, 1, 9, true}, {"FetchUsers", "true", "", true}},
        {"truncated body", {{"body", truncatedJson}, {"truncate_at", 100}},
         {20, {WideString(u"k")}, 13, 42}, {"FetchData", "", "", false},
         "the answer could not be read"},
        {"body of 50 MB", largeBody,
         {25, {WideString(u"k")}, 18, 42}, {"FetchData", "true", "", true, false}},
        {"body nested 100 000 deep", deepBody,
         {23, {WideString(u"k"), WideString(u"v")}, 16, 2}, {"SetData", "", "", false}},
        {"invalid UTF-8", {{"body_hex", Hex(latin1Json)}},
         {22, {WideString(u"k")}, 15, 2}, {"RemoveData", "true", "caf\xc3\xa9 \xc3\xbf", true}},
        {"NUL byte after the answer", {{"body_hex", Hex(okJson + std::string("\0{garbage", 9))}},
         {8, {}, 4, 1}, {"CheckSession", "true", "ok", true}},
        {"NUL byte inside the answer", {{"body_hex", Hex(cutJson)}},
         {9, {}, 5, 1}, {"CloseSession", "", "", false}},
    };
    // clang-format on
}

Reading ReadAnswer(ModuleGame& game, const Request& request, const Expected& expected) {
    Reading reading;
    reading.typeName = Text(game.Expression(1));
    reading.success = Text(game.Expression(2));
    reading.message = Text(game.Expression(3));
    if (expected.readWhole) {
        reading.whole = Text(game.Expression(0));
    }
    reading.kindValue = request.indexed ? game.Expression(request.kindExpression, {std::int32_t{0}})
                                        : game.Expression(request.kindExpression);
    return reading;
}

TEST(FaultTable, EveryFaultDeliversOneAnswerAndTheGameGoesOn) {
    LocalService service;
    host::ObservationLog::Clear();
    ModuleGame game;
    const std::vector<FaultCase> table = FaultTable();

    std::map<int, std::vector<Reading>> readings;
    int anyFinished = 0;
    for (const FaultCase& c : table) {
        game.On(c.request.condition, [&game, &readings, &c] {
            readings[c.request.condition].push_back(ReadAnswer(game, c.request, c.expected));
        });
    }
    game.On(31, [&anyFinished] { ++anyFinished; });

    // One case at a time reaches the service, so each request takes its own
    // fault; the answers then come back in any order.
    for (const FaultCase& c : table) {
        if (!c.fault.is_null()) {
            service.QueueFault(c.fault);
        }
        game.Action(c.request.action, c.request.params);
        ASSERT_TRUE(service.WaitUntilFaultsTaken()) << c.name;
    }
    ASSERT_TRUE(game.RunFramesUntil([&] { return readings.size() == table.size(); }))
        << readings.size() << " of " << table.size() << " answers arrived";
    game.RunFramesFor(std::chrono::milliseconds(200));  // nothing more may come

    for (const FaultCase& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(game.Generated(c.request.condition), 1);
        ASSERT_EQ(readings[c.request.condition].size(), 1u);
        const Reading& reading = readings[c.request.condition][0];
        EXPECT_EQ(reading.typeName, c.expected.typeName);
        EXPECT_EQ(reading.success, c.expected.success);
        EXPECT_EQ(reading.message, c.expected.message);
        if (c.expected.readWhole) {
            EXPECT_EQ(!reading.whole.empty(), c.expected.answerIsJson)
                << reading.whole.substr(0, 200);
        }
    }

    // One trace line for each request that got no answer, saying why; none
    // for the others. Cases may share a request type.
    std::map<std::string, std::vector<const char*>> reasons;
    for (const FaultCase& c : table) {
        std::vector<const char*>& ofType = reasons[c.expected.typeName];
        if (c.noAnswer != nullptr) {
            ofType.push_back(c.noAnswer);
        }
    }
    for (const auto& [typeName, expected] : reasons) {
        SCOPED_TRACE(typeName);
        const std::vector<std::string> lines = NoAnswerLines(typeName);
        ASSERT_EQ(lines.size(), expected.size()) << testing::PrintToString(lines);
        for (const char* reason : expected) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [reason](const std::string& line) {
                return line.find(reason) != std::string::npos;
            })) << reason;
        }
    }
    EXPECT_EQ(anyFinished, static_cast<int>(table.size()));

    // The values each kind reads: nothing where the answer has none.
    auto kindValue = [&](int condition) { return readings[condition][0].kindValue; };
    EXPECT_EQ(kindValue(30).integer(), 0);  // year of a closed connection
    EXPECT_EQ(kindValue(29).integer(), 0);  // friends after the time-out
    EXPECT_EQ(kindValue(9).integer(), 0);   // tables in a failure answer
    EXPECT_EQ(kindValue(10).integer(), 0);  // trophies in an HTML page
    EXPECT_EQ(kindValue(14).integer(), 0);  // keys in a failure answer
    EXPECT_EQ(Text(kindValue(1)), "Alice");
    EXPECT_EQ(Text(kindValue(13)), "");                        // data of a truncated answer
    const WideString& large = readings[18][0].kindValue.text;  // read as it came, no conversion
    EXPECT_EQ(large.size(), kLargeBodyBytes);
    EXPECT_EQ(large.find_first_not_of(WideChar('x')), WideString::npos);

    // The game goes on: the next request is answered as usual.
    std::optional<std::string> year;
    game.On(30, [&] { year = std::to_string(game.Expression(48).integer()); });
    game.Action(37);
    ASSERT_TRUE(game.RunFramesUntil([&] { return year.has_value(); }));
    EXPECT_EQ(game.Generated(30), 2);
    EXPECT_GT(std::stoi(*year), 2000);
}

// With nothing listening on the service's port the connection is refused at
// once: the answer is still delivered, once, without a body.
TEST(FaultTable, ServerNotListening) {
    host::ObservationLog::Clear();
    ModuleGame game;
    std::vector<Reading> readings;
    const Request request{37, {}, 30, 55};
    game.On(30, [&] { readings.push_back(ReadAnswer(game, request, {"Time", "", "", false})); });

    game.Action(37);
    game.Action(3, {WideString(u"Alice")});
    ASSERT_TRUE(
        game.RunFramesUntil([&] { return game.Generated(1) == 1 && readings.size() == 1; }));
    game.RunFramesFor(std::chrono::milliseconds(200));

    EXPECT_EQ(game.Generated(30), 1);
    EXPECT_EQ(game.Generated(1), 1);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].typeName, "Time");
    EXPECT_EQ(readings[0].success, "");
    EXPECT_EQ(readings[0].message, "");
    EXPECT_EQ(readings[0].whole, "");
    EXPECT_EQ(Text(readings[0].kindValue), "");  // the time zone
    // Outside any event the expressions read the last answer, whichever of the
    // two finished last: neither has anything to read.
    EXPECT_EQ(game.Expression(7).integer(), 0);
    EXPECT_EQ(Text(game.Expression(9, {std::int32_t{0}})), "");
    // Each says why where the game's author can see it.
    for (const char* typeName : {"Time", "FetchUsers"}) {
        const std::vector<std::string> lines = NoAnswerLines(typeName);
        ASSERT_EQ(lines.size(), 1u) << typeName;
        EXPECT_NE(lines[0].find("could not connect to the server"), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace reliability
