// Writes every request description of the code (services/requests.h) as JSON
// on standard output, with the names of the answer kinds, for
// docs/make_reference.py: what the reference says a request sends, where it
// goes, what kind of answer it brings and which condition that fires comes from
// the code itself.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/text_conversion.h"
#include "services/requests.h"

namespace {

const char* IdentityName(Identity identity) {
    switch (identity) {
        case Identity::None:
            return "none";
        case Identity::Player:
            return "player";
        case Identity::Guest:
            return "guest";
        case Identity::PlayerOrGuest:
            break;
    }
    return "player_or_guest";
}

const char* RuleName(Rule rule) {
    switch (rule) {
        case Rule::Text:
            return "text";
        case Rule::TextUnlessEmpty:
            return "text_unless_empty";
        case Rule::Integer:
            return "integer";
        case Rule::IntegerUnlessMinusOne:
            return "integer_unless_minus_one";
        case Rule::FileContent:
            return "file_content";
        case Rule::Fixed:
            break;
    }
    return "fixed";
}

std::string KindName(RequestType type) {
    return platform::WideToUtf8(RequestTypeName(type));
}

}  // namespace

int main() {
    nlohmann::ordered_json table;
    table["requests"] = nlohmann::ordered_json::array();
    for (const RequestDescription* request : requests::kAll) {
        nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
        for (const QueryParameter& parameter : request->Parameters()) {
            nlohmann::ordered_json row = {{"name", parameter.name},
                                          {"rule", RuleName(parameter.rule)}};
            if (parameter.rule == Rule::Fixed) {
                row["value"] = parameter.value;
            }
            parameters.push_back(row);
        }
        table["requests"].push_back({{"action", request->action},
                                     {"name", request->name},
                                     {"path", request->path},
                                     {"identity", IdentityName(request->identity)},
                                     {"parameters", parameters},
                                     {"answer", KindName(request->type)},
                                     {"condition", ConditionNumber(request->condition)}});
    }
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (std::int32_t value = 1; KindName(RequestType{value}) != "Unknown"; ++value) {
        kinds[KindName(RequestType{value})] = value;
    }
    table["answer_kinds"] = kinds;
    const std::string text = table.dump(2) + "\n";
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
