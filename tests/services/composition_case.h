// One row of a composition table: a request's path and query as composed from
// a configuration and the action's arguments, before it is signed.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "extension/extension.h"
#include "platform/platform.h"

struct CompositionCase {
    std::string name;
    std::function<WideString(const ConfigSnapshot&)> compose;
    std::string expected;  // UTF-8 for readable failures; every composed text is ASCII
};

inline std::ostream& operator<<(std::ostream& out, const CompositionCase& row) {
    return out << row.name;
}

inline std::string CaseName(const testing::TestParamInfo<CompositionCase>& info) {
    return info.param.name;
}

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

inline void ExpectComposition(const CompositionCase& row, const ConfigSnapshot& config) {
    EXPECT_EQ(platform::WideToUtf8(row.compose(config)), row.expected);
}
