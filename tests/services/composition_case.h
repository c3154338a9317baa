// One row of a composition table: a request's path and query as composed from
// its description, a configuration and the action's arguments, before it is
// signed.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "extension/compose.h"
#include "platform/text_conversion.h"
#include "services/requests.h"

// An object after action 38 set "g1" and an authentication stored John Smith.
inline ConfigSnapshot SignedInConfig() {
    ConfigSnapshot config;
    config.baseUrl = WIDE("http://127.0.0.1:1");
    config.gameId = WIDE("g1");
    config.privateKey = WIDE("key");
    config.username = WIDE("John+Smith");
    config.userToken = WIDE("t%26k");
    config.guestName = WIDE("Guest+One");
    return config;
}

// Before any authentication, and without a guest name.
inline ConfigSnapshot AnonymousConfig() {
    ConfigSnapshot config = SignedInConfig();
    config.username.clear();
    config.userToken.clear();
    config.guestName.clear();
    return config;
}

struct CompositionCase {
    std::string name;
    const RequestDescription* request;
    RequestArguments arguments;
    std::string expected;  // UTF-8 for readable failures; every composed text is ASCII
    ConfigSnapshot config = SignedInConfig();
};

inline std::ostream& operator<<(std::ostream& out, const CompositionCase& row) {
    return out << row.name;
}

inline std::string CaseName(const testing::TestParamInfo<CompositionCase>& info) {
    return info.param.name;
}

class Composition : public testing::TestWithParam<CompositionCase> {};

inline void ExpectComposition(const CompositionCase& row) {
    EXPECT_EQ(platform::WideToUtf8(ComposeRequest(*row.request, row.config, row.arguments)),
              row.expected);
}
