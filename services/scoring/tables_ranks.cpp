// Actions 12 and 14; expressions 20 and 30 to 34.
#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"
#include "services/answer_fields.h"
#include "services/requests.h"

namespace {

constexpr RequestType kTablesKind = RequestType::ScoreTables;
constexpr const char* kList = "tables";

}  // namespace

void Extension::FetchRank(int sort, int tableId) {
    StartRequest(requests::kFetchRank, {sort, tableId});
}

void Extension::FetchScoreTables() {
    StartRequest(requests::kFetchScoreTables, {});
}

int Extension::GetRank() {
    return fields::MemberInteger(*this, RequestType::GetRank, "rank");
}

int Extension::GetTableCount() {
    return fields::Count(*this, kTablesKind, kList);
}

const WideChar* Extension::GetTableName(int index) {
    return fields::ElementText(*this, kTablesKind, kList, index, "name");
}

int Extension::GetTableId(int index) {
    return fields::ElementIntegerFromText(*this, kTablesKind, kList, index, "id");
}

const WideChar* Extension::GetTableDescription(int index) {
    return fields::ElementText(*this, kTablesKind, kList, index, "description");
}

// Only the exact text "1" marks the primary table.
int Extension::GetTablePrimary(int index) {
    const auto* flag = answer::Utf8(
        answer::ElementMember(answer::Member(ReadAnswer(kTablesKind), {kList}), index, "primary"));
    return flag && *flag == "1" ? 1 : 0;
}
