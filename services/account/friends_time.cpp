// Actions 36 and 37; expressions 46 to 55.
#include "services/answer_fields.h"
#include "services/requests.h"

void Extension::FetchFriends() {
    StartRequest(requests::kFetchFriends, {});
}

void Extension::FetchTime() {
    StartRequest(requests::kFetchTime, {});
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
