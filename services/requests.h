// Every request of the API, one description each (see
// extension/request_description.h): the action that starts it, its path, the
// identity and the parameters it sends in order, its answer's kind and the
// condition that answer fires. Composition, registration, the reference and
// the tests read these; the members only start them.
#pragma once

#include <span>

#include "extension/extension.h"
#include "extension/request_description.h"
#include "services/account/data_store_files.h"
#include "services/account/users.h"

namespace requests {

using Edif::Bind;

// --- Users and authentication ---------------------------------------------------------
// The identity sent is the one the preparation stores: the name and token given,
// or the lines of the credentials file.
inline constexpr RequestDescription kAuthenticate{
    .action = 0,
    .name = "Authenticate",
    .path = "users/auth/",
    .identity = Identity::Player,
    .type = RequestType::Auth,
    .condition = Condition::Authenticated,
    .member = Bind<&Extension::Authenticate>(),
    .prepare = &StoreGivenIdentity,
};
// Takes no arguments, hence no parameter rows: the name and token come from the file through the
// preparation. Path, kind and condition equal those of kAuthenticate, so a handler of
// Authenticated runs for either action and cannot tell them apart by the condition.
inline constexpr RequestDescription kAuthenticateFromFile{
    .action = 1,
    .name = "AuthenticateFromFile",
    .path = "users/auth/",
    .identity = Identity::Player,
    .type = RequestType::Auth,
    .condition = Condition::Authenticated,
    .member = Bind<&Extension::AuthenticateFromFile>(),
    .prepare = &StoreCredentialsFileIdentity,
};
// Sets no identity, so the lookup does not depend on a signed-in player. The last number in a
// parameter row is the position of the member's argument, counted from 0: here the username is
// argument 0.
inline constexpr RequestDescription kFetchUserByName{
    .action = 3,
    .name = "FetchUserByName",
    .path = "users/",
    .parameters = {{"username", Rule::Text, 0}},
    .type = RequestType::FetchUsers,
    .condition = Condition::UsersFetched,
    .member = Bind<&Extension::FetchUserByName>(),
};
// Differs from the lookup by name only in its parameter; path, kind and condition are the same, so
// both answers are handled alike. The rule is Integer because the member takes an int.
inline constexpr RequestDescription kFetchUserById{
    .action = 4,
    .name = "FetchUserById",
    .path = "users/",
    .parameters = {{"user_id", Rule::Integer, 0}},
    .type = RequestType::FetchUsers,
    .condition = Condition::UsersFetched,
    .member = Bind<&Extension::FetchUserById>(),
};

// --- Sessions ------------------------------------------------------------------------
inline constexpr RequestDescription kOpenSession{
    .action = 5,
    .name = "OpenSession",
    .path = "sessions/open/",
    .identity = Identity::Player,
    .type = RequestType::OpenSession,
    .condition = Condition::SessionOpened,
    .member = Bind<&Extension::OpenSession>(),
};
// Sends the identity alone. It shares its kind and condition with the ping that carries a status,
// so SessionPinged fires for both.
inline constexpr RequestDescription kPingSession{
    .action = 6,
    .name = "PingSession",
    .path = "sessions/ping/",
    .identity = Identity::Player,
    .type = RequestType::PingSession,
    .condition = Condition::SessionPinged,
    .member = Bind<&Extension::PingSession>(),
};
// Adds the status to an otherwise equal ping. The rule is Text and not TextUnlessEmpty, so the
// parameter is not one that an empty argument leaves out; kPingSession is the way to ping without
// it.
inline constexpr RequestDescription kPingSessionWithStatus{
    .action = 7,
    .name = "PingSessionWithStatus",
    .path = "sessions/ping/",
    .identity = Identity::Player,
    .parameters = {{"status", Rule::Text, 0}},
    .type = RequestType::PingSession,
    .condition = Condition::SessionPinged,
    .member = Bind<&Extension::PingSessionWithStatus>(),
};
// Has a kind of its own, apart from the pings, so its answer can be read differently and fires
// SessionChecked only.
inline constexpr RequestDescription kCheckSession{
    .action = 8,
    .name = "CheckSession",
    .path = "sessions/check/",
    .identity = Identity::Player,
    .type = RequestType::CheckSession,
    .condition = Condition::SessionChecked,
    .member = Bind<&Extension::CheckSession>(),
};
// Carries no session number: the stored player identity is all that tells the server whose session
// to close.
inline constexpr RequestDescription kCloseSession{
    .action = 9,
    .name = "CloseSession",
    .path = "sessions/close/",
    .identity = Identity::Player,
    .type = RequestType::CloseSession,
    .condition = Condition::SessionClosed,
    .member = Bind<&Extension::CloseSession>(),
};

// --- Scores, tables and ranks --------------------------------------------------------
inline constexpr RequestDescription kAddScore{
    .action = 10,
    .name = "AddScore",
    .path = "scores/add/",
    .identity = Identity::Player,
    .parameters = {{"score", Rule::Text, 0},
                   {"sort", Rule::Integer, 1},
                   {"table_id", Rule::IntegerUnlessMinusOne, 2},
                   {"extra_data", Rule::TextUnlessEmpty, 3}},
    .type = RequestType::AddScore,
    .condition = Condition::ScoreAdded,
    .member = Bind<&Extension::AddScore>(),
};
// Equal to kAddScore except for the identity, the action and the member. The argument positions
// match, so a change to the parameters of one normally belongs in the other too. Both fire
// ScoreAdded.
inline constexpr RequestDescription kAddGuestScore{
    .action = 11,
    .name = "AddGuestScore",
    .path = "scores/add/",
    .identity = Identity::Guest,
    .parameters = {{"score", Rule::Text, 0},
                   {"sort", Rule::Integer, 1},
                   {"table_id", Rule::IntegerUnlessMinusOne, 2},
                   {"extra_data", Rule::TextUnlessEmpty, 3}},
    .type = RequestType::AddScore,
    .condition = Condition::ScoreAdded,
    .member = Bind<&Extension::AddGuestScore>(),
};
// The positions differ from those of the score actions: sort is argument 0 and table_id argument
// 1, as FetchRank takes no score text first. For example, FetchRank(500, -1) sends sort=500 and no
// table_id.
inline constexpr RequestDescription kFetchRank{
    .action = 12,
    .name = "FetchRank",
    .path = "scores/get-rank/",
    .parameters = {{"sort", Rule::Integer, 0}, {"table_id", Rule::IntegerUnlessMinusOne, 1}},
    .type = RequestType::GetRank,
    .condition = Condition::RankFetched,
    .member = Bind<&Extension::FetchRank>(),
};
// Each argument is optional through -1. FetchScores(-1, 10, -1, -1) sends only limit=10, and four
// times -1 sends no parameter at all. The price is that -1 itself cannot be sent as a bound in
// better_than or worse_than.
inline constexpr RequestDescription kFetchScores{
    .action = 13,
    .name = "FetchScores",
    .path = "scores/",
    .parameters = {{"table_id", Rule::IntegerUnlessMinusOne, 0},
                   {"limit", Rule::IntegerUnlessMinusOne, 1},
                   {"better_than", Rule::IntegerUnlessMinusOne, 2},
                   {"worse_than", Rule::IntegerUnlessMinusOne, 3}},
    .type = RequestType::FetchScores,
    .condition = Condition::ScoresFetched,
    .member = Bind<&Extension::FetchScores>(),
};
// Needs neither identity nor parameters, so the request is the same on each call for a given game.
// TablesFetched is its own condition, apart from ScoresFetched.
inline constexpr RequestDescription kFetchScoreTables{
    .action = 14,
    .name = "FetchScoreTables",
    .path = "scores/tables/",
    .type = RequestType::ScoreTables,
    .condition = Condition::TablesFetched,
    .member = Bind<&Extension::FetchScoreTables>(),
};
// The same parameters as kFetchScores with an identity added. Its action number, 40, does not
// follow the score group, so it stands last in kAll, which is ordered by number. Both fetches fire
// ScoresFetched, so a handler sees whichever answer came.
inline constexpr RequestDescription kFetchScoresAsPlayer{
    .action = 40,
    .name = "FetchScoresAsPlayer",
    .path = "scores/",
    .identity = Identity::PlayerOrGuest,
    .parameters = {{"table_id", Rule::IntegerUnlessMinusOne, 0},
                   {"limit", Rule::IntegerUnlessMinusOne, 1},
                   {"better_than", Rule::IntegerUnlessMinusOne, 2},
                   {"worse_than", Rule::IntegerUnlessMinusOne, 3}},
    .type = RequestType::FetchScores,
    .condition = Condition::ScoresFetched,
    .member = Bind<&Extension::FetchScoresAsPlayer>(),
};

// --- Trophies: the three listings share one path, kind and condition ------------------
inline constexpr RequestDescription kFetchTrophy{
    .action = 15,
    .name = "FetchTrophy",
    .path = "trophies/",
    .identity = Identity::Player,
    .parameters = {{"trophy_id", Rule::Integer, 0}},
    .type = RequestType::FetchTrophies,
    .condition = Condition::TrophiesFetched,
    .member = Bind<&Extension::FetchTrophy>(),
};
// Sends neither trophy_id nor achieved; their absence is all that separates this listing from the
// other two on the same path.
inline constexpr RequestDescription kFetchAllTrophies{
    .action = 16,
    .name = "FetchAllTrophies",
    .path = "trophies/",
    .identity = Identity::Player,
    .type = RequestType::FetchTrophies,
    .condition = Condition::TrophiesFetched,
    .member = Bind<&Extension::FetchAllTrophies>(),
};
// A Fixed parameter takes its value from the fourth entry, "true", and not from the call. The
// member has no arguments, so the position 0 refers to nothing.
inline constexpr RequestDescription kFetchAchievedTrophies{
    .action = 17,
    .name = "FetchAchievedTrophies",
    .path = "trophies/",
    .identity = Identity::Player,
    .parameters = {{"achieved", Rule::Fixed, 0, "true"}},
    .type = RequestType::FetchTrophies,
    .condition = Condition::TrophiesFetched,
    .member = Bind<&Extension::FetchAchievedTrophies>(),
};
// Has its own path, kind and condition, so its answer is kept apart from the listings. The ID uses
// plain Integer: -1 has no special meaning here and is sent like any other number.
inline constexpr RequestDescription kAchieveTrophy{
    .action = 18,
    .name = "AchieveTrophy",
    .path = "trophies/add-achieved/",
    .identity = Identity::Player,
    .parameters = {{"trophy_id", Rule::Integer, 0}},
    .type = RequestType::AchieveTrophy,
    .condition = Condition::TrophyAchieved,
    .member = Bind<&Extension::AchieveTrophy>(),
};
// The counterpart of kAchieveTrophy, with the same identity and parameter. Only the path, kind and
// condition turn adding into removing, so these must be changed together.
inline constexpr RequestDescription kRevokeTrophy{
    .action = 19,
    .name = "RevokeTrophy",
    .path = "trophies/remove-achieved/",
    .identity = Identity::Player,
    .parameters = {{"trophy_id", Rule::Integer, 0}},
    .type = RequestType::RevokeTrophy,
    .condition = Condition::TrophyRevoked,
    .member = Bind<&Extension::RevokeTrophy>(),
};

// --- Data store: the game's own store sends no identity, the player's the stored one ---
inline constexpr RequestDescription kFetchGameData{
    .action = 20,
    .name = "FetchGameData",
    .path = "data-store/",
    .parameters = {{"key", Rule::Text, 0}},
    .type = RequestType::FetchData,
    .condition = Condition::GameDataFetched,
    .member = Bind<&Extension::FetchGameData>(),
};
// An empty pattern is left out of the request and not sent as an empty value, which is how a
// caller asks for keys without a filter.
inline constexpr RequestDescription kGetGameDataKeys{
    .action = 21,
    .name = "GetGameDataKeys",
    .path = "data-store/get-keys/",
    .parameters = {{"pattern", Rule::TextUnlessEmpty, 0}},
    .type = RequestType::GetDataKeys,
    .condition = Condition::GameKeysListed,
    .member = Bind<&Extension::GetGameDataKeys>(),
};
// Uses Text for the key, so an empty key is not dropped from the request as an empty pattern would
// be.
inline constexpr RequestDescription kRemoveGameData{
    .action = 22,
    .name = "RemoveGameData",
    .path = "data-store/remove/",
    .parameters = {{"key", Rule::Text, 0}},
    .type = RequestType::RemoveData,
    .condition = Condition::GameDataRemoved,
    .member = Bind<&Extension::RemoveGameData>(),
};
// Both strings come straight from the call, with key before data in the order in which they are
// sent. There is no preparation, unlike the variant that reads a file.
inline constexpr RequestDescription kSetGameData{
    .action = 23,
    .name = "SetGameData",
    .path = "data-store/set/",
    .parameters = {{"key", Rule::Text, 0}, {"data", Rule::Text, 1}},
    .type = RequestType::SetData,
    .condition = Condition::GameDataSet,
    .member = Bind<&Extension::SetGameData>(),
};
// The three arguments are sent in the order in which the member takes them. The operation is
// passed on as text, so this description sets no limit on which operations may be named.
inline constexpr RequestDescription kUpdateGameData{
    .action = 24,
    .name = "UpdateGameData",
    .path = "data-store/update/",
    .parameters = {{"key", Rule::Text, 0}, {"value", Rule::Text, 1}, {"operation", Rule::Text, 2}},
    .type = RequestType::UpdateData,
    .condition = Condition::GameDataUpdated,
    .member = Bind<&Extension::UpdateGameData>(),
};
// Shares path and kind with kFetchGameData; the identity selects the player's store. As the kinds
// are equal, code that must tell the two stores apart has to look at the condition, not at the
// type.
inline constexpr RequestDescription kFetchPlayerData{
    .action = 25,
    .name = "FetchPlayerData",
    .path = "data-store/",
    .identity = Identity::Player,
    .parameters = {{"key", Rule::Text, 0}},
    .type = RequestType::FetchData,
    .condition = Condition::PlayerDataFetched,
    .member = Bind<&Extension::FetchPlayerData>(),
};
// The optional pattern works as for the game's keys. PlayerKeysListed is separate from
// GameKeysListed, so handlers for the two stores do not run for each other's answers.
inline constexpr RequestDescription kGetPlayerDataKeys{
    .action = 26,
    .name = "GetPlayerDataKeys",
    .path = "data-store/get-keys/",
    .identity = Identity::Player,
    .parameters = {{"pattern", Rule::TextUnlessEmpty, 0}},
    .type = RequestType::GetDataKeys,
    .condition = Condition::PlayerKeysListed,
    .member = Bind<&Extension::GetPlayerDataKeys>(),
};
// Without the identity this would be the same request as kRemoveGameData for an equal key, and
// would act on the game's store.
inline constexpr RequestDescription kRemovePlayerData{
    .action = 27,
    .name = "RemovePlayerData",
    .path = "data-store/remove/",
    .identity = Identity::Player,
    .parameters = {{"key", Rule::Text, 0}},
    .type = RequestType::RemoveData,
    .condition = Condition::PlayerDataRemoved,
    .member = Bind<&Extension::RemovePlayerData>(),
};
// The key needs no player prefix: the identity sent along says whose store it belongs to, so two
// players can use the same key.
inline constexpr RequestDescription kSetPlayerData{
    .action = 28,
    .name = "SetPlayerData",
    .path = "data-store/set/",
    .identity = Identity::Player,
    .parameters = {{"key", Rule::Text, 0}, {"data", Rule::Text, 1}},
    .type = RequestType::SetData,
    .condition = Condition::PlayerDataSet,
    .member = Bind<&Extension::SetPlayerData>(),
};
// Shares its parameter list with kUpdateGameData. The identity comes from what is stored when the
// request is composed and not from the call, so authentication has to come first for it to name a
// player.
inline constexpr RequestDescription kUpdatePlayerData{
    .action = 29,
    .name = "UpdatePlayerData",
    .path = "data-store/update/",
    .identity = Identity::Player,
    .parameters = {{"key", Rule::Text, 0}, {"value", Rule::Text, 1}, {"operation", Rule::Text, 2}},
    .type = RequestType::UpdateData,
    .condition = Condition::PlayerDataUpdated,
    .member = Bind<&Extension::UpdatePlayerData>(),
};

// --- Data store from files: argument 1 names the file, whose content is sent ---------
inline constexpr RequestDescription kSetGameDataFromFile{
    .action = 31,
    .name = "SetGameDataFromFile",
    .path = "data-store/set/",
    .parameters = {{"key", Rule::Text, 0}, {"data", Rule::FileContent, 1}},
    .type = RequestType::SetData,
    .condition = Condition::GameDataSetFromFile,
    .member = Bind<&Extension::SetGameDataFromFile>(),
    .prepare = &ReadFileContents,
};
// The rows are in sending order, not argument order: the operation, argument 2, goes before the
// file's content, argument 1. The positions must therefore follow the member's signature,
// UpdateGameDataFromFile(key, path, operation), and not the place in this list.
inline constexpr RequestDescription kUpdateGameDataFromFile{
    .action = 32,
    .name = "UpdateGameDataFromFile",
    .path = "data-store/update/",
    .parameters = {{"key", Rule::Text, 0},
                   {"operation", Rule::Text, 2},
                   {"data", Rule::FileContent, 1}},
    .type = RequestType::UpdateData,
    .condition = Condition::GameDataUpdatedFromFile,
    .member = Bind<&Extension::UpdateGameDataFromFile>(),
    .prepare = &ReadFileContents,
};
// The condition differs from that of kSetPlayerData although path and kind are equal, so an event
// for data set from a file does not fire for data given directly. Number 33, just before this one,
// belongs to an action that sends no request.
inline constexpr RequestDescription kSetPlayerDataFromFile{
    .action = 34,
    .name = "SetPlayerDataFromFile",
    .path = "data-store/set/",
    .identity = Identity::Player,
    .parameters = {{"key", Rule::Text, 0}, {"data", Rule::FileContent, 1}},
    .type = RequestType::SetData,
    .condition = Condition::PlayerDataSetFromFile,
    .member = Bind<&Extension::SetPlayerDataFromFile>(),
    .prepare = &ReadFileContents,
};
// The player's counterpart of kUpdateGameDataFromFile, with the same positions and preparation.
// ReadFileContents has to be named here because a FileContent row holds only the position of the
// path; the content itself comes from the preparation.
inline constexpr RequestDescription kUpdatePlayerDataFromFile{
    .action = 35,
    .name = "UpdatePlayerDataFromFile",
    .path = "data-store/update/",
    .identity = Identity::Player,
    .parameters = {{"key", Rule::Text, 0},
                   {"operation", Rule::Text, 2},
                   {"data", Rule::FileContent, 1}},
    .type = RequestType::UpdateData,
    .condition = Condition::PlayerDataUpdatedFromFile,
    .member = Bind<&Extension::UpdatePlayerDataFromFile>(),
    .prepare = &ReadFileContents,
};

// --- Friends and server time ----------------------------------------------------------
inline constexpr RequestDescription kFetchFriends{
    .action = 36,
    .name = "FetchFriends",
    .path = "friends/",
    .identity = Identity::Player,
    .type = RequestType::Friends,
    .condition = Condition::FriendsFetched,
    .member = Bind<&Extension::FetchFriends>(),
};
// The clock is the same for every player: no identity.
inline constexpr RequestDescription kFetchTime{
    .action = 37,
    .name = "FetchTime",
    .path = "time/",
    .type = RequestType::Time,
    .condition = Condition::TimeFetched,
    .member = Bind<&Extension::FetchTime>(),
};

// Every request, by action number.
inline constexpr const RequestDescription* kAll[] = {
    &kAuthenticate,
    &kAuthenticateFromFile,
    &kFetchUserByName,
    &kFetchUserById,
    &kOpenSession,
    &kPingSession,
    &kPingSessionWithStatus,
    &kCheckSession,
    &kCloseSession,
    &kAddScore,
    &kAddGuestScore,
    &kFetchRank,
    &kFetchScores,
    &kFetchScoreTables,
    &kFetchTrophy,
    &kFetchAllTrophies,
    &kFetchAchievedTrophies,
    &kAchieveTrophy,
    &kRevokeTrophy,
    &kFetchGameData,
    &kGetGameDataKeys,
    &kRemoveGameData,
    &kSetGameData,
    &kUpdateGameData,
    &kFetchPlayerData,
    &kGetPlayerDataKeys,
    &kRemovePlayerData,
    &kSetPlayerData,
    &kUpdatePlayerData,
    &kSetGameDataFromFile,
    &kUpdateGameDataFromFile,
    &kSetPlayerDataFromFile,
    &kUpdatePlayerDataFromFile,
    &kFetchFriends,
    &kFetchTime,
    &kFetchScoresAsPlayer,
};

}  // namespace requests
