// Actions 36 and 37; expressions 46 to 55.
#include "services/account/friends_time.h"

#include "extension/guarded_member.h"
#include "extension/query.h"
#include "services/answer_fields.h"
#include "services/player_identity.h"

namespace {

constexpr WideStringView kFriendsPath = WIDE("/api/game/v1_2/friends/?game_id=");
constexpr WideStringView kTimePath = WIDE("/api/game/v1_2/time/?game_id=");

}  // namespace

WideString ComposeFetchFriends(const ConfigSnapshot& config) {
    return PlayerQuery(kFriendsPath, config).Take();
}

// The clock is the same for every player: no identity.
WideString ComposeFetchTime(const ConfigSnapshot& config) {
    return QueryBuilder(kTimePath, config.gameId).Take();
}

void Extension::FetchFriends() {
    GuardAction(
        [&] { StartComposedRequest(*this, RequestType::Friends, 29, ComposeFetchFriends); });
}

void Extension::FetchTime() {
    GuardAction([&] { StartComposedRequest(*this, RequestType::Time, 30, ComposeFetchTime); });
}

int Extension::GetFriendCount() {
    return fields::Count(*this, RequestType::Friends, "friends");
}

int Extension::GetFriendId(int index) {
    return fields::ElementIntegerFromText(*this, RequestType::Friends, "friends", index,
                                          "friend_id");
}

int Extension::GetTimeYear() {
    return fields::MemberIntegerFromText(*this, RequestType::Time, "year");
}

int Extension::GetTimeMonth() {
    return fields::MemberIntegerFromText(*this, RequestType::Time, "month");
}

int Extension::GetTimeDay() {
    return fields::MemberIntegerFromText(*this, RequestType::Time, "day");
}

int Extension::GetTimeHour() {
    return fields::MemberIntegerFromText(*this, RequestType::Time, "hour");
}

int Extension::GetTimeMinute() {
    return fields::MemberIntegerFromText(*this, RequestType::Time, "minute");
}

int Extension::GetTimeSecond() {
    return fields::MemberIntegerFromText(*this, RequestType::Time, "second");
}

int Extension::GetTimeTimestamp() {
    return fields::MemberInteger(*this, RequestType::Time, "timestamp");
}

const WideChar* Extension::GetTimeZone() {
    return fields::MemberText(*this, RequestType::Time, "timezone");
}
