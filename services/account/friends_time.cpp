// Actions 36 and 37; expressions 46 to 55.
#include "services/answer_fields.h"
#include "services/expressions.h"
#include "services/requests.h"

// The empty list is deliberate: the request takes nothing from the game.
void Extension::FetchFriends() {
    StartRequest(requests::kFetchFriends, {});
}

void Extension::FetchTime() {
    StartRequest(requests::kFetchTime, {});
}

int Extension::GetFriendCount() {
    return fields::Integer(*this, expressions::kFriendCount);
}

// The id is written as text in the answer and converted to a number.
int Extension::GetFriendId(int index) {
    return fields::Integer(*this, expressions::kFriendId, index);
}

// A result of 0 means that no readable Time answer is current.
int Extension::GetTimeYear() {
    return fields::Integer(*this, expressions::kTimeYear);
}

int Extension::GetTimeMonth() {
    return fields::Integer(*this, expressions::kTimeMonth);
}

int Extension::GetTimeDay() {
    return fields::Integer(*this, expressions::kTimeDay);
}

// Midnight and a missing answer both give 0; a year other than 0 tells them apart.
int Extension::GetTimeHour() {
    return fields::Integer(*this, expressions::kTimeHour);
}

int Extension::GetTimeMinute() {
    return fields::Integer(*this, expressions::kTimeMinute);
}

int Extension::GetTimeSecond() {
    return fields::Integer(*this, expressions::kTimeSecond);
}

// Read as a JSON number, where the date and time parts above are converted from text.
int Extension::GetTimeTimestamp() {
    return fields::Integer(*this, expressions::kTimeTimestamp);
}

const WideChar* Extension::GetTimeZone() {
    return fields::Text(*this, expressions::kTimeZone);
}
