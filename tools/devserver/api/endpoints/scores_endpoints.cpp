// Scores live in the game's score tables; a request without "table_id" uses
// the game's primary table. Listings are ordered best first: by sort value
// descending, then by the time they were stored, earliest first.
#include <algorithm>
#include <string>

#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/endpoints/api_endpoints.h"
#include "tools/devserver/api/relative_time.h"

namespace kestrove::devserver {

namespace {

constexpr std::int64_t kDefaultLimit = 10;
// A larger limit is lowered to this without a refusal: a request for 500 gets at most 100.
constexpr std::int64_t kMostScores = 100;

// Gives the ID of a table that belongs to the request's game, or refuses. The game is part of the
// lookup, so another game's table ID is refused just like one that does not exist.
std::int64_t ScoreTable(ApiRequest& request) {
    if (const auto id = request.OptionalInteger("table_id")) {
        Statement table(request.db, "SELECT id FROM score_tables WHERE id = ?1 AND game_id = ?2");
        table.BindAll(*id, request.gameId);
        if (!table.Step()) {
            throw ApiRefusal("The table ID you passed in does not point to a valid table.");
        }
        return *id;
    }
    // Should several tables be marked primary, the one with the lowest ID is used, so the choice
    // stays the same between requests.
    Statement primary(request.db,
                      "SELECT id FROM score_tables WHERE game_id = ?1 AND is_primary = 1"
                      " ORDER BY id LIMIT 1");
    primary.Bind(1, request.gameId);
    if (!primary.Step()) {
        throw ApiRefusal("The game has no primary score table.");
    }
    return primary.Integer(0);
}

// Whose scores a request is about: a user (username and user_token), a guest, or nobody.
struct Scorer {
    // ScorerOf sets at most one of the two; both stay empty when the request names nobody.
    std::optional<std::int64_t> user;
    std::optional<std::string> guest;
};

// User arguments take precedence: when either is present, "guest" is ignored, and incomplete or
// wrong credentials are refused instead of falling back to the guest name.
Scorer ScorerOf(ApiRequest& request) {
    if (request.Has("username") || request.Has("user_token")) {
        return {request.AuthenticatedUser(), std::nullopt};
    }
    if (const auto guest = request.OptionalText("guest")) {
        if (guest->empty()) {
            throw ApiRefusal("The guest name must not be empty.");
        }
        return {std::nullopt, *guest};
    }
    return {};
}

}  // namespace

nlohmann::json AddScore(ApiRequest& request) {
    const Scorer scorer = ScorerOf(request);
    // Naming nobody is fine for a listing, where it means all scorers, but a stored score needs an
    // owner.
    if (!scorer.user && !scorer.guest) {
        throw ApiRefusal("You must enter either a username and user_token or a guest name.");
    }
    // "score" is free text that is stored and shown as sent; "sort" is the integer that decides
    // the order and the rank.
    const std::string score = request.NonEmptyText("score");
    const std::int64_t sort = request.Integer("sort");
    const std::int64_t table = ScoreTable(request);
    const std::string extra = request.OptionalText("extra_data").value_or("");

    Statement add(request.db,
                  "INSERT INTO scores (table_id, user_id, guest, score, sort, extra_data, stored)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // One of user and guest is empty here and is stored as NULL, which is how the listing later
    // tells the two kinds of row apart. The time is the request's own, not the database's.
    add.BindAll(table, scorer.user, scorer.guest, score, sort, extra, request.now).Run();
    return nlohmann::json::object();
}

nlohmann::json ListScores(ApiRequest& request) {
    const Scorer scorer = ScorerOf(request);
    const std::int64_t table = ScoreTable(request);
    const std::int64_t limit = request.OptionalInteger("limit").value_or(kDefaultLimit);
    // Checked before the cap is applied, so zero and negative limits are refused rather than
    // passed to SQL, where a negative LIMIT means no limit in SQLite.
    if (limit < 1) {
        throw ApiRefusal("The limit must be at least 1.");
    }
    const auto betterThan = request.OptionalInteger("better_than");
    const auto worseThan = request.OptionalInteger("worse_than");

    // Absent filters are bound as NULL and switch their condition off.
    Statement scores(request.db,
                     "SELECT s.score, s.sort, s.extra_data, COALESCE(u.username, ''), s.user_id,"
                     " COALESCE(s.guest, ''), s.stored"
                     " FROM scores s LEFT JOIN users u ON u.id = s.user_id"
                     " WHERE s.table_id = ?1"
                     " AND (?2 IS NULL OR s.user_id = ?2)"
                     " AND (?3 IS NULL OR s.guest = ?3)"
                     " AND (?4 IS NULL OR s.sort > ?4)"
                     " AND (?5 IS NULL OR s.sort < ?5)"
                     " ORDER BY s.sort DESC, s.stored ASC, s.id ASC LIMIT ?6");
    // The order of these arguments must follow ?1 to ?6 in the query.
    scores.BindAll(table, scorer.user, scorer.guest, betterThan, worseThan,
                   std::min(limit, kMostScores));

    nlohmann::json list = nlohmann::json::array();
    while (scores.Step()) {
        // A guest's row has an empty "user" and "user_id", and a user's row an empty "guest". IDs
        // and sort values are sent as text, but "stored_timestamp" as a number.
        list.push_back({
            {"score", scores.Text(0)},
            {"sort", std::to_string(scores.Integer(1))},
            {"extra_data", scores.Text(2)},
            {"user", scores.Text(3)},
            {"user_id", scores.IsNull(4) ? std::string() : std::to_string(scores.Integer(4))},
            {"guest", scores.Text(5)},
            {"stored", RelativeTime(scores.Integer(6), request.now)},
            {"stored_timestamp", scores.Integer(6)},
        });
    }
    return {{"scores", std::move(list)}};
}

nlohmann::json ScoreRank(ApiRequest& request) {
    const std::int64_t sort = request.Integer("sort");
    const std::int64_t table = ScoreTable(request);
    // The rank a score with this sort value would hold: one more than the
    // number of strictly better scores, so equal values share a rank.
    Statement better(request.db, "SELECT COUNT(*) FROM scores WHERE table_id = ?1 AND sort > ?2");
    // With 300, 200 and 200 stored, a sort value of 200 has one better score and ranks 2, while
    // 100 has three and ranks 4. The value itself need not be stored.
    better.BindAll(table, sort);
    // COUNT(*) without grouping yields one row even for an empty table, so the result of Step is
    // not tested; an empty table gives rank 1.
    better.Step();
    return {{"rank", better.Integer(0) + 1}};
}

nlohmann::json ListScoreTables(ApiRequest& request) {
    Statement tables(request.db,
                     "SELECT id, name, description, is_primary FROM score_tables"
                     " WHERE game_id = ?1 ORDER BY id");
    // Limits the list to the request's own game; a game without tables gets an empty array, not a
    // refusal.
    tables.Bind(1, request.gameId);
    nlohmann::json list = nlohmann::json::array();
    while (tables.Step()) {
        list.push_back({
            {"id", std::to_string(tables.Integer(0))},
            {"name", tables.Text(1)},
            {"description", tables.Text(2)},
            {"primary", tables.Integer(3) ? "1" : "0"},
        });
    }
    return {{"tables", std::move(list)}};
}

}  // namespace kestrove::devserver
