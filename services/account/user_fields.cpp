// Expressions 7 to 19: fields of the users in a FetchUsers answer.
#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"
#include "services/account/users.h"
#include "services/answer_fields.h"
#include "services/expressions.h"

// Fetching one user by id also answers with a list, so its fields are read with an index like
// those of a longer list. The count bounds that index, and is 0 while an answer of another kind is
// current.
int Extension::GetUserCount() {
    return fields::Integer(*this, expressions::kUserCount);
}

const WideChar* Extension::GetUserDeveloperName(int index) {
    return fields::Text(*this, expressions::kUserDeveloperName, index);
}

const WideChar* Extension::GetUserUsername(int index) {
    return fields::Text(*this, expressions::kUserUsername, index);
}

// The answer holds the id as text, so the description asks for a conversion from text. A missing
// id gives 0.
int Extension::GetUserId(int index) {
    return fields::Integer(*this, expressions::kUserId, index);
}

const WideChar* Extension::GetUserDeveloperDescription(int index) {
    return fields::Text(*this, expressions::kUserDeveloperDescription, index);
}

const WideChar* Extension::GetUserAvatarUrl(int index, int pathNumber) {
    // The raw value is read here, not through fields::Text, because the service's address still
    // has to be rebuilt. The pointer is null when the user or the field is missing or is not a
    // string.
    const auto* url = answer::Utf8(fields::Value(*this, expressions::kUserAvatarUrl, index));
    // Both failures, no string and an address too short to rebuild, end as nullopt and so as the
    // empty text.
    const auto address = url ? AvatarAddress(*url, pathNumber) : std::nullopt;
    return address ? TextResult(*address) : EmptyText();
}

const WideChar* Extension::GetUserDeveloperWebsite(int index) {
    return fields::Text(*this, expressions::kUserDeveloperWebsite, index);
}

const WideChar* Extension::GetUserStatus(int index) {
    return fields::Text(*this, expressions::kUserStatus, index);
}

const WideChar* Extension::GetUserType(int index) {
    return fields::Text(*this, expressions::kUserType, index);
}

const WideChar* Extension::GetUserLastLoggedIn(int index) {
    return fields::Text(*this, expressions::kUserLastLoggedIn, index);
}

int Extension::GetUserLastLoggedInTimestamp(int index) {
    return fields::Integer(*this, expressions::kUserLastLoggedInTimestamp, index);
}

const WideChar* Extension::GetUserSignedUp(int index) {
    return fields::Text(*this, expressions::kUserSignedUp, index);
}

int Extension::GetUserSignedUpTimestamp(int index) {
    return fields::Integer(*this, expressions::kUserSignedUpTimestamp, index);
}
