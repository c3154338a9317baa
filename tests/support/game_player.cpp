/*
 * Chooses from the environment which program and modules play the games, and evens out the
 * differences of a program under Wine. The underWine flag set by TheGamePlayer is what callers
 * pass on to PathFor and what TranscriptOf checks.
 */
#include "tests/support/game_player.h"

#include <stdlib.h>

#include <algorithm>

#include <httplib.h>

namespace test_support {

namespace {

// A variable set to the empty string counts as unset.
std::optional<std::string> Named(const char* variable) {
    const char* value = getenv(variable);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

GamePlayer TheGamePlayer(const std::string& host, const std::string& module,
                         const std::string& tlsModule) {
    GamePlayer player{{host}, module, tlsModule, std::nullopt, std::nullopt, false};
    // The launcher, module and authority variables count only when a host is named; the service
    // address is read either way.
    if (const std::optional<std::string> other = Named("KESTROVE_GAME_HOST")) {
        player.command = {*other};
        if (const std::optional<std::string> launcher = Named("KESTROVE_GAME_LAUNCHER")) {
            player.command.insert(player.command.begin(), *launcher);
            player.underWine = true;
        }
        player.module = Named("KESTROVE_GAME_MODULE").value_or(module);
        player.tlsModule = Named("KESTROVE_GAME_TLS_MODULE").value_or(tlsModule);
        player.authority = Named("KESTROVE_GAME_AUTHORITY");
    }
    player.runningService = Named("KESTROVE_GAME_SERVICE_URL");
    return player;
}

std::string PathFor(bool underWine, const std::string& path) {
    if (!underWine) {
        return path;
    }
    std::string windows = "Z:" + path;
    // "/tmp/a.game" becomes "Z:\tmp\a.game".
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

bool ResetRunningService(const std::string& url) {
    httplib::Client client(url);
    client.set_read_timeout(60, 0);  // a program under Wine answers slowly
    // The service takes changes only as JSON.
    const httplib::Result reset = client.Post("/_dev/reset", "{}", "application/json");
    // Without an answer `reset` holds no response, so it is tested before its status is read.
    return reset && reset->status == 200;
}

std::string TranscriptOf(const GamePlayer& player, std::string out) {
    if (player.underWine) {
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    }
    return out;
}

}  // namespace test_support
