#include "services/account/sessions.h"
#include "tests/services/composition_case.h"

namespace {

class SessionsComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(SessionsComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionsComposition,
    testing::Values(
        CompositionCase{"Open", ComposeOpenSession,
                        "/api/game/v1_2/sessions/open/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k"},
        CompositionCase{"OpenBeforeAuthentication",
                        [](const ConfigSnapshot&) { return ComposeOpenSession(AnonymousConfig()); },
                        "/api/game/v1_2/sessions/open/?game_id=g1&username=&user_token="},
        CompositionCase{"PingWithoutStatusHasNoStatusKey", ComposePingSession,
                        "/api/game/v1_2/sessions/ping/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k"},
        CompositionCase{"PingWithEmptyStatus",
                        [](const ConfigSnapshot& c) { return ComposePingSessionWithStatus(c, {}); },
                        "/api/game/v1_2/sessions/ping/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k&status="},
        CompositionCase{"PingWithStatusBlankAndAmpersand",
                        [](const ConfigSnapshot& c) {
                            return ComposePingSessionWithStatus(c, WIDE("idle now&=x"));
                        },
                        "/api/game/v1_2/sessions/ping/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k&status=idle+now%26%3Dx"},
        CompositionCase{"Check", ComposeCheckSession,
                        "/api/game/v1_2/sessions/check/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k"},
        CompositionCase{"Close", ComposeCloseSession,
                        "/api/game/v1_2/sessions/close/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k"}),
    CaseName);

}  // namespace
