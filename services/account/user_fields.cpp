// Expressions 7 to 19: fields of the users in a FetchUsers answer.
#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"
#include "services/account/users.h"
#include "services/answer_fields.h"

namespace {

constexpr RequestType kKind = RequestType::FetchUsers;
constexpr const char* kList = "users";

}  // namespace

int Extension::GetUserCount() {
    return fields::Count(*this, kKind, kList);
}

const WideChar* Extension::GetUserDeveloperName(int index) {
    return fields::ElementText(*this, kKind, kList, index, "developer_name");
}

const WideChar* Extension::GetUserUsername(int index) {
    return fields::ElementText(*this, kKind, kList, index, "username");
}

int Extension::GetUserId(int index) {
    return fields::ElementIntegerFromText(*this, kKind, kList, index, "id");
}

const WideChar* Extension::GetUserDeveloperDescription(int index) {
    return fields::ElementText(*this, kKind, kList, index, "developer_description");
}

const WideChar* Extension::GetUserAvatarUrl(int index, int pathNumber) {
    const auto* url = answer::Utf8(
        answer::ElementMember(answer::Member(ReadAnswer(kKind), {kList}), index, "avatar_url"));
    const auto address = url ? AvatarAddress(*url, pathNumber) : std::nullopt;
    return address ? TextResult(*address) : EmptyText();
}

const WideChar* Extension::GetUserDeveloperWebsite(int index) {
    return fields::ElementText(*this, kKind, kList, index, "developer_website");
}

const WideChar* Extension::GetUserStatus(int index) {
    return fields::ElementText(*this, kKind, kList, index, "status");
}

const WideChar* Extension::GetUserType(int index) {
    return fields::ElementText(*this, kKind, kList, index, "type");
}

const WideChar* Extension::GetUserLastLoggedIn(int index) {
    return fields::ElementText(*this, kKind, kList, index, "last_logged_in");
}

int Extension::GetUserLastLoggedInTimestamp(int index) {
    return fields::ElementInteger(*this, kKind, kList, index, "last_logged_in_timestamp");
}

const WideChar* Extension::GetUserSignedUp(int index) {
    return fields::ElementText(*this, kKind, kList, index, "signed_up");
}

int Extension::GetUserSignedUpTimestamp(int index) {
    return fields::ElementInteger(*this, kKind, kList, index, "signed_up_timestamp");
}
