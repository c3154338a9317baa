/*
 * Checks the path and query composed for the data store requests, both those for the game and
 * those for a player. Each row pairs a request description and its arguments with the expected
 * text, which Store joins from a resource, an identity and the remaining parameters. The test
 * hands the row to ExpectComposition, which composes the request and compares; nothing is sent. A
 * row that names no configuration gets the signed-in one.
 */
#include "tests/services/composition_case.h"

namespace {

using namespace requests;

// The identity that SignedInConfig yields. The stored user name and token are already encoded and
// go in unchanged: "t%26k" must not become "t%2526k". It begins the query, so whatever follows it
// starts with "&".
constexpr const char* kPlayer = "?game_id=g1&username=John+Smith&user_token=t%26k";

// Joins the parts as they are, without encoding or adding separators: resource is empty or ends in
// "/", identity starts with "?", and rest is empty or starts with "&". Store("set/",
// "?game_id=g1", "&key=k") gives "/api/game/v1_2/data-store/set/?game_id=g1&key=k". The leading
// std::string is needed because two character pointers cannot be added.
std::string Store(const char* resource, const char* identity, const char* rest) {
    return std::string("/api/game/v1_2/data-store/") + resource + identity + rest;
}

// A suite of its own keeps this table tied to the test below; rows instantiated for another suite
// derived from Composition do not run here.
class DataStoreComposition : public Composition {};

TEST_P(DataStoreComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// An empty pattern drops its parameter, while an empty key, data, value or operation is still
// sent, as in "&key=&data=". A single blank is not empty and goes out as "&pattern=+". Plain
// arguments are encoded, so "a&b=c d" becomes "a%26b%3Dc+d". Before authentication a player
// request still carries username and user_token, both empty. Query order can differ from argument
// order: the update from a file takes "k", "abc", "append" and sends key, operation, data, whereas
// the plain update keeps key, value, operation.
INSTANTIATE_TEST_SUITE_P(
    Table, DataStoreComposition,
    testing::Values(
        CompositionCase{
            "GameFetch", &kFetchGameData, {WIDE("hi")}, Store("", "?game_id=g1", "&key=hi")},
        CompositionCase{
            "GameFetchEmptyKey", &kFetchGameData, {WIDE("")}, Store("", "?game_id=g1", "&key=")},
        CompositionCase{"GameFetchKeyWithAmpersandEqualsBlank",
                        &kFetchGameData,
                        {WIDE("a&b=c d")},
                        Store("", "?game_id=g1", "&key=a%26b%3Dc+d")},
        CompositionCase{"GameKeysEmptyPatternLeftOut",
                        &kGetGameDataKeys,
                        {WIDE("")},
                        Store("get-keys/", "?game_id=g1", "")},
        CompositionCase{"GameKeysPattern",
                        &kGetGameDataKeys,
                        {WIDE("lvl*")},
                        Store("get-keys/", "?game_id=g1", "&pattern=lvl%2A")},
        CompositionCase{"GameKeysBlankPatternIsSent",
                        &kGetGameDataKeys,
                        {WIDE(" ")},
                        Store("get-keys/", "?game_id=g1", "&pattern=+")},
        CompositionCase{
            "GameRemove", &kRemoveGameData, {WIDE("k")}, Store("remove/", "?game_id=g1", "&key=k")},
        CompositionCase{"GameSetEmptyData",
                        &kSetGameData,
                        {WIDE("score"), WIDE("")},
                        Store("set/", "?game_id=g1", "&key=score&data=")},
        CompositionCase{"GameSetEmptyKeyAndData",
                        &kSetGameData,
                        {WIDE(""), WIDE("")},
                        Store("set/", "?game_id=g1", "&key=&data=")},
        CompositionCase{"GameUpdateKeyValueOperation",
                        &kUpdateGameData,
                        {WIDE("k"), WIDE("5"), WIDE("add")},
                        Store("update/", "?game_id=g1", "&key=k&value=5&operation=add")},
        CompositionCase{"GameUpdateAllEmpty",
                        &kUpdateGameData,
                        {WIDE(""), WIDE(""), WIDE("")},
                        Store("update/", "?game_id=g1", "&key=&value=&operation=")},
        CompositionCase{"PlayerFetchBeforeAuthentication",
                        &kFetchPlayerData,
                        {WIDE("k")},
                        Store("", "?game_id=g1&username=&user_token=", "&key=k"),
                        AnonymousConfig()},
        CompositionCase{"PlayerKeysEmptyPatternSendsIdentityOnly",
                        &kGetPlayerDataKeys,
                        {WIDE("")},
                        Store("get-keys/", kPlayer, "")},
        CompositionCase{"PlayerKeysPattern",
                        &kGetPlayerDataKeys,
                        {WIDE("a=b")},
                        Store("get-keys/", kPlayer, "&pattern=a%3Db")},
        CompositionCase{
            "PlayerRemove", &kRemovePlayerData, {WIDE("k")}, Store("remove/", kPlayer, "&key=k")},
        CompositionCase{"PlayerSet",
                        &kSetPlayerData,
                        {WIDE("k"), WIDE("x&y")},
                        Store("set/", kPlayer, "&key=k&data=x%26y")},
        CompositionCase{"PlayerUpdateIdentityBeforeKeyValueOperation",
                        &kUpdatePlayerData,
                        {WIDE("k"), WIDE("v"), WIDE("op")},
                        Store("update/", kPlayer, "&key=k&value=v&operation=op")},
        // From files: argument 1, the file, has become its encoded content,
        // which goes in as given, after the key and, for updates, after the
        // operation.
        CompositionCase{"GameSetFromFile",
                        &kSetGameDataFromFile,
                        {WIDE("k&"), WIDE("%0D%0A")},
                        Store("set/", "?game_id=g1", "&key=k%26&data=%0D%0A")},
        CompositionCase{"GameSetFromEmptyFileWithEmptyKey",
                        &kSetGameDataFromFile,
                        {WIDE(""), WIDE("")},
                        Store("set/", "?game_id=g1", "&key=&data=")},
        CompositionCase{"GameUpdateFromFileOperationBeforeData",
                        &kUpdateGameDataFromFile,
                        {WIDE("k"), WIDE("abc"), WIDE("append")},
                        Store("update/", "?game_id=g1", "&key=k&operation=append&data=abc")},
        CompositionCase{"PlayerSetFromFile",
                        &kSetPlayerDataFromFile,
                        {WIDE("k"), WIDE("abc")},
                        Store("set/", kPlayer, "&key=k&data=abc")},
        CompositionCase{"PlayerUpdateFromFileInOrder",
                        &kUpdatePlayerDataFromFile,
                        {WIDE("a=b"), WIDE("abc"), WIDE("")},
                        Store("update/", kPlayer, "&key=a%3Db&operation=&data=abc")}),
    CaseName);

}  // namespace
