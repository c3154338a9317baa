// Who plays the end-to-end games. By default kestrove-host of this tree with its end-to-end
// modules; the Windows build's tests (tests/wine/CMakeLists.txt) play the same games with
// the Windows program and modules under Wine, which they name in the environment:
//   KESTROVE_GAME_LAUNCHER   what runs the program (scripts/wine-program.sh)
//   KESTROVE_GAME_HOST       the program (kestrove-host.exe)
//   KESTROVE_GAME_MODULE     the module for the service on the test port
//   KESTROVE_GAME_TLS_MODULE the module for https://localhost on the test port
//   KESTROVE_GAME_AUTHORITY  a folder of scripts/make-dev-certificate.sh for localhost whose
//                            authority the program already trusts (Windows takes its
//                            authorities from the system, not from SSL_CERT_FILE)
// and, to play them against a local service that runs already on the test port (the
// Windows one, which serves plain HTTP only) in place of one of this tree's for each game:
//   KESTROVE_GAME_SERVICE_URL  its address; it is reset to its seed before each game
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct GamePlayer {
    std::vector<std::string> command;  // the launcher, if any, and the program
    std::string module;
    std::string tlsModule;
    std::optional<std::string> authority;
    // A local service that runs already, reset before each game; none: one of this tree's.
    std::optional<std::string> runningService;
    // A Windows program under Wine: it names files by Windows paths (drive Z: is /), and
    // writes its lines in text mode, whose carriage returns its transcript loses (no JSON
    // line holds one unescaped).
    bool underWine = false;
};

// `host`, `module` and `tlsModule`: this tree's own, unless the environment names others.
GamePlayer TheGamePlayer(const std::string& host, const std::string& module,
                         const std::string& tlsModule);

// An absolute path as a program under Wine names it (drive Z: is /); as it is otherwise.
std::string PathFor(bool underWine, const std::string& path);

// Resets the running service to its seed; false when it cannot be reached.
bool ResetRunningService(const std::string& url);

// `out` without the carriage returns a Windows program writes.
std::string TranscriptOf(const GamePlayer& player, std::string out);

}  // namespace test_support
