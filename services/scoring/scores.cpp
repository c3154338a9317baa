// Actions 10, 11, 13, 40; expressions 21 to 29.
#include "services/answer_fields.h"
#include "services/expressions.h"
#include "services/requests.h"

// Sends the score requests and reads their answers back field by field. An action method packs its
// arguments into a braced list for StartRequest and returns nothing, so the getters work from what
// the extension itself holds: they pass *this, an expression constant and, except for the count,
// the caller's index. The index goes on unchanged, with no range check here.
void Extension::AddScore(const WideChar* score, int sort, int tableId, const WideChar* extraData) {
    StartRequest(requests::kAddScore, {score, sort, tableId, extraData});
}

void Extension::AddGuestScore(const WideChar* score, int sort, int tableId,
                              const WideChar* extraData) {
    StartRequest(requests::kAddGuestScore, {score, sort, tableId, extraData});
}

void Extension::FetchScores(int tableId, int limit, int betterThan, int worseThan) {
    // The list follows the parameter order of ComposeFetchScores. With four plain ints a swapped
    // pair would still compile and alter the query. FetchScores(-1, 10, -1, -1) sets only a limit
    // of 10.
    StartRequest(requests::kFetchScores, {tableId, limit, betterThan, worseThan});
}

void Extension::FetchScoresAsPlayer(int tableId, int limit, int betterThan, int worseThan) {
    // Differs from FetchScores in the request constant alone.
    StartRequest(requests::kFetchScoresAsPlayer, {tableId, limit, betterThan, worseThan});
}

int Extension::GetScoreCount() {
    return fields::Integer(*this, expressions::kScoreCount);
}

const WideChar* Extension::GetScoreUser(int index) {
    return fields::Text(*this, expressions::kScoreUser, index);
}

int Extension::GetScoreUserId(int index) {
    return fields::Integer(*this, expressions::kScoreUserId, index);
}

const WideChar* Extension::GetScoreGuest(int index) {
    return fields::Text(*this, expressions::kScoreGuest, index);
}

const WideChar* Extension::GetScoreText(int index) {
    return fields::Text(*this, expressions::kScoreText, index);
}

int Extension::GetScoreSort(int index) {
    return fields::Integer(*this, expressions::kScoreSort, index);
}

const WideChar* Extension::GetScoreExtraData(int index) {
    return fields::Text(*this, expressions::kScoreExtraData, index);
}

const WideChar* Extension::GetScoreStored(int index) {
    return fields::Text(*this, expressions::kScoreStored, index);
}

int Extension::GetScoreStoredTimestamp(int index) {
    return fields::Integer(*this, expressions::kScoreStoredTimestamp, index);
}
