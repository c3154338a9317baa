// The conditions of the definition document against the request descriptions:
// the editor lists a condition by its description, so every condition that a
// request fires is named for what finished, and only numbers that nothing
// fires say "Reserved".
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "services/requests.h"
#include "tests/support/shipped_document.h"

namespace {

constexpr std::string_view kReserved = "Reserved";

TEST(ConditionDescriptions, NameWhatFiresThemAndReserveOnlyTheRest) {
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    ASSERT_GT(counts.conditions, 0);
    std::map<int, std::string> firedBy;  // condition -> one request that fires it
    for (const RequestDescription* request : requests::kAll) {
        const int condition = ConditionNumber(request->condition);
        ASSERT_LT(condition, counts.conditions) << request->name;
        firedBy.emplace(condition, std::string(request->name));
    }
    const Edif::json::Value& conditions = test_support::ShippedLanguage()["Conditions"];
    std::set<std::string_view> named;
    for (int number = 0; number < counts.conditions; ++number) {
        const std::string_view description =
            conditions[static_cast<std::size_t>(number)]["Description"].string();
        if (number == ConditionNumber(Condition::AnyRequestFinished)) {
            EXPECT_NE(description, kReserved);
            continue;
        }
        const auto fired = firedBy.find(number);
        if (fired == firedBy.end()) {
            EXPECT_EQ(description, kReserved) << "condition " << number << " is fired by nothing";
            continue;
        }
        EXPECT_NE(description, kReserved)
            << "condition " << number << " is fired by " << fired->second;
        EXPECT_TRUE(named.insert(description).second)
            << "condition " << number << " shares its description \"" << description << "\"";
    }
}

}  // namespace
