// One request of the API, described once: what the action that starts it is,
// where it goes, what it sends in which order, which identity it carries, what
// kind of answer it brings and which condition that answer fires. Composition,
// the registration of its action, the reference (docs/) and the tests all read
// the description; services/requests.h holds every one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "extension/answer_kinds.h"
#include "platform/text.h"
#include "sdk/linked_member.h"

class Extension;
struct ConfigSnapshot;

// Which stored identity follows the game ID in the query.
enum class Identity : std::uint8_t {
    None,    // none: the request is the game's own
    Player,  // "username" and "user_token", as stored (percent-encoded)
    Guest,   // "guest", the stored guest name
    // The player's when both halves are stored, else the guest's when stored,
    // else nothing.
    PlayerOrGuest,
};

// How one query argument is written.
enum class Rule : std::uint8_t {
    Text,                   // the text, percent-encoded
    TextUnlessEmpty,        // the same, left out when the encoded text is empty
    Integer,                // signed decimal
    IntegerUnlessMinusOne,  // the same, left out for -1, the absent marker
    FileContent,            // a file's content, which the preparation read and encoded
    Fixed,                  // the parameter's own value, from no argument
};

struct QueryParameter {
    std::string_view name;
    Rule rule = Rule::Text;
    int argument = 0;             // the action's argument it is written from
    std::string_view value = {};  // Rule::Fixed only
};

// One argument of the action, owned by the request thread: an integer, or a
// text copied while the action runs (the runtime's text is valid only during
// the call). A null text reads as empty.
struct RequestArgument {
    RequestArgument(std::int32_t value) : integer(value) {}
    RequestArgument(const WideChar* value) : text(value ? value : WIDE("")) {}
    RequestArgument(WideString value) : text(std::move(value)) {}

    std::int32_t integer = 0;
    WideString text;
};
using RequestArguments = std::vector<RequestArgument>;

// Runs on the request thread before the request is composed, on the
// configuration snapshot the request is composed and signed from: stores the
// identity the request carries, or reads a file into an argument. False when
// nothing is to be sent; then no condition follows either.
struct RequestDescription;
using Preparation = bool (*)(Extension& ext, const RequestDescription& request,
                             ConfigSnapshot& config, RequestArguments& arguments);

constexpr int kMaxQueryParameters = 6;

struct RequestDescription {
    int action = -1;        // the number of the action that starts it
    std::string_view name;  // the member's name
    std::string_view path;  // under "/api/game/v1_2/", as "users/"
    Identity identity = Identity::None;
    // In the order they are sent, after the identity; the unused end has no name.
    QueryParameter parameters[kMaxQueryParameters] = {};
    RequestType type = RequestType::Auth;
    Condition condition = Condition::Authenticated;
    Edif::LinkedMember member;  // the action's member, linked at `action`
    Preparation prepare = nullptr;

    constexpr std::span<const QueryParameter> Parameters() const {
        int count = 0;
        while (count < kMaxQueryParameters && !parameters[count].name.empty()) {
            ++count;
        }
        return {parameters, static_cast<std::size_t>(count)};
    }
};
