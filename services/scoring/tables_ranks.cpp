// Actions 12 and 14; expressions 20 and 30 to 34.
#include "services/answer_fields.h"
#include "services/expressions.h"
#include "services/requests.h"

// Asks for a rank or for the list of score tables and reads both answers back. The fetch methods
// only start a request through StartRequest; the getters look up one field by its expression
// constant, with an index for tables and none for the single rank.
void Extension::FetchRank(int sort, int tableId) {
    StartRequest(requests::kFetchRank, {sort, tableId});
}

void Extension::FetchScoreTables() {
    StartRequest(requests::kFetchScoreTables, {});
}

int Extension::GetRank() {
    return fields::Integer(*this, expressions::kRank);
}

int Extension::GetTableCount() {
    return fields::Integer(*this, expressions::kTableCount);
}

const WideChar* Extension::GetTableName(int index) {
    return fields::Text(*this, expressions::kTableName, index);
}

int Extension::GetTableId(int index) {
    return fields::Integer(*this, expressions::kTableId, index);
}

const WideChar* Extension::GetTableDescription(int index) {
    return fields::Text(*this, expressions::kTableDescription, index);
}

// An int although the service sends this flag as the text "1" or "0".
int Extension::GetTablePrimary(int index) {
    return fields::Integer(*this, expressions::kTablePrimary, index);
}
