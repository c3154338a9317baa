// A game's trophies; who holds them is in achievements.
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

constexpr Column kTrophiesColumns[] = {
    {.name = "id", .isId = true},
    {.name = "game_id", .references = "games"},
    {.name = "title", .kind = ValueKind::Text},
    {.name = "description", .kind = ValueKind::Text, .presence = Presence::Defaulted},
    {.name = "difficulty",
     .kind = ValueKind::Text,
     .presence = Presence::Defaulted,
     .fallback = "Bronze"},
    // The dashboard shows no images: it needs nothing from the network.
    {.name = "image_url", .kind = ValueKind::Text, .presence = Presence::Defaulted, .shown = false},
};

}  // namespace

constinit const TableDescription kTrophiesTable{
    .name = "trophies",
    .columns = kTrophiesColumns,
    .list = "trophies",
    .entry = "a trophy",
    .noun = "trophy",
    .exportOrder = "id",
    .viewName = "trophies",
    .viewOrder = "game_id, id",
};

}  // namespace kestrove::devserver
