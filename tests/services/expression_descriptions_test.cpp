// Every expression of the shipped document against its description
// (services/expressions.h): each has exactly one, and each is read through its
// linked member, as the runtime reaches it, with no answer and then with an
// answer of every kind. One body holds every place any description names, so
// that only the kind test keeps an expression from reading an answer of
// another kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/expressions.h"
#include "services/requests.h"
#include "tests/services/hosted_service.h"
#include "tests/support/shipped_document.h"

namespace services_test {
namespace {

TEST(ExpressionDescriptions, EveryExpressionOfTheDocumentHasExactlyOne) {
    std::vector<int> numbers;
    for (const ExpressionDescription* expression : expressions::kAll) {
        numbers.push_back(expression->number);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> document(test_support::ShippedCounts().expressions);
    ASSERT_FALSE(document.empty());
    std::iota(document.begin(), document.end(), 0);
    EXPECT_EQ(numbers, document);
}

// The expression's result through its linked member, with index 0 and path
// number 7 where it takes them: integers in decimal, texts in UTF-8.
std::string Read(Extension& ext, const ExpressionDescription& expression) {
    const std::intptr_t slots[Edif::kMaxParams] = {0, 7};
    const std::intptr_t result = expression.member.call(&ext, slots);
    if (expression.member.result == Edif::ValueKind::Text) {
        return Utf8(reinterpret_cast<const WideChar*>(result));
    }
    return std::to_string(static_cast<std::int32_t>(result));
}

std::string NoValue(const ExpressionDescription& expression) {
    return expression.member.result == Edif::ValueKind::Text ? "" : "0";
}

// The place an expression reads as the reference writes it.
std::string Place(const ExpressionDescription& expression) {
    std::string place = "response";
    if (!expression.list.empty()) {
        place += " → " + std::string(expression.list);
    }
    if (!expression.key.empty()) {
        place += (expression.list.empty() ? " → " : " → [index] → ") + std::string(expression.key);
    }
    return place;
}

// An answer body with every place an answer-reading expression names, each
// holding a value of its own that the expression's rule reads: a list has two
// elements, and its element 0 the members read from lists. `expected` gets
// what each expression reads from it.
nlohmann::json EveryPlace(std::map<const ExpressionDescription*, std::string>& expected) {
    nlohmann::json response = nlohmann::json::object();
    std::map<std::string, Conversion> rules;
    for (const ExpressionDescription* expression : expressions::kAll) {
        if (expression->key.empty() && expression->list.empty()) {
            continue;
        }
        const std::string place = Place(*expression);
        const auto [rule, added] = rules.emplace(place, expression->conversion);
        if (rule->second != expression->conversion) {
            ADD_FAILURE() << place << " is read by two rules";
        }
        // Texts stay ASCII: the answer's bytes above it reach texts one by one.
        const std::string tag = std::string(expression->list) + "." + std::string(expression->key);
        const int ordinal = static_cast<int>(rules.size());
        nlohmann::json value;
        switch (expression->conversion) {
            case Conversion::Integer:
                value = 1000 + ordinal;
                expected[expression] = std::to_string(1000 + ordinal);
                break;
            case Conversion::IntegerFromText:
                value = std::to_string(2000 + ordinal) + " units";
                expected[expression] = std::to_string(2000 + ordinal);
                break;
            case Conversion::PrimaryFlag:
                value = "1";
                expected[expression] = "1";
                break;
            case Conversion::AvatarAddress:
                // The service's 32-character base and two characters, the part
                // kept and the ending.
                value = std::string(32, 'b') + "1/picture.png";
                expected[expression] = "https://" KESTROVE_AVATAR_HOST "/user-avatar/7picture.png";
                break;
            case Conversion::Count:
                expected[expression] = "2";
                break;
            default:
                value = "text of " + tag;
                expected[expression] = "text of " + tag;
        }
        if (expression->list.empty()) {
            response[std::string(expression->key)] = value;
            continue;
        }
        nlohmann::json& list = response[std::string(expression->list)];
        if (!list.is_array()) {
            list = nlohmann::json::array({nlohmann::json::object(), nlohmann::json::object()});
        }
        if (!expression->key.empty()) {
            list[0][std::string(expression->key)] = value;
        }
    }
    return {{"response", response}};
}

// A request whose answer is of `kind`, sent with plain arguments: no file to read.
const RequestDescription* RequestAnsweredWith(RequestType kind) {
    for (const RequestDescription* request : requests::kAll) {
        const auto parameters = request->Parameters();
        const bool readsAFile = std::any_of(
            parameters.begin(), parameters.end(),
            [](const QueryParameter& parameter) { return parameter.rule == Rule::FileContent; });
        if (request->type == kind && !readsAFile) {
            return request;
        }
    }
    return nullptr;
}

// Every text argument is the stored user name, so that an authentication
// stores again what is stored, and the stored texts stay what they were.
RequestArguments PlainArguments(const RequestDescription& request) {
    RequestArguments arguments;
    for (int i = 0; i < request.member.paramCount; ++i) {
        if (request.member.params[i] == Edif::ValueKind::Text) {
            arguments.emplace_back(WIDE("Ann"));
        } else {
            arguments.emplace_back(std::int32_t{0});
        }
    }
    return arguments;
}

TEST(ExpressionDescriptions, EachReadsAnAnswerOfItsOwnKindOnly) {
    HostedService service;
    ConfigSnapshot stored;
    service.ext->StoreIdentity(WideString(WIDE("Ann")), WideString(WIDE("Ann")), stored);
    service.ext->SetGuestName(WIDE("Guest One"));
    service.ext->SetPrivateKey(WIDE("secret"));
    std::map<const ExpressionDescription*, std::string> expected;
    const nlohmann::json body = EveryPlace(expected);

    // No answer yet: what is stored, or no value (the kind's name is "Unknown").
    std::map<const ExpressionDescription*, std::string> storedTexts;
    for (const ExpressionDescription* expression : expressions::kAll) {
        const std::string value = Read(*service.ext, *expression);
        if (expression->reads == Reads::Stored) {
            storedTexts[expression] = value;
            EXPECT_NE(value, "") << "expression " << expression->number;
        } else {
            EXPECT_EQ(value, expression->conversion == Conversion::KindName ? "Unknown"
                                                                            : NoValue(*expression))
                << "expression " << expression->number;
        }
        service.runtime.ReleaseExpressionStrings();
    }

    for (const RequestTypeEntry& kind : kRequestTypes) {
        const std::string kindName = Utf8(kind.name);
        const RequestDescription* request = RequestAnsweredWith(kind.type);
        ASSERT_NE(request, nullptr) << "no request answers with " << kindName;
        service.server.QueueReply({200, body.dump()});
        const int condition = ConditionNumber(request->condition);
        const int before = service.GeneratedCount(condition);
        service.ext->StartRequest(*request, PlainArguments(*request));
        ASSERT_TRUE(service.AwaitCondition(condition, before + 1)) << kindName;

        for (const ExpressionDescription* expression : expressions::kAll) {
            const std::string value = Read(*service.ext, *expression);
            const std::string where =
                "expression " + std::to_string(expression->number) + ", answer " + kindName;
            if (expression->reads == Reads::Stored) {
                EXPECT_EQ(value, storedTexts[expression]) << where;
            } else if (expression->conversion == Conversion::IndentedJson) {
                EXPECT_EQ(nlohmann::json::parse(value, nullptr, false), body) << where;
            } else if (expression->conversion == Conversion::KindName) {
                EXPECT_EQ(value, kindName) << where;
            } else if (expression->reads == Reads::AnyAnswer || expression->kind == kind.type) {
                EXPECT_EQ(value, expected[expression]) << where << ", " << Place(*expression);
            } else {
                EXPECT_EQ(value, NoValue(*expression)) << where << ", " << Place(*expression);
            }
            service.runtime.ReleaseExpressionStrings();
        }
    }
}

}  // namespace
}  // namespace services_test
