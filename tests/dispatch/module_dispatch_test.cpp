// The real module's members met through dispatch, with the shipped document
// and with altered copies of it beside a copy of the module.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "loaded_shipped_module.h"

namespace exports_test {
namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;
using host::ObservationLog;

// The shipped document with `change` applied to its current language.
std::string Altered(const std::function<void(nlohmann::ordered_json&)>& change) {
    // The document is a first line followed by JSON, so only what comes after the newline is
    // parsed. The first line goes back in front unchanged, otherwise the altered copy would no
    // longer have the shipped layout.
    const std::string shipped = ShippedDocument();
    const std::size_t newline = shipped.find('\n');
    // ordered_json keeps the keys in the order they are read, so the dump differs from the shipped
    // JSON only in whitespace and in what `change` did.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(shipped.substr(newline + 1));
    // Passed by reference: the callback edits root in place, and the dump below picks that up.
    change(root["UK English"]);
    return shipped.substr(0, newline + 1) + root.dump();
}

// Builds a "Parameters" value: {"String", "Float"} gives [["String","p"],["Float","p"]]. Starting
// from array() makes an empty list come out as [] and not as null.
nlohmann::ordered_json Parameters(std::initializer_list<const char*> types) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const char* type : types) {
        list.push_back({type, "p"});
    }
    return list;
}

class ModuleDispatch : public ModuleFixture {
protected:
    // Loads the module with the given documents, starts it and creates one instance. The log is
    // cleared last, so the boxes and trace lines a test compares come from its own calls alone. A
    // failed start is reported with EXPECT, since ASSERT cannot be used in a function that returns
    // a value.
    fusion::ObjectRecord* Started(std::initializer_list<std::pair<std::string, std::string>> docs) {
        Load(docs);
        EXPECT_EQ(Module().Start(), 0);
        fusion::ObjectRecord* object = Module().CreateInstance("g", "k");
        ObservationLog::Clear();
        return object;
    }
};

TEST_F(ModuleDispatch, TextReachesTheMemberDirectlyOrThroughTheRoutine) {
    const std::string document = Altered([](nlohmann::ordered_json& language) {
        language["Actions"][38]["Parameters"] = Parameters({"String", "Float"});
    });
    // Action 39 keeps its shipped parameters and goes first, while the routine's count must still
    // be 0. Action 38, now with a text and a float, raises it to 2, matching its two parameters.
    fusion::ObjectRecord* object = Started({{"KestroveGameAPI.json", document}});
    Module().Action(object, 39, {WideString(WIDE("a/b"))});
    EXPECT_EQ(Runtime().paramRoutineCalls(), 0);
    Module().Action(object, 38, {WideString(WIDE("one two")), 1.5f});
    EXPECT_EQ(Runtime().paramRoutineCalls(), 2);
    // The two expressions read back what each action received, so both routes are shown to deliver
    // the text: "one two" comes back as "one+two", "a/b" as "a%2Fb".
    EXPECT_EQ(Module().Expression(object, 56).utf8(), "one+two");
    EXPECT_EQ(Module().Expression(object, 57).utf8(), "a%2Fb");
    EXPECT_EQ(ObservationLog::Boxes(), Boxes{});
}

TEST_F(ModuleDispatch, EveryCallIsFramedByItsTraceLines) {
    fusion::ObjectRecord* object = Started({});
    // The number shows up in the trace line that ends the condition, so it has to be set before
    // that call.
    Runtime().SetEventNumber(3);
    Module().Action(object, 2, {WideString(WIDE("guest"))});
    // Kept in a variable because a second call would add its own start and end lines to the exact
    // list compared below.
    const host::ExpressionResult guest = Module().Expression(object, 6);
    EXPECT_EQ(Module().Condition(object, 31), 1);
    EXPECT_EQ(guest.utf8(), "guest");
    EXPECT_TRUE(guest.isText());
    EXPECT_EQ(
        ObservationLog::TraceLines(),
        (Lines{"KestroveGameAPI Action ID 2 start.\n", "KestroveGameAPI Action ID 2 end.\n",
               "KestroveGameAPI Expression ID 6 start.\n", "KestroveGameAPI Expression ID 6 end.\n",
               "KestroveGameAPI Condition ID 31 start.\n",
               "KestroveGameAPI Condition ID 31 end on event 3, returning 1 (TRUE).\n"}));
}

TEST_F(ModuleDispatch, NullTextsAreRefusedBeforeTheMember) {
    const std::string document = Altered([](nlohmann::ordered_json& language) {
        language["Conditions"][0]["Parameters"] = Parameters({"String"});
        // The title is what the error box quotes as the condition's name; the action and the
        // expression are quoted with an empty one.
        language["Conditions"][0]["Title"] = "Authenticated";
        language["Expressions"][8]["Parameters"] = Parameters({"String"});
    });
    fusion::ObjectRecord* object = Started({{"KestroveGameAPI.json", document}});
    Module().Action(object, 38, {nullptr});
    EXPECT_EQ(Module().Condition(object, 0, {nullptr}), 0);
    const host::ExpressionResult developer = Module().Expression(object, 8, {nullptr});
    EXPECT_TRUE(developer.isText());
    EXPECT_EQ(developer.utf8(), "");
    // "g" is the first argument Started() gave to CreateInstance, still in place after the refused
    // call.
    EXPECT_EQ(Module().Expression(object, 56).utf8(), "g");  // action 38 never ran

    // Shared by the action and condition boxes only; the expression's box has another title and
    // says "parameter index" without "text".
    const std::string why = "\nWas the parameter type different when the ";
    EXPECT_EQ(
        ObservationLog::Boxes(),
        (Boxes{{"ActionOrCondition() error - KestroveGameAPI",
                "Error calling action \"\" (ID 38); text parameter index 0 was given a null "
                "string pointer." +
                    why + "action was created in the MFA?"},
               {"ActionOrCondition() error - KestroveGameAPI",
                "Error calling condition \"Authenticated\" (ID 0); text parameter index 0 was "
                "given a null string pointer." +
                    why + "condition was created in the MFA?"},
               {"Edif::Expression() error - KestroveGameAPI",
                "Error calling expression \"\" (ID 8); parameter index 0 was given a null "
                "string pointer.\nWas the parameter type different when the expression was "
                "created in the MFA?"}}));
}

TEST_F(ModuleDispatch, NumbersWithoutAMemberFallBack) {
    const std::string document = Altered([](nlohmann::ordered_json& language) {
        // IDs are positions in these arrays, so the appended entries become action 41, condition
        // 32 and expression 58, numbers the module has no member for.
        language["Actions"].push_back({{"Parameters", nlohmann::ordered_json::array()}});
        language["Conditions"].push_back(
            {{"Triggered", true}, {"Parameters", nlohmann::ordered_json::array()}});
        // "Returns" decides the kind of the fallback's result: an empty text here.
        language["Expressions"].push_back(
            {{"Returns", "String"}, {"Parameters", nlohmann::ordered_json::array()}});
    });
    fusion::ObjectRecord* object = Started({{"KestroveGameAPI.json", document}});
    // Stops the test if the count differs, since ID 41 would then not be the appended action.
    ASSERT_EQ(Module().infos().numActions, 42);
    Module().Action(object, 41);
    EXPECT_EQ(Module().Condition(object, 32), 0);
    const host::ExpressionResult text = Module().Expression(object, 58);
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.utf8(), "");
    // Four boxes for three calls: the condition reports the missing link first and then runs its
    // fallback.
    EXPECT_EQ(
        ObservationLog::Boxes(),
        (Boxes{
            {"Extension::UnlinkedAction() called - KestroveGameAPI",
             "Running a fallback for action ID 41. Make sure you ran LinkAction()."},
            {"Condition linking error - KestroveGameAPI",
             "Missing condition ID 32 in extension KestroveGameAPI. Condition existed in vector, "
             "but was NULL. Might not be linked."},
            {"Extension::UnlinkedCondition() called - KestroveGameAPI",
             "Running a fallback for condition ID 32. Make sure you ran LinkCondition()."},
            {"Extension::UnlinkedExpression() called - KestroveGameAPI",
             "Running a fallback for expression ID 58. Make sure you ran LinkExpression()."}}));
}

TEST_F(ModuleDispatch, DirectionValuesAreCheckedOnTheWayToTheMember) {
    const std::string document = Altered([](nlohmann::ordered_json& language) {
        language["Actions"][39]["Parameters"] = Parameters({"String", "Integer", "NewDirection"});
    });
    fusion::ObjectRecord* object = Started({{"KestroveGameAPI.json", document}});
    Module().Action(object, 39, {WideString(WIDE("key")), std::int32_t{0}, std::int32_t{32}});
    Module().Action(object, 39, {WideString(WIDE("key2")), std::int32_t{0}, std::int32_t{-1}});
    // Holds the second call's key, so a direction of -1 does not keep the call from its member.
    EXPECT_EQ(Module().Expression(object, 57).utf8(), "key2");
    const Lines lines = ObservationLog::TraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Invalid New Direction value 32 passed by user, going with none.\n"),
              1);
    // Counts every line that starts with "Invalid", whatever its wording. Together with the count
    // above, this shows that 32 was reported once and -1 not at all.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Invalid") == 0; }),
              1);
}

}  // namespace
}  // namespace exports_test
