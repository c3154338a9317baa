#include "services/registration.h"

#include <iterator>
#include <vector>

#include "extension/extension.h"
#include "services/requests.h"

using Edif::Bind;

namespace {

// The actions that send no request; every other action is linked from its
// request's description.
constexpr Edif::Link kActionsWithoutRequest[] = {
    {2, Bind<&Extension::SetGuestName>()},
    {30, Bind<&Extension::WriteUnusedFileActionNote>()},
    {33, Bind<&Extension::WriteUnusedFileActionNote>()},
    {38, Bind<&Extension::SetGameId>()},
    {39, Bind<&Extension::SetPrivateKey>()},
};

std::vector<Edif::Link> ActionRows() {
    std::vector<Edif::Link> rows(std::begin(kActionsWithoutRequest),
                                 std::end(kActionsWithoutRequest));
    for (const RequestDescription* request : requests::kAll) {
        rows.push_back({request->action, request->member});
    }
    return rows;
}

constexpr Edif::Link kExpressions[] = {
    {0, Bind<&Extension::GetResponseJson>()},
    {1, Bind<&Extension::GetRequestTypeName>()},
    {2, Bind<&Extension::GetSuccess>()},
    {3, Bind<&Extension::GetMessage>()},
    {4, Bind<&Extension::GetUsername>()},
    {5, Bind<&Extension::GetUserToken>()},
    {6, Bind<&Extension::GetGuestName>()},
    {7, Bind<&Extension::GetUserCount>()},
    {8, Bind<&Extension::GetUserDeveloperName>()},
    {9, Bind<&Extension::GetUserUsername>()},
    {10, Bind<&Extension::GetUserId>()},
    {11, Bind<&Extension::GetUserDeveloperDescription>()},
    {12, Bind<&Extension::GetUserAvatarUrl>()},
    {13, Bind<&Extension::GetUserDeveloperWebsite>()},
    {14, Bind<&Extension::GetUserStatus>()},
    {15, Bind<&Extension::GetUserType>()},
    {16, Bind<&Extension::GetUserLastLoggedIn>()},
    {17, Bind<&Extension::GetUserLastLoggedInTimestamp>()},
    {18, Bind<&Extension::GetUserSignedUp>()},
    {19, Bind<&Extension::GetUserSignedUpTimestamp>()},
    {20, Bind<&Extension::GetRank>()},
    {21, Bind<&Extension::GetScoreCount>()},
    {22, Bind<&Extension::GetScoreUser>()},
    {23, Bind<&Extension::GetScoreUserId>()},
    {24, Bind<&Extension::GetScoreGuest>()},
    {25, Bind<&Extension::GetScoreText>()},
    {26, Bind<&Extension::GetScoreSort>()},
    {27, Bind<&Extension::GetScoreExtraData>()},
    {28, Bind<&Extension::GetScoreStored>()},
    {29, Bind<&Extension::GetScoreStoredTimestamp>()},
    {30, Bind<&Extension::GetTableCount>()},
    {31, Bind<&Extension::GetTableName>()},
    {32, Bind<&Extension::GetTableId>()},
    {33, Bind<&Extension::GetTableDescription>()},
    {34, Bind<&Extension::GetTablePrimary>()},
    {35, Bind<&Extension::GetTrophyCount>()},
    {36, Bind<&Extension::GetTrophyTitle>()},
    {37, Bind<&Extension::GetTrophyId>()},
    {38, Bind<&Extension::GetTrophyDescription>()},
    {39, Bind<&Extension::GetTrophyDifficulty>()},
    {40, Bind<&Extension::GetTrophyImageUrl>()},
    {41, Bind<&Extension::GetTrophyAchieved>()},
    {42, Bind<&Extension::GetData>()},
    {43, Bind<&Extension::GetDataKeyCount>()},
    {44, Bind<&Extension::GetDataKey>()},
    {45, Bind<&Extension::GetUpdatedData>()},
    {46, Bind<&Extension::GetFriendCount>()},
    {47, Bind<&Extension::GetFriendId>()},
    {48, Bind<&Extension::GetTimeYear>()},
    {49, Bind<&Extension::GetTimeMonth>()},
    {50, Bind<&Extension::GetTimeDay>()},
    {51, Bind<&Extension::GetTimeHour>()},
    {52, Bind<&Extension::GetTimeMinute>()},
    {53, Bind<&Extension::GetTimeSecond>()},
    {54, Bind<&Extension::GetTimeTimestamp>()},
    {55, Bind<&Extension::GetTimeZone>()},
    {56, Bind<&Extension::GetGameId>()},
    {57, Bind<&Extension::GetPrivateKey>()},
};

// Conditions 0 to 30 each stand for one kind of answer; 31 for any.
std::vector<Edif::Link> ConditionRows() {
    constexpr int kAny = ConditionNumber(Condition::AnyRequestFinished);
    std::vector<Edif::Link> rows;
    for (int number = 0; number < kAny; ++number) {
        rows.push_back({number, Bind<&Extension::RequestFinished>()});
    }
    rows.push_back({kAny, Bind<&Extension::AnyRequestFinished>()});
    return rows;
}

// The framework's view of the object: it knows an Extension only as an opaque
// pointer. The framework's exports and dispatcher catch what these throw.
void* Create(fusion::ObjectRecord* objectRecord, fusion::EditData* editData, void* createData) {
    return new Extension(objectRecord, editData, createData);
}

void Destroy(void* object) {
    delete static_cast<Extension*>(object);
}

std::int16_t HandleFrame(void* object) {
    return static_cast<std::int16_t>(static_cast<Extension*>(object)->DeliverResponses());
}

Edif::HostBridge& Bridge(void* object) {
    return static_cast<Extension*>(object)->bridge;
}

void UnlinkedAction(void* object, int number) {
    static_cast<Extension*>(object)->UnlinkedAction(number);
}

std::intptr_t UnlinkedCondition(void* object, int number) {
    return static_cast<Extension*>(object)->UnlinkedCondition(number);
}

std::intptr_t UnlinkedExpression(void* object, int number) {
    return static_cast<Extension*>(object)->UnlinkedExpression(number);
}

constexpr Edif::HostedObject kExtensionObject = {
    &Create,         &Destroy,           &HandleFrame,        &Bridge,
    &UnlinkedAction, &UnlinkedCondition, &UnlinkedExpression, &ExtensionLinks,
};

}  // namespace

Edif::LinkTables ExtensionLinks() {
    static const std::vector<Edif::Link> actions = ActionRows();
    static const std::vector<Edif::Link> conditions = ConditionRows();
    return {actions, conditions, kExpressions};
}

const Edif::HostedObject& ExtensionObject() {
    return kExtensionObject;
}
