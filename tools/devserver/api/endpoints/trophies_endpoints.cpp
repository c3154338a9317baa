// Trophies are the game's; achieving one is per user. Every trophy request
// acts for the user named by "username" and "user_token".
#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/endpoints/api_endpoints.h"
#include "tools/devserver/api/relative_time.h"

namespace kestrove::devserver {

namespace {

// The ID is matched together with request.gameId, so a trophy of another game is refused just like
// one that does not exist. The queries on achievements below do not look at the game, which is why
// this has to run before them.
void RequireTrophy(ApiRequest& request, std::int64_t trophy) {
    Statement found(request.db, "SELECT 1 FROM trophies WHERE id = ?1 AND game_id = ?2");
    found.BindAll(trophy, request.gameId);
    if (!found.Step()) {
        throw ApiRefusal("No such trophy could be found.");
    }
}

// The row itself is what counts as having the trophy; its time is not read here.
bool HasAchieved(ApiRequest& request, std::int64_t trophy, std::int64_t user) {
    Statement achieved(request.db,
                       "SELECT 1 FROM achievements WHERE trophy_id = ?1 AND user_id = ?2");
    achieved.BindAll(trophy, user);
    return achieved.Step();
}

}  // namespace

nlohmann::json ListTrophies(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    const auto trophy = request.OptionalInteger("trophy_id");
    if (trophy) {
        RequireTrophy(request, *trophy);
    }
    // "achieved" narrows the listing: "true" to the user's trophies, "false" to the others.
    const auto achieved = request.OptionalText("achieved");
    // Without this check any other text, such as "yes", would be taken for "false" below and list
    // the trophies the user lacks.
    if (achieved && *achieved != "true" && *achieved != "false") {
        throw ApiRefusal("The achieved argument must be \"true\" or \"false\".");
    }

    // The user is matched in the ON clause: in the WHERE clause it would drop every trophy the
    // user has not achieved, while here such a trophy stays with a NULL a.achieved. A NULL ?3 or
    // ?4 turns its filter off. "IS NOT NULL" gives 1 or 0, which is what ?4 is compared with.
    Statement trophies(request.db,
                       "SELECT t.id, t.title, t.description, t.difficulty, t.image_url, a.achieved"
                       " FROM trophies t LEFT JOIN achievements a"
                       " ON a.trophy_id = t.id AND a.user_id = ?1"
                       " WHERE t.game_id = ?2 AND (?3 IS NULL OR t.id = ?3)"
                       " AND (?4 IS NULL OR (a.achieved IS NOT NULL) = ?4)"
                       " ORDER BY t.id");
    std::optional<std::int64_t> wantAchieved;
    if (achieved) {
        wantAchieved = *achieved == "true" ? 1 : 0;
    }
    // The order is that of ?1 to ?4, and an unset filter has to arrive as NULL.
    trophies.BindAll(user, request.gameId, trophy, wantAchieved);

    nlohmann::json list = nlohmann::json::array();
    while (trophies.Step()) {
        // "achieved" is text in both cases: "false" without an achievement, otherwise its age,
        // such as "3 minutes ago" for one 180 seconds old.
        list.push_back({
            {"id", std::to_string(trophies.Integer(0))},
            {"title", trophies.Text(1)},
            {"description", trophies.Text(2)},
            {"difficulty", trophies.Text(3)},
            {"image_url", trophies.Text(4)},
            {"achieved", trophies.IsNull(5) ? std::string("false")
                                            : RelativeTime(trophies.Integer(5), request.now)},
        });
    }
    return {{"trophies", std::move(list)}};
}

nlohmann::json AchieveTrophy(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    const std::int64_t trophy = request.Integer("trophy_id");
    RequireTrophy(request, trophy);
    // Asked before the insert, so that a second achievement is refused with a message and the
    // first one keeps its time.
    if (HasAchieved(request, trophy, user)) {
        throw ApiRefusal("The user already has this trophy.");
    }
    Statement achieve(
        request.db, "INSERT INTO achievements (trophy_id, user_id, achieved) VALUES (?1, ?2, ?3)");
    // The time must not be NULL, since the listing reads a NULL as not achieved.
    achieve.BindAll(trophy, user, request.now).Run();
    return nlohmann::json::object();
}

nlohmann::json RevokeTrophy(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    const std::int64_t trophy = request.Integer("trophy_id");
    RequireTrophy(request, trophy);
    // A DELETE that matches no row succeeds silently, so the refusal needs this question first.
    if (!HasAchieved(request, trophy, user)) {
        throw ApiRefusal("The user does not have this trophy.");
    }
    Statement revoke(request.db, "DELETE FROM achievements WHERE trophy_id = ?1 AND user_id = ?2");
    revoke.BindAll(trophy, user).Run();
    return nlohmann::json::object();
}

}  // namespace kestrove::devserver
