/*
 * Checks the request targets for opening, pinging, checking and closing a session. Each row names
 * a request description, its arguments and the expected path and query, and the one parameterized
 * test passes it to ExpectComposition. The arguments are empty except for the ping that carries a
 * status; name and token come from the snapshot.
 */
#include "tests/services/composition_case.h"

namespace {

using namespace requests;

class SessionsComposition : public Composition {};

TEST_P(SessionsComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// Before authentication the identity keys are still sent, with empty values, and no guest name
// takes their place. The two pings share one path but are separate descriptions, which keeps "no
// status" apart from "empty status": the first has no status key, the second ends in "&status=".
// In "idle now&=x" the blank becomes "+", the ampersand "%26" and the equals sign "%3D", so a
// status cannot add keys of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionsComposition,
    testing::Values(CompositionCase{"Open",
                                    &kOpenSession,
                                    {},
                                    "/api/game/v1_2/sessions/open/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k"},
                    CompositionCase{
                        "OpenBeforeAuthentication",
                        &kOpenSession,
                        {},
                        "/api/game/v1_2/sessions/open/?game_id=g1&username=&user_token=",
                        AnonymousConfig()},
                    CompositionCase{"PingWithoutStatusHasNoStatusKey",
                                    &kPingSession,
                                    {},
                                    "/api/game/v1_2/sessions/ping/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k"},
                    CompositionCase{"PingWithEmptyStatus",
                                    &kPingSessionWithStatus,
                                    {WIDE("")},
                                    "/api/game/v1_2/sessions/ping/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k&status="},
                    CompositionCase{"PingWithStatusBlankAndAmpersand",
                                    &kPingSessionWithStatus,
                                    {WIDE("idle now&=x")},
                                    "/api/game/v1_2/sessions/ping/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k&status=idle+now%26%3Dx"},
                    CompositionCase{"Check",
                                    &kCheckSession,
                                    {},
                                    "/api/game/v1_2/sessions/check/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k"},
                    CompositionCase{"Close",
                                    &kCloseSession,
                                    {},
                                    "/api/game/v1_2/sessions/close/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k"}),
    CaseName);

}  // namespace
