// The real module's members met through dispatch, with the shipped document
// and with altered copies of it beside a copy of the module.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "loaded_shipped_module.h"

namespace exports_test {
namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;
using host::ObservationLog;

// The shipped document with `change` applied to its current language.
std::string Altered(const std::function<void(nlohmann::ordered_json&)>& change) {
    const std::string shipped = ShippedDocument();
    // The first line stands outside the JSON and is carried over unchanged. Without a newline,
    // npos + 1 wraps to 0, so the whole text would be parsed and nothing put in front.
    const std::size_t newline = shipped.find('\n');
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(shipped.substr(newline + 1));
    // The callback gets a reference into `root`, so its edits are in the dump below. The key has
    // to exist: operator[] on a missing one would add a null value and leave the real language as
    // it was.
    change(root["UK English"]);
    return shipped.substr(0, newline + 1) + root.dump();
}

nlohmann::ordered_json Parameters(std::initializer_list<const char*> types) {
    // Starting from an array makes an empty type list come out as [] and not null. It also makes
    // push_back add each pair as one element, so {"String", "Float"} becomes
    // [["String","p"],["Float","p"]].
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const char* type : types) {
        list.push_back({type, "p"});
    }
    return list;
}

class ModuleDispatch : public ModuleFixture {
protected:
    // Brings a module up to a usable object and then empties the log, so a test sees only the
    // boxes its own calls raise. A test about the boxes raised at start has to call Load and Start
    // itself.
    fusion::ObjectRecord* Started(std::initializer_list<std::pair<std::string, std::string>> docs) {
        Load(docs);
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and this
        // function returns a pointer.
        EXPECT_EQ(Module().Start(), 0);
        fusion::ObjectRecord* object = Module().CreateInstance("g", "k");
        ObservationLog::Clear();
        return object;
    }
};

// Action 39 takes one text, which the runtime passes as a call argument;
// action 32 takes three, read through the runtime's parameter routine (its
// file does not exist, so it sends nothing).
TEST_F(ModuleDispatch, TextReachesTheMemberDirectlyOrThroughTheRoutine) {
    fusion::ObjectRecord* object = Started({});
    Module().Action(object, 39, {WideString(WIDE("a/b"))});
    // Has to be read before action 32 runs, because the counter is not reset between the two
    // calls.
    EXPECT_EQ(Runtime().paramRoutineCalls(), 0);
    // Expression 57 gives back the text action 39 was handed, which shows that the argument
    // arrived intact.
    EXPECT_EQ(Module().Expression(object, 57).utf8(), "a/b");
    Module().Action(object, 32,
                    {WideString(WIDE("k")), WideString(WIDE("no-such-kestrove-file")),
                     WideString(WIDE("add"))});
    // A running total: 0 from action 39 and one call for each of the three texts of action 32.
    EXPECT_EQ(Runtime().paramRoutineCalls(), 3);
    EXPECT_EQ(ObservationLog::Boxes(), Boxes{});
}

TEST_F(ModuleDispatch, NullTextIsRefusedBeforeTheMember) {
    fusion::ObjectRecord* object = Started({});
    Module().Action(object, 38, {nullptr});
    // Expression 56 gives the first argument of CreateInstance until action 38 replaces it, so "g"
    // shows that the member was not entered.
    EXPECT_EQ(Module().Expression(object, 56).utf8(), "g");  // action 38 never ran
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{"ActionOrCondition() error - KestroveGameAPI",
                      "Error calling action \"\" (ID 38); text parameter index 0 was given a null "
                      "string pointer.\nWas the parameter type different when the action was "
                      "created in the MFA?"}}));
}

// A copy of the document that gives numbers other parameters than their
// members take: Initialize refuses each such link with a box naming its
// number, the module still starts, and a call of the number falls back.
TEST_F(ModuleDispatch, MembersThatDisagreeWithTheDocumentAreNotLinked) {
    // Three of the changes alter the number of parameters: 38 and 39 go from 1 to 2 and 3,
    // condition 0 from 0 to 1. Expression 8 keeps its single parameter and differs only in type,
    // text against integer.
    const std::string document = Altered([](nlohmann::ordered_json& language) {
        language["Actions"][38]["Parameters"] = Parameters({"String", "Float"});
        language["Actions"][39]["Parameters"] = Parameters({"String", "Integer", "NewDirection"});
        language["Conditions"][0]["Parameters"] = Parameters({"String"});
        language["Expressions"][8]["Parameters"] = Parameters({"String"});
    });
    Load({{"KestroveGameAPI.json", document}});
    // Started is not used here, as it would clear the very boxes compared below.
    ASSERT_EQ(Module().Start(), 0);
    const std::string caption = "Link check error - KestroveGameAPI";
    const std::string refused = ". The member is not linked.";
    Boxes atStart = ObservationLog::Boxes();
    // Sorting keeps the order in which the module registers its links out of the test. The
    // captions are equal, so the texts decide: Action 38, Action 39, Condition 0, Expression 8.
    std::sort(atStart.begin(), atStart.end());
    EXPECT_EQ(atStart, (Boxes{{caption,
                               "Action ID 38: its member takes 1 parameter, the document gives it "
                               "2 parameters" +
                                   refused},
                              {caption,
                               "Action ID 39: its member takes 1 parameter, the document gives it "
                               "3 parameters" +
                                   refused},
                              {caption,
                               "Condition ID 0: its member takes 0 parameters, the document gives "
                               "it 1 parameter" +
                                   refused},
                              {caption,
                               "Expression ID 8: parameter index 0 is a text in the document, an "
                               "integer in its member" +
                                   refused}}));

    fusion::ObjectRecord* object = Module().CreateInstance("g", "k");
    ObservationLog::Clear();
    // The arguments follow the altered document, a text and a float for action 38, and not the
    // single text its member takes.
    Module().Action(object, 38, {WideString(WIDE("x")), 1.5f});
    EXPECT_EQ(Module().Condition(object, 0, {WideString(WIDE("x"))}), 0);
    const host::ExpressionResult developer = Module().Expression(object, 8, {WideString(WIDE(""))});
    // The fallback of an expression still answers with a text result.
    EXPECT_TRUE(developer.isText());
    EXPECT_EQ(developer.utf8(), "");
    // Expression 56 was not altered and keeps its link, so it answers without a box. The "g" also
    // shows that action 38 did not reach its member.
    EXPECT_EQ(Module().Expression(object, 56).utf8(), "g");
    // Unsorted this time, since the boxes follow the order of the calls. Three fallbacks give four
    // boxes, because the condition raises a linking error before its fallback reports itself.
    EXPECT_EQ(
        ObservationLog::Boxes(),
        (Boxes{{"Extension::UnlinkedAction() called - KestroveGameAPI",
                "Running a fallback for action ID 38. Make sure you ran LinkAction()."},
               {"Condition linking error - KestroveGameAPI",
                "Missing condition ID 0 in extension KestroveGameAPI. Condition existed in vector, "
                "but was NULL. Might not be linked."},
               {"Extension::UnlinkedCondition() called - KestroveGameAPI",
                "Running a fallback for condition ID 0. Make sure you ran LinkCondition()."},
               {"Extension::UnlinkedExpression() called - KestroveGameAPI",
                "Running a fallback for expression ID 8. Make sure you ran LinkExpression()."}}));
}

// The entries added behind the shipped ones have the first numbers past the end.
TEST_F(ModuleDispatch, NumbersWithoutAMemberFallBack) {
    int action = 0;
    int condition = 0;
    int expression = 0;
    // Captured by reference so that the callback can hand the three numbers out; Altered runs it
    // before returning, so they are set by the time they are used.
    const std::string document = Altered([&](nlohmann::ordered_json& language) {
        // Taken before push_back, when the size equals the index the new entry will get: with n
        // entries numbered 0 to n - 1, the added one is n.
        action = static_cast<int>(language["Actions"].size());
        condition = static_cast<int>(language["Conditions"].size());
        expression = static_cast<int>(language["Expressions"].size());
        // The nested braces make an object with one key, unlike the flat pair of strings in
        // Parameters, which makes an array.
        language["Actions"].push_back({{"Parameters", nlohmann::ordered_json::array()}});
        language["Conditions"].push_back(
            {{"Triggered", true}, {"Parameters", nlohmann::ordered_json::array()}});
        language["Expressions"].push_back(
            {{"Returns", "String"}, {"Parameters", nlohmann::ordered_json::array()}});
    });
    fusion::ObjectRecord* object = Started({{"KestroveGameAPI.json", document}});
    // Stops the test unless the module counts the added entry, since the calls below use numbers
    // that exist only in the altered document.
    ASSERT_EQ(Module().infos().numActions, action + 1);
    Module().Action(object, action);
    // An unlinked condition answers 0, just as one whose link was refused.
    EXPECT_EQ(Module().Condition(object, condition), 0);
    const host::ExpressionResult text = Module().Expression(object, expression);
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.utf8(), "");
    const std::string a = std::to_string(action);
    const std::string c = std::to_string(condition);
    const std::string e = std::to_string(expression);
    // Apart from the numbers, these are the boxes a refused link leads to: a call does not tell a
    // member that was turned down from one that was never offered.
    EXPECT_EQ(
        ObservationLog::Boxes(),
        (Boxes{
            {"Extension::UnlinkedAction() called - KestroveGameAPI",
             "Running a fallback for action ID " + a + ". Make sure you ran LinkAction()."},
            {"Condition linking error - KestroveGameAPI",
             "Missing condition ID " + c +
                 " in extension KestroveGameAPI. Condition existed in vector, but was "
                 "NULL. Might not be linked."},
            {"Extension::UnlinkedCondition() called - KestroveGameAPI",
             "Running a fallback for condition ID " + c + ". Make sure you ran LinkCondition()."},
            {"Extension::UnlinkedExpression() called - KestroveGameAPI",
             "Running a fallback for expression ID " + e +
                 ". Make sure you ran LinkExpression()."}}));
}

}  // namespace
}  // namespace exports_test
