/*
 * Ties the numbers of actions, conditions and expressions to Extension members and hands those
 * ties to the framework. Two constant tables hold pointers to Bind instantiations, the position of
 * an entry being its number; the conditions have no table and come from a loop. The first call
 * that needs the rows builds them and keeps them, and linking then walks the three lists and
 * passes each index with its row. Order is therefore the contract: inserting or removing an entry
 * renumbers those after it.
 */
#include "extension/registration.h"

#include "extension/extension.h"
#include "sdk/sdk.h"

using Edif::Bind;

namespace {

// Position = action number.
constexpr Edif::LinkedMember (*kActions[])() = {
    &Bind<&Extension::Authenticate>,               // 0
    &Bind<&Extension::AuthenticateFromFile>,       // 1
    &Bind<&Extension::SetGuestName>,               // 2
    &Bind<&Extension::FetchUserByName>,            // 3
    &Bind<&Extension::FetchUserById>,              // 4
    &Bind<&Extension::OpenSession>,                // 5
    &Bind<&Extension::PingSession>,                // 6
    &Bind<&Extension::PingSessionWithStatus>,      // 7
    &Bind<&Extension::CheckSession>,               // 8
    &Bind<&Extension::CloseSession>,               // 9
    &Bind<&Extension::AddScore>,                   // 10
    &Bind<&Extension::AddGuestScore>,              // 11
    &Bind<&Extension::FetchRank>,                  // 12
    &Bind<&Extension::FetchScores>,                // 13
    &Bind<&Extension::FetchScoreTables>,           // 14
    &Bind<&Extension::FetchTrophy>,                // 15
    &Bind<&Extension::FetchAllTrophies>,           // 16
    &Bind<&Extension::FetchAchievedTrophies>,      // 17
    &Bind<&Extension::AchieveTrophy>,              // 18
    &Bind<&Extension::RevokeTrophy>,               // 19
    &Bind<&Extension::FetchGameData>,              // 20
    &Bind<&Extension::GetGameDataKeys>,            // 21
    &Bind<&Extension::RemoveGameData>,             // 22
    &Bind<&Extension::SetGameData>,                // 23
    &Bind<&Extension::UpdateGameData>,             // 24
    &Bind<&Extension::FetchPlayerData>,            // 25
    &Bind<&Extension::GetPlayerDataKeys>,          // 26
    &Bind<&Extension::RemovePlayerData>,           // 27
    &Bind<&Extension::SetPlayerData>,              // 28
    &Bind<&Extension::UpdatePlayerData>,           // 29
    &Bind<&Extension::WriteUnusedFileActionNote>,  // 30
    &Bind<&Extension::SetGameDataFromFile>,        // 31
    &Bind<&Extension::UpdateGameDataFromFile>,     // 32
    &Bind<&Extension::WriteUnusedFileActionNote>,  // 33
    &Bind<&Extension::SetPlayerDataFromFile>,      // 34
    &Bind<&Extension::UpdatePlayerDataFromFile>,   // 35
    &Bind<&Extension::FetchFriends>,               // 36
    &Bind<&Extension::FetchTime>,                  // 37
    &Bind<&Extension::SetGameId>,                  // 38
    &Bind<&Extension::SetPrivateKey>,              // 39
    &Bind<&Extension::FetchScoresAsPlayer>,        // 40
};

// Position = expression number.
constexpr Edif::LinkedMember (*kExpressions[])() = {
    &Bind<&Extension::GetResponseJson>,               // 0
    &Bind<&Extension::GetRequestTypeName>,            // 1
    &Bind<&Extension::GetSuccess>,                    // 2
    &Bind<&Extension::GetMessage>,                    // 3
    &Bind<&Extension::GetUsername>,                   // 4
    &Bind<&Extension::GetUserToken>,                  // 5
    &Bind<&Extension::GetGuestName>,                  // 6
    &Bind<&Extension::GetUserCount>,                  // 7
    &Bind<&Extension::GetUserDeveloperName>,          // 8
    &Bind<&Extension::GetUserUsername>,               // 9
    &Bind<&Extension::GetUserId>,                     // 10
    &Bind<&Extension::GetUserDeveloperDescription>,   // 11
    &Bind<&Extension::GetUserAvatarUrl>,              // 12
    &Bind<&Extension::GetUserDeveloperWebsite>,       // 13
    &Bind<&Extension::GetUserStatus>,                 // 14
    &Bind<&Extension::GetUserType>,                   // 15
    &Bind<&Extension::GetUserLastLoggedIn>,           // 16
    &Bind<&Extension::GetUserLastLoggedInTimestamp>,  // 17
    &Bind<&Extension::GetUserSignedUp>,               // 18
    &Bind<&Extension::GetUserSignedUpTimestamp>,      // 19
    &Bind<&Extension::GetRank>,                       // 20
    &Bind<&Extension::GetScoreCount>,                 // 21
    &Bind<&Extension::GetScoreUser>,                  // 22
    &Bind<&Extension::GetScoreUserId>,                // 23
    &Bind<&Extension::GetScoreGuest>,                 // 24
    &Bind<&Extension::GetScoreText>,                  // 25
    &Bind<&Extension::GetScoreSort>,                  // 26
    &Bind<&Extension::GetScoreExtraData>,             // 27
    &Bind<&Extension::GetScoreStored>,                // 28
    &Bind<&Extension::GetScoreStoredTimestamp>,       // 29
    &Bind<&Extension::GetTableCount>,                 // 30
    &Bind<&Extension::GetTableName>,                  // 31
    &Bind<&Extension::GetTableId>,                    // 32
    &Bind<&Extension::GetTableDescription>,           // 33
    &Bind<&Extension::GetTablePrimary>,               // 34
    &Bind<&Extension::GetTrophyCount>,                // 35
    &Bind<&Extension::GetTrophyTitle>,                // 36
    &Bind<&Extension::GetTrophyId>,                   // 37
    &Bind<&Extension::GetTrophyDescription>,          // 38
    &Bind<&Extension::GetTrophyDifficulty>,           // 39
    &Bind<&Extension::GetTrophyImageUrl>,             // 40
    &Bind<&Extension::GetTrophyAchieved>,             // 41
    &Bind<&Extension::GetData>,                       // 42
    &Bind<&Extension::GetDataKeyCount>,               // 43
    &Bind<&Extension::GetDataKey>,                    // 44
    &Bind<&Extension::GetUpdatedData>,                // 45
    &Bind<&Extension::GetFriendCount>,                // 46
    &Bind<&Extension::GetFriendId>,                   // 47
    &Bind<&Extension::GetTimeYear>,                   // 48
    &Bind<&Extension::GetTimeMonth>,                  // 49
    &Bind<&Extension::GetTimeDay>,                    // 50
    &Bind<&Extension::GetTimeHour>,                   // 51
    &Bind<&Extension::GetTimeMinute>,                 // 52
    &Bind<&Extension::GetTimeSecond>,                 // 53
    &Bind<&Extension::GetTimeTimestamp>,              // 54
    &Bind<&Extension::GetTimeZone>,                   // 55
    &Bind<&Extension::GetGameId>,                     // 56
    &Bind<&Extension::GetPrivateKey>,                 // 57
};

// This count also fixes the number of the condition pushed after the loop in ExtensionLinkTables:
// 31 now, 32 if it grew by one.
constexpr int kRequestConditions = 31;  // 0 to 30 each stand for one kind of answer

}  // namespace

// Callers share one constant object, so the reference may be kept, and the addresses of its rows
// do not change between calls.
const ExtensionLinks& ExtensionLinkTables() {
    // A function-local static is initialised by the first caller: another thread arriving
    // meanwhile waits, and later calls skip the lambda. If a push_back throws for want of memory,
    // the static counts as not initialised, and the next call starts again with empty lists.
    static const ExtensionLinks links = [] {
        ExtensionLinks built;
        // Calling an entry yields the row for its member. Pushing in table order keeps index and
        // number equal: kActions[10] becomes actions[10], the row of AddScore. Numbers 30 and 33
        // name the same member on purpose of position, since dropping either as a duplicate would
        // move the later actions down by one.
        for (auto bind : kActions)
            built.actions.push_back(bind());
        // The same call makes all 31 rows; i only counts and does not reach the row, so conditions
        // 0 to 30 share one member.
        for (int i = 0; i < kRequestConditions; ++i)
            built.conditions.push_back(Bind<&Extension::RequestFinished>());
        // Has to come after the loop: with 31 rows in place this one lands at index 31. Pushed
        // first, it would take number 0 and move the others up by one.
        built.conditions.push_back(Bind<&Extension::AnyRequestFinished>());
        // As with the actions, the position carries over: kExpressions[57] ends as
        // expressions[57], the row of GetPrivateKey.
        for (auto bind : kExpressions)
            built.expressions.push_back(bind());
        return built;
    }();
    return links;
}

// Needs no earlier call, because asking for the tables builds them when that has not happened yet.
void LinkExtensionMembers() {
    const ExtensionLinks& links = ExtensionLinkTables();
    // The index is the number the row is linked under, so action 5 gets the row of OpenSession.
    // The cast to int loses nothing, as the longest of the three lists has 58 rows.
    for (std::size_t i = 0; i < links.actions.size(); ++i)
        Edif::LinkAction(int(i), links.actions[i]);
    for (std::size_t i = 0; i < links.conditions.size(); ++i)
        Edif::LinkCondition(int(i), links.conditions[i]);
    // Each kind is numbered from 0 on its own: 0 is Authenticate as an action but GetResponseJson
    // as an expression, so a list must go through the Link call of its own kind.
    for (std::size_t i = 0; i < links.expressions.size(); ++i)
        Edif::LinkExpression(int(i), links.expressions[i]);
}
