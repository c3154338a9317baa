// What an endpoint sees of one request: its decoded arguments, the game it is
// for, the store (inside the request's transaction) and the service's time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/devserver/api/query_decoding.h"
#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

class ApiRequest {
public:
    ApiRequest(Database& db, const QueryArgs& args, std::int64_t gameId, std::int64_t now)
        : db(db), gameId(gameId), now(now), args_(args) {}

    bool Has(std::string_view name) const { return args_.find(name) != args_.end(); }
    std::optional<std::string> OptionalText(std::string_view name) const;
    // Refuses the request when the argument is absent; an empty value is returned.
    std::string Text(std::string_view name) const;
    // Refuses the request when the argument is absent or empty.
    std::string NonEmptyText(std::string_view name) const;
    // Refuses the request when the value is not a decimal 64-bit integer.
    std::optional<std::int64_t> OptionalInteger(std::string_view name) const;
    std::int64_t Integer(std::string_view name) const;

    // The user named by "username" and "user_token"; refuses the request when
    // either is absent or they do not match a user.
    std::int64_t AuthenticatedUser() const;

    Database& db;
    const std::int64_t gameId;
    const std::int64_t now;

private:
    const QueryArgs& args_;
};

}  // namespace kestrove::devserver
