// Writes every request description (services/requests.h) and every
// expression description (services/expressions.h) of the code as JSON on
// standard output, with the names of the answer kinds and the number of the
// condition that follows any other, for docs/make_reference.py: what the
// reference says a request sends, where it goes, what kind of answer it
// brings, which condition that fires and what each expression reads comes from
// the code itself.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/text_conversion.h"
#include "services/expressions.h"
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

// "stored" (no answer), "any" or the kind's name.
std::string ReadsName(const ExpressionDescription& expression) {
    switch (expression.reads) {
        case Reads::Stored:
            return "stored";
        case Reads::AnyAnswer:
            return "any";
        case Reads::Answer:
            break;
    }
    return KindName(expression.kind);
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
    table["expressions"] = nlohmann::ordered_json::array();
    for (const ExpressionDescription* expression : expressions::kAll) {
        table["expressions"].push_back({{"number", expression->number},
                                        {"reads", ReadsName(*expression)},
                                        {"list", expression->list},
                                        {"key", expression->key}});
    }
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (const RequestTypeEntry& entry : kRequestTypes) {
        kinds[platform::WideToUtf8(entry.name)] = static_cast<std::int32_t>(entry.type);
    }
    table["answer_kinds"] = kinds;
    table["any_request_condition"] = ConditionNumber(Condition::AnyRequestFinished);
    const std::string text = table.dump(2) + "\n";
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
