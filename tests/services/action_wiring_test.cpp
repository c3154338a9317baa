// Every request action through the object: the condition it fires, the kind
// of its answer and what reaches the server before the signature.
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_conversion.h"
#include "services/requests.h"
#include "tests/services/hosted_service.h"
#include "tests/support/unique_directory.h"

namespace services_test {
namespace {

// One action call and what it must lead to, both in the running object and in the static request
// description.
struct WiringCase {
    const char* name;
    // Points at a description from the requests namespace, so the table also checks that the
    // description and the member agree.
    const RequestDescription* request;
    // Makes the call itself, with the arguments whose encoding or omission the row is about.
    std::function<void(Extension&)> act;
    int condition;
    // Not unique to a condition: "FetchData" belongs to both 13 and 18, so the two are checked
    // separately.
    const char* kind;
    // Path and query as the server should get them, with the signature already taken off.
    std::string target;
};

// GoogleTest prints a failing row through this operator and so shows its name.
std::ostream& operator<<(std::ostream& out, const WiringCase& row) {
    return out << row.name;
}

class ActionWiring : public testing::TestWithParam<WiringCase> {};

// The player signed in as "John Smith" with token "t&k", and a guest name is set.
TEST_P(ActionWiring, FiresItsConditionWithItsRequest) {
    const WiringCase& row = GetParam();
    HostedService service;
    // Set for all rows, though just the guest score sends it. The other rows thereby show that a
    // stored guest name does not leak into their queries.
    service.ext->SetGuestName(WIDE("Guest One"));
    service.ext->Authenticate(WIDE("John Smith"), WIDE("t&k"));
    // The action must not start before the sign-in is answered. Otherwise the order of requests at
    // the server, and the counts below, would not be fixed.
    ASSERT_TRUE(service.AwaitCondition(0));
    // The sign-in has already fired condition 0 once, so the rows that authenticate again must
    // wait for the second firing. For other rows this is 0 and the first firing is enough.
    const int before = service.GeneratedCount(row.condition);

    row.act(*service.ext);
    ASSERT_TRUE(service.AwaitCondition(row.condition, before + 1));

    EXPECT_EQ(Utf8(service.ext->GetRequestTypeName()), row.kind);
    // The description the member started is the one the reference shows.
    EXPECT_EQ(ConditionNumber(row.request->condition), row.condition);
    EXPECT_EQ(Utf8(RequestTypeName(row.request->type)), row.kind);
    // One request for the sign-in and one for the action. This is fatal on failure because the
    // next check reads request number 1.
    ASSERT_EQ(service.server.RequestCount(), 2u);
    EXPECT_EQ(service.UnsignedTarget(1), row.target);
    // The sign-in's condition and the action's, and nothing else, such as an additional error
    // condition.
    EXPECT_EQ(service.GeneratedTotal(), 2);
}

// The identity as it stands in a query: the space becomes "+" and the "&" of the token becomes
// %26, since a bare "&" would end the value and start a new parameter.
const std::string kIds = "?game_id=g1&username=John+Smith&user_token=t%26k";

// The resource brings its own trailing slash and the query its own question mark, so the parts are
// simply joined.
std::string Path(const char* resource, const std::string& query) {
    return std::string("/api/game/v1_2/") + resource + query;
}

// The rows pin down which arguments are left out and which are sent empty. FetchScores(-1, 10, -1,
// -1) sends just limit=10, while RevokeTrophy(-1) does send trophy_id=-1, and FetchRank(-1, -1)
// keeps sort=-1. An empty key pattern or extra data is dropped, but a null status or null data is
// sent as "status=" or "data=". Zero is an ordinary value: trophy_id=0 is sent. Game data requests
// carry no identity even with a player signed in, and the guest score sends the guest name in its
// place.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionWiring,
    testing::Values(
        WiringCase{"A0Authenticate", &requests::kAuthenticate,
                   [](Extension& e) { e.Authenticate(WIDE("Ann Lee"), WIDE("x=y")); }, 0, "Auth",
                   Path("users/auth/", "?game_id=g1&username=Ann+Lee&user_token=x%3Dy")},
        WiringCase{"A0AuthenticateWithNullTexts", &requests::kAuthenticate,
                   [](Extension& e) { e.Authenticate(nullptr, nullptr); }, 0, "Auth",
                   Path("users/auth/", "?game_id=g1&username=&user_token=")},
        WiringCase{"A3FetchUserByName", &requests::kFetchUserByName,
                   [](Extension& e) { e.FetchUserByName(WIDE("a&b")); }, 1, "FetchUsers",
                   Path("users/", "?game_id=g1&username=a%26b")},
        WiringCase{"A4FetchUserById", &requests::kFetchUserById,
                   [](Extension& e) { e.FetchUserById(-5); }, 1, "FetchUsers",
                   Path("users/", "?game_id=g1&user_id=-5")},
        WiringCase{"A5OpenSession", &requests::kOpenSession, [](Extension& e) { e.OpenSession(); },
                   2, "OpenSession", Path("sessions/open/", kIds)},
        WiringCase{"A6PingSession", &requests::kPingSession, [](Extension& e) { e.PingSession(); },
                   3, "PingSession", Path("sessions/ping/", kIds)},
        WiringCase{"A7PingSessionWithNullStatus", &requests::kPingSessionWithStatus,
                   [](Extension& e) { e.PingSessionWithStatus(nullptr); }, 3, "PingSession",
                   Path("sessions/ping/", kIds + "&status=")},
        WiringCase{"A8CheckSession", &requests::kCheckSession,
                   [](Extension& e) { e.CheckSession(); }, 4, "CheckSession",
                   Path("sessions/check/", kIds)},
        WiringCase{"A9CloseSession", &requests::kCloseSession,
                   [](Extension& e) { e.CloseSession(); }, 5, "CloseSession",
                   Path("sessions/close/", kIds)},
        WiringCase{"A10AddScore", &requests::kAddScore,
                   [](Extension& e) { e.AddScore(WIDE("10 pts"), 10, -1, WIDE("")); }, 6,
                   "AddScore", Path("scores/add/", kIds + "&score=10+pts&sort=10")},
        WiringCase{"A11AddGuestScore", &requests::kAddGuestScore,
                   [](Extension& e) { e.AddGuestScore(WIDE("9"), 9, 2, WIDE("e")); }, 6, "AddScore",
                   Path("scores/add/",
                        "?game_id=g1&guest=Guest+One&score=9&sort=9&table_id=2&extra_data=e")},
        WiringCase{"A12FetchRank", &requests::kFetchRank, [](Extension& e) { e.FetchRank(-1, -1); },
                   7, "GetRank", Path("scores/get-rank/", "?game_id=g1&sort=-1")},
        WiringCase{"A13FetchScores", &requests::kFetchScores,
                   [](Extension& e) { e.FetchScores(-1, 10, -1, -1); }, 8, "FetchScores",
                   Path("scores/", "?game_id=g1&limit=10")},
        WiringCase{"A14FetchScoreTables", &requests::kFetchScoreTables,
                   [](Extension& e) { e.FetchScoreTables(); }, 9, "ScoreTables",
                   Path("scores/tables/", "?game_id=g1")},
        WiringCase{"A15FetchTrophy", &requests::kFetchTrophy,
                   [](Extension& e) { e.FetchTrophy(0); }, 10, "FetchTrophies",
                   Path("trophies/", kIds + "&trophy_id=0")},
        WiringCase{"A16FetchAllTrophies", &requests::kFetchAllTrophies,
                   [](Extension& e) { e.FetchAllTrophies(); }, 10, "FetchTrophies",
                   Path("trophies/", kIds)},
        WiringCase{"A17FetchAchievedTrophies", &requests::kFetchAchievedTrophies,
                   [](Extension& e) { e.FetchAchievedTrophies(); }, 10, "FetchTrophies",
                   Path("trophies/", kIds + "&achieved=true")},
        WiringCase{"A18AchieveTrophy", &requests::kAchieveTrophy,
                   [](Extension& e) { e.AchieveTrophy(3); }, 11, "AchieveTrophy",
                   Path("trophies/add-achieved/", kIds + "&trophy_id=3")},
        WiringCase{"A19RevokeTrophy", &requests::kRevokeTrophy,
                   [](Extension& e) { e.RevokeTrophy(-1); }, 12, "RevokeTrophy",
                   Path("trophies/remove-achieved/", kIds + "&trophy_id=-1")},
        WiringCase{"A20FetchGameData", &requests::kFetchGameData,
                   [](Extension& e) { e.FetchGameData(WIDE("k")); }, 13, "FetchData",
                   Path("data-store/", "?game_id=g1&key=k")},
        WiringCase{"A21GetGameDataKeys", &requests::kGetGameDataKeys,
                   [](Extension& e) { e.GetGameDataKeys(WIDE("")); }, 14, "GetDataKeys",
                   Path("data-store/get-keys/", "?game_id=g1")},
        WiringCase{"A22RemoveGameData", &requests::kRemoveGameData,
                   [](Extension& e) { e.RemoveGameData(WIDE("k")); }, 15, "RemoveData",
                   Path("data-store/remove/", "?game_id=g1&key=k")},
        WiringCase{"A23SetGameData", &requests::kSetGameData,
                   [](Extension& e) { e.SetGameData(WIDE("score"), nullptr); }, 16, "SetData",
                   Path("data-store/set/", "?game_id=g1&key=score&data=")},
        WiringCase{"A24UpdateGameData", &requests::kUpdateGameData,
                   [](Extension& e) { e.UpdateGameData(WIDE("k"), WIDE("v"), WIDE("op")); }, 17,
                   "UpdateData",
                   Path("data-store/update/", "?game_id=g1&key=k&value=v&operation=op")},
        WiringCase{"A25FetchPlayerData", &requests::kFetchPlayerData,
                   [](Extension& e) { e.FetchPlayerData(WIDE("k")); }, 18, "FetchData",
                   Path("data-store/", kIds + "&key=k")},
        WiringCase{"A26GetPlayerDataKeys", &requests::kGetPlayerDataKeys,
                   [](Extension& e) { e.GetPlayerDataKeys(WIDE("p")); }, 19, "GetDataKeys",
                   Path("data-store/get-keys/", kIds + "&pattern=p")},
        WiringCase{"A27RemovePlayerData", &requests::kRemovePlayerData,
                   [](Extension& e) { e.RemovePlayerData(WIDE("k")); }, 20, "RemoveData",
                   Path("data-store/remove/", kIds + "&key=k")},
        WiringCase{"A28SetPlayerData", &requests::kSetPlayerData,
                   [](Extension& e) { e.SetPlayerData(WIDE("k"), WIDE("a b")); }, 21, "SetData",
                   Path("data-store/set/", kIds + "&key=k&data=a+b")},
        WiringCase{"A29UpdatePlayerData", &requests::kUpdatePlayerData,
                   [](Extension& e) { e.UpdatePlayerData(WIDE("k"), WIDE("v"), WIDE("op")); }, 22,
                   "UpdateData", Path("data-store/update/", kIds + "&key=k&value=v&operation=op")},
        WiringCase{"A36FetchFriends", &requests::kFetchFriends,
                   [](Extension& e) { e.FetchFriends(); }, 29, "Friends", Path("friends/", kIds)},
        WiringCase{"A37FetchTime", &requests::kFetchTime, [](Extension& e) { e.FetchTime(); }, 30,
                   "Time", Path("time/", "?game_id=g1")},
        WiringCase{"A40FetchScoresAsPlayer", &requests::kFetchScoresAsPlayer,
                   [](Extension& e) { e.FetchScoresAsPlayer(1, -1, -1, -1); }, 8, "FetchScores",
                   Path("scores/", kIds + "&table_id=1")}),
    [](const testing::TestParamInfo<WiringCase>& info) { return info.param.name; });

// What the query carries for `parameter` when the action's texts are "v", its
// integers 5 and the file it names holds "x".
std::string SentValue(const QueryParameter& parameter) {
    // Must agree with the arguments built in the test below. The integer 5 and the text "v" are
    // picked so that the optional rules do not drop the parameter: 5 is not -1, and "v" is not
    // empty.
    switch (parameter.rule) {
        case Rule::Fixed:
            return std::string(parameter.value);
        case Rule::Integer:
        case Rule::IntegerUnlessMinusOne:
            return "5";
        case Rule::FileContent:
            return "x";
        // The remaining rules pass a text argument on. A new rule that sends anything else needs a
        // case of its own here, or the comparison in the test below fails.
        default:
            return "v";
    }
}

// Every request's action, called through the member its description links,
// as the runtime reaches it: the request goes to the description's path with
// its parameters in order, and the answer has the description's kind and
// fires its condition. A new action is covered here without a row of its own.
TEST(EveryRequestAction, StartsItsOwnDescription) {
    const std::filesystem::path folder = test_support::MakeUniqueDirectory("kestrove-wiring-");
    const std::filesystem::path file = folder / "content.txt";
    // The temporary stream is closed at the end of this statement, so the byte is in the file
    // before any request reads it. Binary mode keeps it to that one byte.
    std::ofstream(file, std::ios::binary) << "x";
    for (const RequestDescription* request : requests::kAll) {
        const Edif::LinkedMember& member = request->member;
        // Texts "v", integers 5 (never left out), and the file's name where a
        // parameter sends a file's content (SentValue).
        std::vector<WideString> texts(member.paramCount, WideString(WIDE("v")));
        // Collects the expected end of the query in the order of the description, "&name=value"
        // for each parameter.
        std::string pieces;
        for (const QueryParameter& parameter : request->Parameters()) {
            if (parameter.rule == Rule::FileContent) {
                // Replaces the "v" at that argument by the file's name, while the query is
                // expected to carry the content "x". The at() call throws if the description names
                // an argument that the member does not have.
                texts.at(parameter.argument) = platform::Utf8ToWide(file.string());
            }
            pieces.append("&").append(parameter.name).append("=").append(SentValue(parameter));
        }
        // Arguments travel as pointer-sized integers, a text as the address of its characters.
        // Slots past paramCount stay zero.
        std::intptr_t slots[Edif::kMaxParams] = {};
        for (int i = 0; i < member.paramCount; ++i) {
            // These pointers go into the strings held by texts, so that vector has to be complete
            // before this loop and must stay unchanged until the call has been made.
            slots[i] = member.params[i] == Edif::ValueKind::Text
                           ? reinterpret_cast<std::intptr_t>(texts[i].c_str())
                           : 5;
        }

        // A fresh object and server for every request, so the first condition and the request
        // count can belong to this call alone. Nobody signs in here.
        HostedService service;
        member.call(service.ext.get(), slots);
        // Takes whichever condition fires first, so a wrong one fails by its number rather than by
        // a wait that runs out.
        EXPECT_EQ(service.AwaitFirstCondition(), ConditionNumber(request->condition))
            << request->name;
        const std::string kind = Utf8(RequestTypeName(request->type));
        // Without this check, a request type that has no name would pass the next comparison,
        // because both sides would read "Unknown".
        EXPECT_NE(kind, "Unknown") << request->name;
        EXPECT_EQ(Utf8(service.ext->GetRequestTypeName()), kind) << request->name;
        // Fatal, because the target of request 0 is read next.
        ASSERT_EQ(service.server.RequestCount(), 1u) << request->name;
        const std::string target = service.UnsignedTarget(0);
        // The path is copied into a string to get the terminated text that Path takes. The
        // temporary lives until the end of the statement.
        const std::string path = Path(std::string(request->path).c_str(), "?game_id=g1");
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // prefix test. Whatever stands between this prefix and the parameters, such as an
        // identity, is not compared.
        EXPECT_EQ(target.rfind(path, 0), 0u) << request->name << ": " << target;
        // The length is compared first because the unsigned subtraction would wrap for a target
        // shorter than the expected end. A request without parameters has an empty end and passes.
        EXPECT_TRUE(target.size() >= pieces.size() &&
                    target.compare(target.size() - pieces.size(), pieces.size(), pieces) == 0)
            << request->name << ": " << target << " does not end in " << pieces;
    }
    std::filesystem::remove_all(folder);
}

// Authentication stores the encoded identity that it sends; the requests that
// the game starts from condition 0's events carry it.
TEST(Authentication, StoresTheIdentityThatLaterRequestsCarry) {
    HostedService service;
    std::string nameDuringEvent;
    // The handler runs while condition 0 is being fired, which is the earliest moment a game can
    // use the identity. It writes to a local by reference, so that local must outlive the wait
    // below.
    service.runtime.AddEvent(0, [&] {
        nameDuringEvent = Utf8(service.ext->GetUsername());
        service.ext->CloseSession();
    });
    service.ext->Authenticate(WIDE("John Smith"), WIDE("a/b"));
    // Condition 5 belongs to closing a session, and nothing but the handler starts that. Its
    // arrival shows that the handler ran and its request was answered.
    ASSERT_TRUE(service.AwaitCondition(5));
    // The expression returns the encoded form, "John+Smith", and not the text that was passed in.
    EXPECT_EQ(nameDuringEvent, "John+Smith");
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "a%2Fb");
    // Request 1 is the close request. The stored values go into it as they are, because encoding
    // them again would turn %2F into %252F.
    EXPECT_EQ(service.UnsignedTarget(1),
              "/api/game/v1_2/sessions/close/?game_id=g1&username=John+Smith&user_token=a%2Fb");
}

TEST(Authentication, RefusalKeepsTheStoredIdentity) {
    HostedService service;
    // The refusal is in the body, and the HTTP status is still 200. It is queued before the
    // request starts, so that it answers that request.
    service.server.QueueReply({200, R"({"response":{"success":"false","message":"No."}})"});
    service.ext->Authenticate(WIDE("Ann"), WIDE("bad"));
    // The condition fires for a refusal as well, so a game has to look at the success value to
    // tell the two apart.
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(Utf8(service.ext->GetSuccess()), "false");
    // The values were stored for sending and are not rolled back, so later requests would carry
    // the refused identity.
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "Ann");
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "bad");
}

TEST(Authentication, EmptyTextsStoreEmptyValues) {
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("tok"));
    ASSERT_TRUE(service.AwaitCondition(0));
    // Empty texts replace the earlier identity instead of leaving "Ann" and "tok" in place.
    service.ext->Authenticate(WIDE(""), WIDE(""));
    // The count runs from the start of the object, so the second answer brings it to 2.
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "");
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "");
    // Both parameters are still sent, with nothing after the equals sign.
    EXPECT_EQ(service.UnsignedTarget(1),
              "/api/game/v1_2/users/auth/?game_id=g1&username=&user_token=");
}

TEST(Authentication, FetchingUsersLeavesTheIdentityAlone) {
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("tok"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->FetchUserByName(WIDE("Bob"));
    // Started without waiting for the answer to the first. Both requests fire condition 1, so the
    // wait below is for two firings.
    service.ext->FetchUserById(7);
    ASSERT_TRUE(service.AwaitCondition(1, 2));
    // The fetch by name sends a username parameter of its own. "Bob" must not end up in the stored
    // identity that player requests use.
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "Ann");
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "tok");
}

}  // namespace
}  // namespace services_test
