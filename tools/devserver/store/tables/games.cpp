// A game of the service and the private key its requests are signed with.
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

constexpr Column kGamesColumns[] = {
    {.name = "id", .isId = true},
    {.name = "name", .kind = ValueKind::Text, .presence = Presence::Defaulted},
    {.name = "private_key", .kind = ValueKind::Text},
};

}  // namespace

constinit const TableDescription kGamesTable{
    .name = "games",
    .columns = kGamesColumns,
    .list = "games",
    .entry = "a game",
    .noun = "game",
    .exportOrder = "id",
    .viewName = "games",
    .viewOrder = "id",
};

}  // namespace kestrove::devserver
