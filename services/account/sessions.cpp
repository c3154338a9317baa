// Actions 5 to 9. Session answers have no expressions of their own; the game
// reads them through the general success and message expressions.
#include "services/requests.h"

void Extension::OpenSession() {
    StartRequest(requests::kOpenSession, {});
}

void Extension::PingSession() {
    StartRequest(requests::kPingSession, {});
}

void Extension::PingSessionWithStatus(const WideChar* status) {
    StartRequest(requests::kPingSessionWithStatus, {status});
}

void Extension::CheckSession() {
    StartRequest(requests::kCheckSession, {});
}

void Extension::CloseSession() {
    StartRequest(requests::kCloseSession, {});
}
