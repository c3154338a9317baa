// Actions 12 and 14; expressions 20 and 30 to 34.
#include "services/scoring/tables_ranks.h"

#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"
#include "extension/guarded_member.h"
#include "extension/query.h"
#include "services/answer_fields.h"

namespace {

constexpr WideStringView kRankPath = WIDE("/api/game/v1_2/scores/get-rank/?game_id=");
constexpr WideStringView kTablesPath = WIDE("/api/game/v1_2/scores/tables/?game_id=");
constexpr RequestType kTablesKind = RequestType::ScoreTables;
constexpr const char* kList = "tables";

}  // namespace

WideString ComposeFetchRank(const ConfigSnapshot& config, std::int32_t sort, std::int32_t tableId) {
    return QueryBuilder(kRankPath, config.gameId)
        .Integer("sort", sort)
        .OptionalInteger("table_id", tableId)
        .Take();
}

WideString ComposeFetchScoreTables(const ConfigSnapshot& config) {
    return QueryBuilder(kTablesPath, config.gameId).Take();
}

void Extension::FetchRank(int sort, int tableId) {
    GuardAction([&] {
        StartComposedRequest(*this, RequestType::GetRank, 7,
                             [sort, tableId](const ConfigSnapshot& config) {
                                 return ComposeFetchRank(config, sort, tableId);
                             });
    });
}

void Extension::FetchScoreTables() {
    GuardAction([&] { StartComposedRequest(*this, kTablesKind, 9, ComposeFetchScoreTables); });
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
    return GuardInteger([&] {
        const auto* flag = answer::Utf8(answer::ElementMember(
            answer::Member(ReadAnswer(kTablesKind), {kList}), index, "primary"));
        return flag && *flag == "1" ? 1 : 0;
    });
}
