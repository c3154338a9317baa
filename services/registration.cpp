#include "services/registration.h"

#include <vector>

#include "extension/extension.h"

using Edif::Bind;

namespace {

constexpr Edif::Link kActions[] = {
    {0, Bind<&Extension::Authenticate>()},
    {1, Bind<&Extension::AuthenticateFromFile>()},
    {2, Bind<&Extension::SetGuestName>()},
    {3, Bind<&Extension::FetchUserByName>()},
    {4, Bind<&Extension::FetchUserById>()},
    {5, Bind<&Extension::OpenSession>()},
    {6, Bind<&Extension::PingSession>()},
    {7, Bind<&Extension::PingSessionWithStatus>()},
    {8, Bind<&Extension::CheckSession>()},
    {9, Bind<&Extension::CloseSession>()},
    {10, Bind<&Extension::AddScore>()},
    {11, Bind<&Extension::AddGuestScore>()},
    {12, Bind<&Extension::FetchRank>()},
    {13, Bind<&Extension::FetchScores>()},
    {14, Bind<&Extension::FetchScoreTables>()},
    {15, Bind<&Extension::FetchTrophy>()},
    {16, Bind<&Extension::FetchAllTrophies>()},
    {17, Bind<&Extension::FetchAchievedTrophies>()},
    {18, Bind<&Extension::AchieveTrophy>()},
    {19, Bind<&Extension::RevokeTrophy>()},
    {20, Bind<&Extension::FetchGameData>()},
    {21, Bind<&Extension::GetGameDataKeys>()},
    {22, Bind<&Extension::RemoveGameData>()},
    {23, Bind<&Extension::SetGameData>()},
    {24, Bind<&Extension::UpdateGameData>()},
    {25, Bind<&Extension::FetchPlayerData>()},
    {26, Bind<&Extension::GetPlayerDataKeys>()},
    {27, Bind<&Extension::RemovePlayerData>()},
    {28, Bind<&Extension::SetPlayerData>()},
    {29, Bind<&Extension::UpdatePlayerData>()},
    {30, Bind<&Extension::WriteUnusedFileActionNote>()},
    {31, Bind<&Extension::SetGameDataFromFile>()},
    {32, Bind<&Extension::UpdateGameDataFromFile>()},
    {33, Bind<&Extension::WriteUnusedFileActionNote>()},
    {34, Bind<&Extension::SetPlayerDataFromFile>()},
    {35, Bind<&Extension::UpdatePlayerDataFromFile>()},
    {36, Bind<&Extension::FetchFriends>()},
    {37, Bind<&Extension::FetchTime>()},
    {38, Bind<&Extension::SetGameId>()},
    {39, Bind<&Extension::SetPrivateKey>()},
    {40, Bind<&Extension::FetchScoresAsPlayer>()},
};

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

constexpr int kRequestConditions = 31;  // 0 to 30 each stand for one kind of answer

std::vector<Edif::Link> ConditionRows() {
    std::vector<Edif::Link> rows;
    for (int number = 0; number < kRequestConditions; ++number) {
        rows.push_back({number, Bind<&Extension::RequestFinished>()});
    }
    rows.push_back({kRequestConditions, Bind<&Extension::AnyRequestFinished>()});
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
    static const std::vector<Edif::Link> conditions = ConditionRows();
    return {kActions, conditions, kExpressions};
}

const Edif::HostedObject& ExtensionObject() {
    return kExtensionObject;
}
