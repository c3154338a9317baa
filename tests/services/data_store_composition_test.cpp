#include "services/account/data_store.h"
#include "services/account/data_store_files.h"
#include "tests/services/composition_case.h"

namespace {

constexpr const char* kPlayer = "?game_id=g1&username=John+Smith&user_token=t%26k";

std::string Store(const char* resource, const char* identity, const char* rest) {
    return std::string("/api/game/v1_2/data-store/") + resource + identity + rest;
}

class DataStoreComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(DataStoreComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

constexpr auto Game = DataScope::Game;
constexpr auto Player = DataScope::Player;

INSTANTIATE_TEST_SUITE_P(
    Table, DataStoreComposition,
    testing::Values(
        CompositionCase{
            "GameFetch",
            [](const ConfigSnapshot& c) { return ComposeFetchData(c, Game, WIDE("hi")); },
            Store("", "?game_id=g1", "&key=hi")},
        CompositionCase{"GameFetchEmptyKey",
                        [](const ConfigSnapshot& c) { return ComposeFetchData(c, Game, {}); },
                        Store("", "?game_id=g1", "&key=")},
        CompositionCase{
            "GameFetchKeyWithAmpersandEqualsBlank",
            [](const ConfigSnapshot& c) { return ComposeFetchData(c, Game, WIDE("a&b=c d")); },
            Store("", "?game_id=g1", "&key=a%26b%3Dc+d")},
        CompositionCase{"GameKeysEmptyPatternLeftOut",
                        [](const ConfigSnapshot& c) { return ComposeGetDataKeys(c, Game, {}); },
                        Store("get-keys/", "?game_id=g1", "")},
        CompositionCase{
            "GameKeysPattern",
            [](const ConfigSnapshot& c) { return ComposeGetDataKeys(c, Game, WIDE("lvl*")); },
            Store("get-keys/", "?game_id=g1", "&pattern=lvl%2A")},
        CompositionCase{
            "GameKeysBlankPatternIsSent",
            [](const ConfigSnapshot& c) { return ComposeGetDataKeys(c, Game, WIDE(" ")); },
            Store("get-keys/", "?game_id=g1", "&pattern=+")},
        CompositionCase{
            "GameRemove",
            [](const ConfigSnapshot& c) { return ComposeRemoveData(c, Game, WIDE("k")); },
            Store("remove/", "?game_id=g1", "&key=k")},
        CompositionCase{
            "GameSetEmptyData",
            [](const ConfigSnapshot& c) { return ComposeSetData(c, Game, WIDE("score"), {}); },
            Store("set/", "?game_id=g1", "&key=score&data=")},
        CompositionCase{"GameSetEmptyKeyAndData",
                        [](const ConfigSnapshot& c) { return ComposeSetData(c, Game, {}, {}); },
                        Store("set/", "?game_id=g1", "&key=&data=")},
        CompositionCase{"GameUpdateKeyValueOperation",
                        [](const ConfigSnapshot& c) {
                            return ComposeUpdateData(c, Game, WIDE("k"), WIDE("5"), WIDE("add"));
                        },
                        Store("update/", "?game_id=g1", "&key=k&value=5&operation=add")},
        CompositionCase{
            "GameUpdateAllEmpty",
            [](const ConfigSnapshot& c) { return ComposeUpdateData(c, Game, {}, {}, {}); },
            Store("update/", "?game_id=g1", "&key=&value=&operation=")},
        CompositionCase{"PlayerFetchBeforeAuthentication",
                        [](const ConfigSnapshot&) {
                            return ComposeFetchData(AnonymousConfig(), Player, WIDE("k"));
                        },
                        Store("", "?game_id=g1&username=&user_token=", "&key=k")},
        CompositionCase{"PlayerKeysEmptyPatternSendsIdentityOnly",
                        [](const ConfigSnapshot& c) { return ComposeGetDataKeys(c, Player, {}); },
                        Store("get-keys/", kPlayer, "")},
        CompositionCase{
            "PlayerKeysPattern",
            [](const ConfigSnapshot& c) { return ComposeGetDataKeys(c, Player, WIDE("a=b")); },
            Store("get-keys/", kPlayer, "&pattern=a%3Db")},
        CompositionCase{
            "PlayerRemove",
            [](const ConfigSnapshot& c) { return ComposeRemoveData(c, Player, WIDE("k")); },
            Store("remove/", kPlayer, "&key=k")},
        CompositionCase{"PlayerSet",
                        [](const ConfigSnapshot& c) {
                            return ComposeSetData(c, Player, WIDE("k"), WIDE("x&y"));
                        },
                        Store("set/", kPlayer, "&key=k&data=x%26y")},
        CompositionCase{"PlayerUpdateIdentityBeforeKeyValueOperation",
                        [](const ConfigSnapshot& c) {
                            return ComposeUpdateData(c, Player, WIDE("k"), WIDE("v"), WIDE("op"));
                        },
                        Store("update/", kPlayer, "&key=k&value=v&operation=op")},
        // From files: the content is already encoded and goes in as given,
        // after the key and, for updates, after the operation.
        CompositionCase{"GameSetFromFile",
                        [](const ConfigSnapshot& c) {
                            return ComposeSetDataFromFile(c, Game, WIDE("k&"), WIDE("%0D%0A"));
                        },
                        Store("set/", "?game_id=g1", "&key=k%26&data=%0D%0A")},
        CompositionCase{
            "GameSetFromEmptyFileWithEmptyKey",
            [](const ConfigSnapshot& c) { return ComposeSetDataFromFile(c, Game, {}, {}); },
            Store("set/", "?game_id=g1", "&key=&data=")},
        CompositionCase{"GameUpdateFromFileOperationBeforeData",
                        [](const ConfigSnapshot& c) {
                            return ComposeUpdateDataFromFile(c, Game, WIDE("k"), WIDE("append"),
                                                             WIDE("abc"));
                        },
                        Store("update/", "?game_id=g1", "&key=k&operation=append&data=abc")},
        CompositionCase{"PlayerSetFromFile",
                        [](const ConfigSnapshot& c) {
                            return ComposeSetDataFromFile(c, Player, WIDE("k"), WIDE("abc"));
                        },
                        Store("set/", kPlayer, "&key=k&data=abc")},
        CompositionCase{"PlayerUpdateFromFileInOrder",
                        [](const ConfigSnapshot& c) {
                            return ComposeUpdateDataFromFile(c, Player, WIDE("a=b"), {},
                                                             WIDE("abc"));
                        },
                        Store("update/", kPlayer, "&key=a%3Db&operation=&data=abc")}),
    CaseName);

}  // namespace
