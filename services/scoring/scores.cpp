// Actions 10, 11, 13, 40; expressions 21 to 29.
#include "services/answer_fields.h"
#include "services/requests.h"

namespace {

constexpr RequestType kKind = RequestType::FetchScores;
constexpr const char* kList = "scores";

}  // namespace

void Extension::AddScore(const WideChar* score, int sort, int tableId, const WideChar* extraData) {
    StartRequest(requests::kAddScore, {score, sort, tableId, extraData});
}

void Extension::AddGuestScore(const WideChar* score, int sort, int tableId,
                              const WideChar* extraData) {
    StartRequest(requests::kAddGuestScore, {score, sort, tableId, extraData});
}

void Extension::FetchScores(int tableId, int limit, int betterThan, int worseThan) {
    StartRequest(requests::kFetchScores, {tableId, limit, betterThan, worseThan});
}

void Extension::FetchScoresAsPlayer(int tableId, int limit, int betterThan, int worseThan) {
    StartRequest(requests::kFetchScoresAsPlayer, {tableId, limit, betterThan, worseThan});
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
