// The request descriptions against themselves and their members: what the
// composition reads from an action's arguments must be what the member passes.
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "services/requests.h"

namespace {

Edif::ValueKind KindRead(Rule rule) {
    switch (rule) {
        case Rule::Integer:
        case Rule::IntegerUnlessMinusOne:
            return Edif::ValueKind::Integer;
        default:
            return Edif::ValueKind::Text;  // a file's content comes from its name, a text
    }
}

TEST(RequestDescriptions, EachActionAndNameOnce) {
    std::set<int> actions;
    std::set<std::string_view> names;
    for (const RequestDescription* request : requests::kAll) {
        EXPECT_TRUE(actions.insert(request->action).second) << "action " << request->action;
        EXPECT_TRUE(names.insert(request->name).second) << request->name;
        EXPECT_TRUE(request->member) << request->name;
        EXPECT_FALSE(request->path.empty()) << request->name;
        EXPECT_EQ(request->path.back(), '/') << request->name;
    }
}

// Each argument the member takes is read once, by a parameter of its own kind,
// or by the preparation (the authentications store the name and token given).
TEST(RequestDescriptions, ParametersReadTheMembersArgumentsByKind) {
    for (const RequestDescription* request : requests::kAll) {
        const Edif::LinkedMember& member = request->member;
        std::set<int> read;
        for (const QueryParameter& parameter : request->Parameters()) {
            if (parameter.rule == Rule::Fixed) {
                EXPECT_FALSE(parameter.value.empty()) << request->name;
                continue;
            }
            ASSERT_GE(parameter.argument, 0) << request->name << " " << parameter.name;
            ASSERT_LT(parameter.argument, member.paramCount)
                << request->name << " " << parameter.name;
            EXPECT_EQ(member.params[parameter.argument], KindRead(parameter.rule))
                << request->name << " " << parameter.name;
            EXPECT_TRUE(read.insert(parameter.argument).second)
                << request->name << " " << parameter.name;
        }
        if (request->prepare == nullptr || request->identity == Identity::None) {
            EXPECT_EQ(static_cast<int>(read.size()), member.paramCount) << request->name;
        }
    }
}

// A condition stands for one kind of answer, and AnyRequestFinished for any,
// so no request fires it.
TEST(RequestDescriptions, EachConditionStandsForOneKindOfAnswer) {
    std::map<Condition, RequestType> kinds;
    for (const RequestDescription* request : requests::kAll) {
        EXPECT_NE(request->condition, Condition::AnyRequestFinished) << request->name;
        const auto [at, added] = kinds.emplace(request->condition, request->type);
        EXPECT_EQ(at->second, request->type) << request->name;
    }
}

}  // namespace
