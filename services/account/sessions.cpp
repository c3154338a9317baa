// Actions 5 to 9. Session answers have no expressions of their own; the game
// reads them through the general success and message expressions.
#include "services/account/sessions.h"

#include "extension/guarded_member.h"
#include "services/player_identity.h"

namespace {

constexpr WideStringView kOpenPath = WIDE("/api/game/v1_2/sessions/open/?game_id=");
constexpr WideStringView kPingPath = WIDE("/api/game/v1_2/sessions/ping/?game_id=");
constexpr WideStringView kCheckPath = WIDE("/api/game/v1_2/sessions/check/?game_id=");
constexpr WideStringView kClosePath = WIDE("/api/game/v1_2/sessions/close/?game_id=");

template <WideString (*Compose)(const ConfigSnapshot&)>
void StartSessionRequest(Extension& ext, RequestType type, std::int32_t conditionId) {
    GuardAction([&] { StartComposedRequest(ext, type, conditionId, Compose); });
}

}  // namespace

WideString ComposeOpenSession(const ConfigSnapshot& config) {
    return PlayerQuery(kOpenPath, config).Take();
}

WideString ComposePingSession(const ConfigSnapshot& config) {
    return PlayerQuery(kPingPath, config).Take();
}

WideString ComposePingSessionWithStatus(const ConfigSnapshot& config, WideStringView status) {
    return PlayerQuery(kPingPath, config).Text("status", status).Take();
}

WideString ComposeCheckSession(const ConfigSnapshot& config) {
    return PlayerQuery(kCheckPath, config).Take();
}

WideString ComposeCloseSession(const ConfigSnapshot& config) {
    return PlayerQuery(kClosePath, config).Take();
}

void Extension::OpenSession() {
    StartSessionRequest<ComposeOpenSession>(*this, RequestType::OpenSession, 2);
}

void Extension::PingSession() {
    StartSessionRequest<ComposePingSession>(*this, RequestType::PingSession, 3);
}

void Extension::PingSessionWithStatus(const WideChar* status) {
    GuardAction([&] {
        StartComposedRequest(*this, RequestType::PingSession, 3,
                             [status = CopyText(status)](const ConfigSnapshot& config) {
                                 return ComposePingSessionWithStatus(config, status);
                             });
    });
}

void Extension::CheckSession() {
    StartSessionRequest<ComposeCheckSession>(*this, RequestType::CheckSession, 4);
}

void Extension::CloseSession() {
    StartSessionRequest<ComposeCloseSession>(*this, RequestType::CloseSession, 5);
}
