// Actions 10, 11, 13, 40; expressions 21 to 29.
#include "services/scoring/scores.h"

#include "extension/guarded_member.h"
#include "extension/query.h"
#include "extension/url_encode.h"
#include "services/answer_fields.h"

namespace {

constexpr WideStringView kAddPath = WIDE("/api/game/v1_2/scores/add/?game_id=");
constexpr WideStringView kListPath = WIDE("/api/game/v1_2/scores/?game_id=");
constexpr std::int32_t kAddCondition = 6;
constexpr std::int32_t kListCondition = 8;
constexpr RequestType kKind = RequestType::FetchScores;
constexpr const char* kList = "scores";

// Everything after the identity pieces of actions 10 and 11.
WideString ScorePieces(QueryBuilder& query, WideStringView score, std::int32_t sort,
                       std::int32_t tableId, WideStringView extraData) {
    query.Text("score", score).Integer("sort", sort).OptionalInteger("table_id", tableId);
    // Tested on the encoded form: extra data that begins with NUL encodes to nothing.
    const WideString encodedExtraData = UrlEncode(extraData);
    if (!encodedExtraData.empty()) {
        query.Raw("extra_data", encodedExtraData);
    }
    return query.Take();
}

WideString ListPieces(QueryBuilder& query, std::int32_t tableId, std::int32_t limit,
                      std::int32_t betterThan, std::int32_t worseThan) {
    return query.OptionalInteger("table_id", tableId)
        .OptionalInteger("limit", limit)
        .OptionalInteger("better_than", betterThan)
        .OptionalInteger("worse_than", worseThan)
        .Take();
}

template <WideString (*Compose)(const ConfigSnapshot&, WideStringView, std::int32_t, std::int32_t,
                                WideStringView)>
void StartAdd(Extension& ext, const WideChar* score, int sort, int tableId,
              const WideChar* extraData) {
    StartComposedRequest(ext, RequestType::AddScore, kAddCondition,
                         [score = CopyText(score), sort, tableId,
                          extraData = CopyText(extraData)](const ConfigSnapshot& config) {
                             return Compose(config, score, sort, tableId, extraData);
                         });
}

template <WideString (*Compose)(const ConfigSnapshot&, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t)>
void StartList(Extension& ext, int tableId, int limit, int betterThan, int worseThan) {
    StartComposedRequest(ext, RequestType::FetchScores, kListCondition,
                         [=](const ConfigSnapshot& config) {
                             return Compose(config, tableId, limit, betterThan, worseThan);
                         });
}

}  // namespace

WideString ComposeAddScore(const ConfigSnapshot& config, WideStringView score, std::int32_t sort,
                           std::int32_t tableId, WideStringView extraData) {
    QueryBuilder query(kAddPath, config.gameId);
    query.Raw("username", config.username).Raw("user_token", config.userToken);
    return ScorePieces(query, score, sort, tableId, extraData);
}

WideString ComposeAddGuestScore(const ConfigSnapshot& config, WideStringView score,
                                std::int32_t sort, std::int32_t tableId, WideStringView extraData) {
    QueryBuilder query(kAddPath, config.gameId);
    query.Raw("guest", config.guestName);
    return ScorePieces(query, score, sort, tableId, extraData);
}

WideString ComposeFetchScores(const ConfigSnapshot& config, std::int32_t tableId,
                              std::int32_t limit, std::int32_t betterThan, std::int32_t worseThan) {
    QueryBuilder query(kListPath, config.gameId);
    return ListPieces(query, tableId, limit, betterThan, worseThan);
}

WideString ComposeFetchScoresAsPlayer(const ConfigSnapshot& config, std::int32_t tableId,
                                      std::int32_t limit, std::int32_t betterThan,
                                      std::int32_t worseThan) {
    QueryBuilder query(kListPath, config.gameId);
    if (!config.username.empty() && !config.userToken.empty()) {
        query.Raw("username", config.username).Raw("user_token", config.userToken);
    } else if (!config.guestName.empty()) {
        query.Raw("guest", config.guestName);
    }
    return ListPieces(query, tableId, limit, betterThan, worseThan);
}

void Extension::AddScore(const WideChar* score, int sort, int tableId, const WideChar* extraData) {
    GuardAction([&] { StartAdd<ComposeAddScore>(*this, score, sort, tableId, extraData); });
}

void Extension::AddGuestScore(const WideChar* score, int sort, int tableId,
                              const WideChar* extraData) {
    GuardAction([&] { StartAdd<ComposeAddGuestScore>(*this, score, sort, tableId, extraData); });
}

void Extension::FetchScores(int tableId, int limit, int betterThan, int worseThan) {
    GuardAction(
        [&] { StartList<ComposeFetchScores>(*this, tableId, limit, betterThan, worseThan); });
}

void Extension::FetchScoresAsPlayer(int tableId, int limit, int betterThan, int worseThan) {
    GuardAction([&] {
        StartList<ComposeFetchScoresAsPlayer>(*this, tableId, limit, betterThan, worseThan);
    });
}

int Extension::GetScoreCount() {
    return fields::Count(*this, kKind, kList);
}

const WideChar* Extension::GetScoreUser(int index) {
    return fields::ElementText(*this, kKind, kList, index, "user");
}

int Extension::GetScoreUserId(int index) {
    return fields::ElementIntegerFromText(*this, kKind, kList, index, "user_id");
}

const WideChar* Extension::GetScoreGuest(int index) {
    return fields::ElementText(*this, kKind, kList, index, "guest");
}

const WideChar* Extension::GetScoreText(int index) {
    return fields::ElementText(*this, kKind, kList, index, "score");
}

int Extension::GetScoreSort(int index) {
    return fields::ElementIntegerFromText(*this, kKind, kList, index, "sort");
}

const WideChar* Extension::GetScoreExtraData(int index) {
    return fields::ElementText(*this, kKind, kList, index, "extra_data");
}

const WideChar* Extension::GetScoreStored(int index) {
    return fields::ElementText(*this, kKind, kList, index, "stored");
}

int Extension::GetScoreStoredTimestamp(int index) {
    return fields::ElementInteger(*this, kKind, kList, index, "stored_timestamp");
}
