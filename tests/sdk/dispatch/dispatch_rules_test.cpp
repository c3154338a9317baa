// The rules of dispatch, through the stand-in runtime's routines: what the
// runtime passes, how the dispatcher reads it, what the member receives and
// what the runtime gets back.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "platform/observation.h"
#include "platform/process.h"
#include "probe_object.h"
#include "sdk/dispatch.h"
#include "sdk/document/json_document.h"
#include "sdk/hosted_object.h"
#include "sdk/module_state.h"
#include "sdk/sdk.h"
#include "tools/host/observation.h"
#include "tools/host/stand_in_runtime.h"

namespace dispatch_test {
namespace {

using host::ObjectParam;
using host::ObservationLog;
using host::ParamValue;
using host::RecordParam;
using Boxes = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Builds the JSON parameter list from one [type, name] pair per type: {"Integer", "Float"} gives
// [["Integer","p"],["Float","p"]]. The list starts as a lone bracket, so a length above 1 means
// that a pair is already there and a comma is due.
std::string Params(std::initializer_list<const char*> types) {
    std::string list = "[";
    for (const char* type : types) {
        list += std::string(list.size() > 1 ? "," : "") + "[\"" + type + "\",\"p\"]";
    }
    return list + "]";
}

std::string Entry(std::initializer_list<const char*> types, const std::string& extra = "") {
    // The extra text goes in as raw JSON right after the parameter list, so it has to bring its
    // own leading comma, as in ,"NumAutoProps":1.
    return "{\"Title\":\"T\",\"Parameters\":" + Params(types) + extra + "}";
}

// Numbers below are positions in these lists.
const std::string kDocument =
    "//1\n{\"Identifier\":\"PRBE\",\"Probe\":{"
    "\"Actions\":[" +
    Entry({"Integer", "Integer"}) + "," +                                     // 0
    Entry({"Float", "Integer", "String"}) + "," +                             // 1
    Entry({"Integer", "Float"}) + "," +                                       // 2
    Entry({"String"}) + "," +                                                 // 3
    Entry({"Integer", "Integer", "NewDirection"}) + "," +                     // 4
    Entry({"NewDirection"}) + "," +                                           // 5
    Entry({"Object", "Object", "Integer"}) + "," +                            // 6
    Entry({"Integer", "Integer", "Integer"}, ",\"NumAutoProps\":1") + "," +   // 7
    Entry({"Integer", "Integer", "Integer"}, ",\"NumAutoProps\":20") + "," +  // 8
    Entry({"Integer", "Integer", "Integer"}, ",\"NumAutoProps\":-2") + "," +  // 9
    Entry({}) + "," +                                                         // 10: left unlinked
    Entry({"Custom5", "Integer", "Integer", "Integer"}) + "," +               // 11
    Entry({"Integer", "Integer", "Integer", "Integer", "Integer", "Integer", "Integer", "Integer",
           "Integer", "Integer", "Integer", "Integer", "Integer", "Integer", "Integer", "Integer",
           "Integer"}) +  // 12: too many parameters, no descriptor
    "],\"Conditions\":[" +
    Entry({"Integer", "Integer"}) + "," +                      // 0
    Entry({"Comparison", "Integer", "Integer"}) + "," +        // 1
    Entry({"Time", "Integer", "Integer"}) + "," +              // 2
    Entry({"NewDirection", "Integer", "Integer"}) + "," +      // 3
    Entry({"StringComparison", "Integer", "Integer"}) + "," +  // 4
    Entry({"Integer", "Integer", "Integer"}) + "," +           // 5: code set to 42 below
    Entry({"String", "Integer", "Integer"}) + "," +            // 6
    Entry({"Object", "Integer", "Integer"}) + "," +            // 7
    Entry({"Integer", "Object"}) + "," +                       // 8
    Entry({}) + "," +                                          // 9: left unlinked
    Entry({}) + "," +                                          // 10
    Entry({}) +                                                // 11: its member throws
    "],\"Expressions\":[" + Entry({"Integer", "Integer"}, ",\"Returns\":\"Integer\"") + "," +  // 0
    Entry({"String", "Integer"}, ",\"Returns\":\"String\"") + "," +                            // 1
    Entry({"Float", "Integer"}, ",\"Returns\":\"Float\"") + "," +                              // 2
    Entry({"Object"}, ",\"Returns\":\"Integer\"") + "," +                                      // 3
    Entry({}, ",\"Returns\":\"String\"") + "," +                      // 4: left unlinked
    Entry({"String", "Integer"}, ",\"Returns\":\"Integer\"") + "," +  // 5
    Entry({"Integer"}, ",\"Returns\":\"String\"") +                   // 6: its member throws
    "]}}";

// Widens the float's bits from an unsigned type, so no sign is spread upwards: -0.5f is
// 0xBF000000, which stays positive in a 64-bit integer.
std::intptr_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Plays the runtime around one probe object. SetUp loads kDocument and links members to its
// numbers, the call helpers enter the dispatcher's routines as the runtime would, and the tests
// compare what the probe received, what the routine returned and what the observation log holds.
class DispatchRules : public testing::Test {
protected:
    void SetUp() override {
        ObservationLog::InstallInProcess();
        // Event numbers are read on the main thread and give -1 elsewhere, so the condition traces
        // need this thread to be it.
        Edif::mainThreadId = platform::CurrentThreadId();
        Edif::runtimeIs25 = true;
        char error[Edif::json::kErrorBufferSize] = {};
        auto root = Edif::json::ParseDocument(kDocument.c_str(), kDocument.size(), error);
        ASSERT_NE(root, nullptr) << error;
        framework = std::make_unique<Edif::SDK>(runtime.moduleInterface(), std::move(root));
        // The Link calls below name no framework, so the global one has to be this one before they
        // run.
        ASSERT_EQ(Edif::sdk, framework.get());
        ASSERT_EQ(framework->actionInfos.size(), 12u);  // the 17-parameter action has none
        framework->conditionInfos[5]->params[0] = 42;   // no type name gives this code

        using Edif::Bind;
        // Number 10 is left out to reach the fallback. Number 12 is linked although it has no
        // descriptor, so its test shows that a linked member alone is not enough for a call.
        for (int number : {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
            Edif::LinkAction(number, Bind<&Probe::RawFour>());
        }
        Edif::LinkAction(1, Bind<&Probe::FloatIntText>());
        for (int number = 0; number <= 8; ++number) {
            Edif::LinkCondition(number, Bind<&Probe::ConditionRaw>());
        }
        Edif::LinkCondition(10, Bind<&Probe::ConditionTruth>());
        Edif::LinkCondition(11, Bind<&Probe::ConditionThrows>());
        Edif::LinkExpression(0, Bind<&Probe::ExpressionInts>());
        Edif::LinkExpression(1, Bind<&Probe::ExpressionText>());
        Edif::LinkExpression(2, Bind<&Probe::ExpressionFloat>());
        Edif::LinkExpression(3, Bind<&Probe::ExpressionInts>());
        Edif::LinkExpression(5, Bind<&Probe::ExpressionInts>());
        Edif::LinkExpression(6, Bind<&Probe::ExpressionThrows>());

        object = runtime.NewObjectRecord();
        Edif::InstallHostedObject(&ProbeObject());
        probe = static_cast<Probe*>(ProbeObject().create(object, nullptr, nullptr));
        // The routines are handed the record and not the probe, so the record has to lead to it
        // before the first call.
        object->extension = probe;
        // Cleared last, so the log of each test starts with its own calls and not with what
        // building the framework and the object wrote.
        ObservationLog::Clear();
    }

    void TearDown() override {
        // The probe goes back to the hosted object that created it while that object and the
        // framework are still in place. A test may already have reset the framework; a second
        // reset of an empty unique_ptr does nothing.
        ProbeObject().destroy(probe);
        Edif::InstallHostedObject(nullptr);
        framework.reset();
        platform::SetObserver(nullptr);
    }

    // Calls as the runtime does: the values are always in the parameter
    // records, and at most two of them, none a float, also go as arguments.
    std::intptr_t Call(fusion::ActionRoutine routine, int number, std::vector<ParamValue> params,
                       bool passDirectly) {
        runtime.PrepareParams(object, params);
        // Reading parameters moves currentParam, so its starting place is noted between preparing
        // the records and the call.
        saved = object->currentParam;
        object->calledNumber = number;
        // Zero when not passed directly, so a dispatcher that took the arguments where it should
        // read the records would hand on zeros and fail the test.
        const std::intptr_t first = passDirectly ? runtime.PreparedRaw(object, 0) : 0;
        const std::intptr_t second = passDirectly ? runtime.PreparedRaw(object, 1) : 0;
        return routine(object, first, second);
    }
    std::intptr_t Action(int number, std::vector<ParamValue> params, bool direct = false) {
        return Call(&Edif::Action, number, std::move(params), direct);
    }
    std::intptr_t Condition(int number, std::vector<ParamValue> params, bool direct = false) {
        return Call(&Edif::Condition, number, std::move(params), direct);
    }
    std::intptr_t Expression(int number, std::vector<ParamValue> params) {
        // Strings of the previous expression are released here, so a returned text pointer has to
        // be read before the next Expression call.
        runtime.ReleaseExpressionStrings();
        runtime.PrepareExpressionParams(params);
        object->calledNumber = number;
        // Cleared before the call, so flags seen afterwards were set by it.
        object->resultFlags = 0;
        return Edif::Expression(object, 0);
    }

    // Declared before the framework and so destroyed after it, because the framework is built on
    // this runtime's module interface.
    host::StandInRuntime runtime;
    std::unique_ptr<Edif::SDK> framework;
    fusion::ObjectRecord* object = nullptr;
    fusion::ParamRecord* saved = nullptr;
    Probe* probe = nullptr;
};

TEST_F(DispatchRules, TwoPlainParametersArriveAsTheCallArguments) {
    EXPECT_EQ(Action(0, {std::int32_t{-5}, std::int32_t{9}}, true), 0);
    // RawFour receives four values whatever the descriptor says, and the places past the two
    // declared parameters hold 0.
    EXPECT_EQ(probe->received, (std::vector<std::intptr_t>{-5, 9, 0, 0}));
    // Zero calls show that both values were taken from the arguments and not from the records.
    EXPECT_EQ(runtime.paramRoutineCalls(), 0);
    EXPECT_EQ(probe->bridge.firstCallArgument, -5);
    EXPECT_EQ(probe->bridge.secondCallArgument, 9);
    EXPECT_EQ(ObservationLog::TraceLines(), (Lines{"KestroveGameAPI Action ID 0 start.\n",
                                                   "KestroveGameAPI Action ID 0 end.\n"}));
}

TEST_F(DispatchRules, AFloatSendsEveryParameterThroughTheRoutine) {
    Action(1, {2.5f, std::int32_t{7}, WideString(WIDE("text"))});
    ASSERT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->receivedFloats, std::vector<float>{2.5f});
    EXPECT_EQ(probe->received, std::vector<std::intptr_t>{7});
    EXPECT_EQ(probe->receivedTexts, std::vector<WideString>{WIDE("text")});
    // One call per parameter, three here. The count runs on through the test, so the two
    // parameters of action 2 bring it to 5.
    EXPECT_EQ(runtime.paramRoutineCalls(), 3);

    // A float in second place is enough; the member sees the float's bits.
    Action(2, {std::int32_t{1}, -0.5f});
    EXPECT_EQ(probe->received, (std::vector<std::intptr_t>{1, Bits(-0.5f), 0, 0}));
    EXPECT_EQ(runtime.paramRoutineCalls(), 5);
}

TEST_F(DispatchRules, TheMemberRunsWithTheParameterPointerAsTheCallBegan) {
    Action(1, {2.5f, std::int32_t{7}, WideString(WIDE("text"))});
    // Three parameters are read through the routine before the member runs, which moves the
    // pointer along the records. The dispatcher has to put it back, so that the member finds it at
    // the first parameter.
    EXPECT_EQ(probe->paramAtCall, saved);
    EXPECT_EQ(probe->bridge.savedParam, saved);
}

TEST_F(DispatchRules, ConditionResultsKeepTheLowByteUnlessACodeWantsItWhole) {
    struct Case {
        int condition;
        std::vector<ParamValue> params;
        std::intptr_t memberResult;
        std::intptr_t expected;
    };
    const WideString text = WIDE("s");
    // Condition 0 has two Integers, so 0x100 comes out as 0, 0x1234 as 0x34 and -1 as 0xFF. The
    // other conditions differ in the code of their first parameter, which is what lets the result
    // through whole.
    const Case cases[] = {
        {0, {std::int32_t{1}, std::int32_t{2}}, 0x100, 0},
        {0, {std::int32_t{1}, std::int32_t{2}}, 0x1234, 0x34},
        {0, {std::int32_t{1}, std::int32_t{2}}, -1, 0xFF},
        {1, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}, 0x100, 0x100},    // Comparison
        {2, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}, 0x1234, 0x1234},  // Time
        {3, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}, -1, -1},          // NewDirection
        {4, {text, std::int32_t{2}, std::int32_t{3}}, 0x100, 0x100},             // StringComparison
        {5, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}, 0x200, 0x200},  // code 42
    };
    for (const Case& c : cases) {
        probe->result = c.memberResult;
        // Direct arguments go with condition 0 alone; the others have three parameters, more than
        // the runtime passes that way.
        EXPECT_EQ(Condition(c.condition, c.params, c.params.size() <= 2), c.expected)
            << "condition " << c.condition << " returning " << c.memberResult;
    }
}

TEST_F(DispatchRules, ConditionTraceShowsTheEventAndTheResult) {
    runtime.SetEventNumber(4);
    // The trace gives the reduced value: 0x100 loses its high bits and is logged as 0 (FALSE),
    // just as the runtime receives it.
    probe->result = 0x100;
    Condition(0, {std::int32_t{1}, std::int32_t{2}}, true);
    probe->result = 1;
    Condition(10, {});
    EXPECT_EQ(ObservationLog::TraceLines(),
              (Lines{"KestroveGameAPI Condition ID 0 start.\n",
                     "KestroveGameAPI Condition ID 0 end on event 4, returning 0 (FALSE).\n",
                     "KestroveGameAPI Condition ID 10 start.\n",
                     "KestroveGameAPI Condition ID 10 end on event 4, returning 1 (TRUE).\n"}));
}

TEST_F(DispatchRules, ANullTextStopsTheActionAndTheCondition) {
    EXPECT_EQ(Action(3, {nullptr}, true), 0);
    // A member that ran would give 1, so the 0 below shows that the call was stopped.
    probe->result = 1;
    EXPECT_EQ(Condition(6, {nullptr, std::int32_t{1}, std::int32_t{2}}), 0);
    EXPECT_EQ(probe->calls, 0);
    const std::string why = "\nWas the parameter type different when the ";
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{"ActionOrCondition() error - KestroveGameAPI",
                      "Error calling action \"T\" (ID 3); text parameter index 0 was given a null "
                      "string pointer." +
                          why + "action was created in the MFA?"},
                     {"ActionOrCondition() error - KestroveGameAPI",
                      "Error calling condition \"T\" (ID 6); text parameter index 0 was given a "
                      "null string pointer." +
                          why + "condition was created in the MFA?"}}));
    // The call still ends as every linked call does.
    EXPECT_EQ(ObservationLog::TraceLines(),
              (Lines{"KestroveGameAPI Action ID 3 start.\n", "KestroveGameAPI Action ID 3 end.\n",
                     "KestroveGameAPI Condition ID 6 start.\n",
                     "KestroveGameAPI Condition ID 6 end on event -1, returning 0 (FALSE).\n"}));
}

TEST_F(DispatchRules, ANullTextStopsTheExpressionWithTheNeutralResult) {
    // For a String result the neutral value is not 0 but a pointer to an empty text allocated by
    // the runtime: 2 bytes, one wide terminator. The runtime can then read it like any other text
    // result.
    const std::intptr_t text = Expression(1, {nullptr, std::int32_t{0}});
    EXPECT_EQ(object->resultFlags, fusion::kResultString);
    ASSERT_NE(text, 0);
    EXPECT_EQ(*reinterpret_cast<const WideChar*>(text), 0);
    EXPECT_EQ(runtime.StringAllocationSize(reinterpret_cast<const void*>(text)), 2u);

    // The same null text with an Integer result gives a plain 0 and no flag, so the declared
    // return type decides the neutral value.
    EXPECT_EQ(Expression(5, {nullptr, std::int32_t{0}}), 0);
    EXPECT_EQ(object->resultFlags, 0);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{"Edif::Expression() error - KestroveGameAPI",
                      "Error calling expression \"T\" (ID 1); parameter index 0 was given a null "
                      "string pointer.\nWas the parameter type different when the expression was "
                      "created in the MFA?"},
                     {"Edif::Expression() error - KestroveGameAPI",
                      "Error calling expression \"T\" (ID 5); parameter index 0 was given a null "
                      "string pointer.\nWas the parameter type different when the expression was "
                      "created in the MFA?"}}));
}

TEST_F(DispatchRules, AnUnrecognisedExpressionParameterStopsTheCall) {
    // Expression 3 declares an Object parameter, which actions and conditions accept but
    // expressions do not recognise. Its member is linked, yet the call ends before reaching it.
    EXPECT_EQ(Expression(3, {std::int32_t{1}}), 0);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{"Edif::Expression() error - KestroveGameAPI",
                      "Error calling expression \"T\" (ID 3); parameter index 0 has unrecognised "
                      "ExpParams 0."}}));
}

TEST_F(DispatchRules, ExpressionsReadTheirParametersAndFlagTheirResult) {
    probe->result = 0x12345;
    // Expression results are not cut to a byte as condition results are.
    EXPECT_EQ(Expression(0, {std::int32_t{-3}, std::int32_t{4}}), 0x12345);
    EXPECT_EQ(probe->received, (std::vector<std::intptr_t>{-3, 4}));
    EXPECT_EQ(object->resultFlags, 0);

    // With 2 as the number, abcdef gives cdef: four characters and a terminator at two bytes each,
    // which is the 10 below. The pointer is used before the next Expression call releases the
    // string.
    const auto* text = reinterpret_cast<const WideChar*>(
        Expression(1, {WideString(WIDE("abcdef")), std::int32_t{2}}));
    EXPECT_EQ(object->resultFlags, fusion::kResultString);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(WideString(text), WIDE("cdef"));
    EXPECT_EQ(runtime.StringAllocationSize(text), 10u);  // runtime-owned, terminator included

    // 1.25 * 3 is exactly 3.75 in binary, so the bits can be compared.
    const std::intptr_t product = Expression(2, {1.25f, std::int32_t{3}});
    EXPECT_EQ(object->resultFlags, fusion::kResultFloat);
    EXPECT_EQ(product, Bits(3.75f));
    EXPECT_EQ(probe->receivedFloats, std::vector<float>{1.25f});
    // Two parameters in each of three calls, each read once.
    EXPECT_EQ(runtime.expressionParamCalls(), 6);
    const Lines lines = ObservationLog::TraceLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "KestroveGameAPI Expression ID 2 start.\n");
    EXPECT_EQ(lines[5], "KestroveGameAPI Expression ID 2 end.\n");
}

// Nothing a member throws reaches the runtime: the dispatcher gives the
// neutral result of the member's result kind, after a trace line.
TEST_F(DispatchRules, AThrowingMemberGivesTheNeutralResult) {
    EXPECT_EQ(Condition(11, {}), 0);
    const auto* text = reinterpret_cast<const WideChar*>(Expression(6, {std::int32_t{1}}));
    EXPECT_EQ(object->resultFlags, fusion::kResultString);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(WideString(text), WIDE(""));
    // Both members were entered, so the neutral results come from their exceptions and not from a
    // stopped call. The failure line takes the place of the usual end line, and no box is shown.
    EXPECT_EQ(probe->calls, 2);
    EXPECT_EQ(ObservationLog::Boxes(), Boxes{});
    EXPECT_EQ(ObservationLog::TraceLines(),
              (Lines{"KestroveGameAPI Condition ID 11 start.\n",
                     "KestroveGameAPI Condition ID 11 failed (probe failure); it gives its neutral "
                     "result.\n",
                     "KestroveGameAPI Expression ID 6 start.\n",
                     "KestroveGameAPI Expression ID 6 failed (probe failure); it gives its neutral "
                     "result.\n"}));
}

TEST_F(DispatchRules, UnlinkedNumbersRunTheFallbacks) {
    // Each unlinked number goes to the fallback of its kind, and the probe records the kind and
    // the number. Condition 9 has a slot without a member while 57 has no slot, which is why the
    // two boxes differ.
    Action(10, {});
    Condition(9, {});
    Condition(57, {});  // beyond the table
    const std::intptr_t text = Expression(4, {});
    EXPECT_EQ(text, 0);  // the fallback's own result
    EXPECT_EQ(object->resultFlags, fusion::kResultString);
    EXPECT_EQ(probe->fallbacks, (std::vector<std::string>{"action 10", "condition 9",
                                                          "condition 57", "expression 4"}));
    // Just the two conditions report the missing link with a box; the action and the expression
    // run their fallbacks without one.
    EXPECT_EQ(
        ObservationLog::Boxes(),
        (Boxes{{"Condition linking error - KestroveGameAPI",
                "Missing condition ID 9 in extension KestroveGameAPI. Condition existed in vector, "
                "but was NULL. Might not be linked."},
               {"Condition linking error - KestroveGameAPI",
                "Missing condition ID 57 in extension KestroveGameAPI. This ID was not linked in "
                "Extension ctor with LinkCondition()."}}));
    // Start lines without end lines set a fallback call apart from a linked one.
    EXPECT_EQ(ObservationLog::TraceLines(), (Lines{"KestroveGameAPI Action ID 10 start.\n",
                                                   "KestroveGameAPI Condition ID 9 start.\n",
                                                   "KestroveGameAPI Condition ID 57 start.\n",
                                                   "KestroveGameAPI Expression ID 4 start.\n"}));
}

TEST_F(DispatchRules, NewDirectionTurnsADirectionIntoAMask) {
    struct Case {
        ParamValue direction;
        std::intptr_t mask;
        const char* trace;  // besides the start and end lines
    };
    // A direction n becomes the bit 1 << n, so 3 gives 8. -1 gives 0 without a warning, while 32
    // and -2, outside -1 to 31, give 0 with one. A record that already holds a mask passes
    // unchanged.
    const Case cases[] = {
        {std::int32_t{3}, 8, nullptr},
        {std::int32_t{0}, 1, nullptr},
        {std::int32_t{31}, std::intptr_t{1} << 31, nullptr},
        {std::int32_t{-1}, 0, nullptr},
        {std::int32_t{32}, 0, "Invalid New Direction value 32 passed by user, going with none.\n"},
        {std::int32_t{-2}, 0, "Invalid New Direction value -2 passed by user, going with none.\n"},
        {RecordParam{29, 0x00F0}, 0x00F0, nullptr},  // a mask chosen in the editor
    };
    for (const Case& c : cases) {
        ObservationLog::Clear();
        Action(4, {std::int32_t{1}, std::int32_t{2}, c.direction});
        // Compared as 32 bits, since direction 31 sets the top bit and the widened value may or
        // may not carry it upwards as a sign.
        EXPECT_EQ(static_cast<std::uint32_t>(probe->received[2]),
                  static_cast<std::uint32_t>(c.mask));
        Lines expected{"KestroveGameAPI Action ID 4 start.\n"};
        if (c.trace != nullptr) {
            expected.push_back(c.trace);
        }
        expected.push_back("KestroveGameAPI Action ID 4 end.\n");
        EXPECT_EQ(ObservationLog::TraceLines(), expected);
    }
    // Passed as a call argument, the value is taken as it is.
    Action(5, {std::int32_t{3}}, true);
    EXPECT_EQ(probe->received[0], 3);
}

TEST_F(DispatchRules, ObjectParametersOfActionsArriveRaw) {
    Action(6, {ObjectParam{4, 9}, ObjectParam{-2, 1}, std::int32_t{5}});
    // What arrives for an Object is the address of its parameter record, not the index in it, so
    // the member can read the whole record.
    const auto* first = reinterpret_cast<const fusion::ParamRecord*>(probe->received[0]);
    const auto* second = reinterpret_cast<const fusion::ParamRecord*>(probe->received[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->object.oiList, 4);
    EXPECT_EQ(second->object.oiList, -2);
    EXPECT_EQ(probe->received[2], 5);
}

TEST_F(DispatchRules, ObjectParametersOfConditionsGiveTheObjectListIndex) {
    Condition(7, {ObjectParam{-2, 11}, std::int32_t{0}, std::int32_t{0}});
    EXPECT_EQ(probe->received[0], -2);  // sign-extended

    // Not an object record: the index is still read, with a warning.
    ObservationLog::Clear();
    // The low half of 0x00070003 lies where an object record keeps its index, so 3 is read out.
    Condition(7, {RecordParam{5, 0x00070003}, std::int32_t{0}, std::int32_t{0}});
    EXPECT_EQ(probe->received[0], 3);
    // Entry 0 is the start line, so the message about the parameter is entry 1.
    EXPECT_EQ(ObservationLog::TraceLines()[1],
              "GetOIFromExtParam: Returning a OI for a non-Object parameter.\n");

    // Passed directly, the records are walked from the saved pointer by their
    // sizes; a text record in front is longer than the others.
    ObservationLog::Clear();
    // Condition 8 declares an Integer and an Object. The text stands in the Integer's place for
    // its longer record: stepping by a fixed size would miss the object record and its index 6.
    Condition(8, {WideString(WIDE("x")), ObjectParam{6, 13}}, true);
    EXPECT_EQ(probe->received[1], 6);
    EXPECT_EQ(ObservationLog::TraceLines()[1],
              "GetOIFromExtParam: Returning OiList 6, oi is 13.\n");
}

TEST_F(DispatchRules, NumAutoPropsChoosesHowManyParametersAreRead) {
    // The entry has three parameters but NumAutoProps 1, so the routine is called once and the
    // other two places stay 0.
    Action(7, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}});
    EXPECT_EQ(probe->received, (std::vector<std::intptr_t>{1, 0, 0, 0}));
    EXPECT_EQ(runtime.paramRoutineCalls(), 1);
    EXPECT_EQ(ObservationLog::Boxes(), Boxes{});
}

TEST_F(DispatchRules, NumAutoPropsBeyondTheDescriptorIsCutToIt) {
    Action(8, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}});
    EXPECT_EQ(probe->received, (std::vector<std::intptr_t>{1, 2, 3, 0}));
    EXPECT_EQ(runtime.paramRoutineCalls(), 3);
    // -2 is raised to 0, so nothing is read: the member still runs, with four zeros, and the
    // routine count stays at the 3 of the call before.
    Action(9, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}});
    EXPECT_EQ(probe->received, (std::vector<std::intptr_t>{0, 0, 0, 0}));
    EXPECT_EQ(runtime.paramRoutineCalls(), 3);
    const Boxes boxes = ObservationLog::Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].first, "DarkEdif NumAutoProps error - KestroveGameAPI");
    EXPECT_EQ(boxes[0].second,
              "NumAutoProps 20 of action ID 8 is outside its 3 parameters; 3 are read.");
    EXPECT_EQ(boxes[1].second,
              "NumAutoProps -2 of action ID 9 is outside its 3 parameters; 0 are read.");
}

TEST_F(DispatchRules, CustomCodesAreReadRaw) {
    // The value of a Custom parameter is passed on as it comes, here the address of the text.
    Action(11, {WideString(WIDE("c")), std::int32_t{2}, std::int32_t{3}});
    const auto* text = reinterpret_cast<const WideChar*>(probe->received[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(WideString(text), WIDE("c"));
}

TEST_F(DispatchRules, ANumberWithoutADescriptorIsNotCalled) {
    // One value where the document lists 17 makes no difference, since the call ends before a
    // parameter is read.
    Action(12, {std::int32_t{1}});
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{"DarkEdif descriptor error - KestroveGameAPI",
                      "The action ID 12 has no descriptor, so its parameters cannot be read; it is "
                      "not called."}}));
}

TEST_F(DispatchRules, WithoutTheFrameworkObjectNothingIsTouched) {
    framework.reset();
    // Cleared after the reset, so what taking down the framework may write is not counted.
    ObservationLog::Clear();
    object->resultFlags = 0x0123;
    EXPECT_EQ(Action(0, {std::int32_t{1}, std::int32_t{2}}, true), 0);
    EXPECT_EQ(Condition(0, {std::int32_t{1}, std::int32_t{2}}, true), 0);
    // Called directly, because the Expression helper sets resultFlags to 0 and would destroy the
    // 0x0123 that must survive.
    EXPECT_EQ(Edif::Expression(object, 0), 0);
    EXPECT_EQ(object->resultFlags, 0x0123);
    EXPECT_EQ(probe->calls, 0);
    // Not even the start lines are written.
    EXPECT_TRUE(ObservationLog::All().empty());
}

}  // namespace
}  // namespace dispatch_test
