/*
 * Builds SDK objects from small JSON documents and checks what they derive: binary descriptors for
 * actions, conditions and expressions, routine lists, link tables and error boxes. Tests parse a
 * document body, hand it to the SDK constructor, and then compare descriptor words and the boxes
 * shown meanwhile. A constructed object registers itself in the global Edif::sdk when none is
 * there, so the fixture requires that pointer to be null before and after each test. The later
 * tests cover name-to-code lookup, documents without a language, linking, destruction and the
 * shipped document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/descriptors.h"
#include "sdk/dispatch.h"
#include "sdk/sdk.h"
#include "tests/sdk/document/observed_boxes.h"
#include "tests/support/shipped_document.h"

namespace {

using document_test::ObservedBox;
using Words = std::vector<std::uint16_t>;

// The descriptor as the runtime reads it: 4 + 2n words.
Words WordsOf(const Edif::ACEDescriptor& descriptor) {
    // Reads the object as raw words because its layout is what is under test. The words are float
    // bits, number, flags or return type, and parameter count, followed by n type codes and n
    // zeros.
    const auto* words = reinterpret_cast<const std::uint16_t*>(&descriptor);
    // Four header words and two words a parameter make 8 + 4n bytes.
    EXPECT_EQ(descriptor.SizeInBytes(), 4u * descriptor.paramCount + 8u);
    return Words(words, words + descriptor.SizeInBytes() / 2);
}

class Descriptors : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Edif::sdk, nullptr); }
    void TearDown() override {
        // Released here and not by the member's destructor, so the pointer can be checked, and so
        // the trace line it writes comes while `observed` still exists.
        built.reset();
        EXPECT_EQ(Edif::sdk, nullptr);
    }

    // Builds the SDK object from a document body whose last member is the
    // language; the boxes shown meanwhile are kept in `observed`.
    Edif::SDK& Build(std::string_view body) {
        auto root = document_test::ParseBody(body);
        built = std::make_unique<Edif::SDK>(nullptr, std::move(root));
        // The constructor registers the object itself; code that works through the global pointer
        // depends on this.
        EXPECT_EQ(Edif::sdk, built.get());
        return *built;
    }

    std::unique_ptr<Edif::SDK> built;
    document_test::ObservedBoxes observed;
};

TEST_F(Descriptors, ConditionWordsFollowTriggered) {
    // Five conditions: true, no member, false, the text "true" and the number 1.
    const Edif::SDK& sdk = Build(
        R"({"L":{"Conditions":[{"Triggered":true},{},{"Triggered":false},{"Triggered":"true"},{"Triggered":1}]}})");
    ASSERT_EQ(sdk.conditionInfos.size(), 5u);
    EXPECT_EQ(WordsOf(*sdk.conditionInfos[0]), (Words{0, 0, 0, 0}));
    // No float bits, number 1, the flag word of a condition that is not triggered, and no
    // parameters.
    EXPECT_EQ(WordsOf(*sdk.conditionInfos[1]), (Words{0, 1, 0x0220, 0}));
    // Only the boolean true makes a condition triggered.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(sdk.conditionInfos[i]->flagsOrReturn, 0x0220) << "condition " << i;
    }
    EXPECT_TRUE(observed.Boxes().empty());
}

TEST_F(Descriptors, ExpressionWordsCarryTheReturnType) {
    const Edif::SDK& sdk = Build(
        R"({"L":{"Expressions":[{"Returns":"String","Parameters":[["Integer","Index"]]},)"
        R"({"Returns":"Float","Parameters":[["Float","x"],["Text","t"],["Unsigned Integer","u"]]}]}})");
    ASSERT_EQ(sdk.expressionInfos.size(), 2u);
    // Returns text (1) and has one parameter of code 1, whose second word is zero.
    EXPECT_EQ(WordsOf(*sdk.expressionInfos[0]), (Words{0, 0, 1, 1, 1, 0}));
    // Float bits 1 marks the first parameter. Number 1, return code 2 for Float and three
    // parameters follow, then the codes 1, 3, 1 and three zeros.
    EXPECT_EQ(WordsOf(*sdk.expressionInfos[1]), (Words{1, 1, 2, 3, 1, 3, 1, 0, 0, 0}));
    EXPECT_TRUE(observed.Boxes().empty());
}

TEST_F(Descriptors, ActionFloatBitsMarkOnlyFloats) {
    const Edif::SDK& sdk = Build(
        R"({"L":{"Actions":[{},{"Parameters":[["String","a"],["Float","b"],["Integer","c"]]}]}})");
    ASSERT_EQ(sdk.actionInfos.size(), 2u);
    EXPECT_EQ(WordsOf(*sdk.actionInfos[0]), (Words{0, 0, 0, 0}));
    // The Float is parameter 1, so the bits are 1 << 1 = 2. Float and Integer share code 22, so
    // this bit alone tells them apart.
    EXPECT_EQ(WordsOf(*sdk.actionInfos[1]), (Words{2, 1, 0, 3, 45, 22, 22, 0, 0, 0}));
}

TEST_F(Descriptors, SixteenParametersFit) {
    std::string parameters;
    for (int i = 0; i < 16; ++i) {
        parameters +=
            std::string(i == 0 ? "" : ",") + (i == 15 ? R"(["Float","f"])" : R"(["Text","t"])");
    }
    const Edif::SDK& sdk = Build(R"({"L":{"Actions":[{"Parameters":[)" + parameters + "]}]}}");
    ASSERT_EQ(sdk.actionInfos.size(), 1u);
    // 8 + 4 * 16 = 72 bytes, or 36 words.
    EXPECT_EQ(sdk.actionInfos[0]->SizeInBytes(), 72u);
    // Parameter 15 sets 1 << 15, the top bit of a 16-bit word; a seventeenth parameter would have
    // no bit left.
    EXPECT_EQ(sdk.actionInfos[0]->floatBits, 0x8000);
    const Words words = WordsOf(*sdk.actionInfos[0]);
    EXPECT_EQ(words[3], 16);
    EXPECT_EQ(words[4], 45);
    // Type codes start at word 4, so the sixteenth is word 4 + 15 = 19. Words 20 to 35 are the
    // zeros.
    EXPECT_EQ(words[19], 22);
    EXPECT_EQ(words[35], 0);
}

struct TooManyCase {
    // Both the JSON member that holds the entries and the choice of list to check.
    const char* list;
    ObservedBox box;
};

class TooManyParameters : public Descriptors, public testing::WithParamInterface<TooManyCase> {};

TEST_P(TooManyParameters, StopEveryLaterEntryOfTheKind) {
    std::string seventeen;
    for (int i = 0; i < 17; ++i) {
        seventeen += std::string(i == 0 ? "" : ",") + R"(["Integer","n"])";
    }
    // A return type is given for each kind, so that an expression does not add a box of its own
    // about a missing one. Actions and conditions show no box for the extra member.
    const std::string entry = R"({"Returns":"Integer","Parameters":[)" + seventeen + "]}";
    const std::string fine = R"({"Returns":"Integer"})";
    // Four entries with the oversized one second: entry 0 is built, and the steps for entries 1, 2
    // and 3 each show the same box for ID 1. That makes one descriptor and three boxes.
    const Edif::SDK& sdk = Build(std::string(R"({"L":{")") + GetParam().list + R"(":[)" + fine +
                                 "," + entry + "," + fine + "," + fine + "]}}");
    const auto& infos = std::string(GetParam().list) == "Actions"      ? sdk.actionInfos
                        : std::string(GetParam().list) == "Conditions" ? sdk.conditionInfos
                                                                       : sdk.expressionInfos;
    // Entry 1 fails; every later step meets it again under the same number.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->number, 0);
    EXPECT_EQ(observed.Boxes(), (std::vector<ObservedBox>(3, GetParam().box)));
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, TooManyParameters,
    testing::Values(TooManyCase{"Actions",
                                {"Error reading action JSON - KestroveGameAPI",
                                 "Too many parameters in action ID 1."}},
                    TooManyCase{"Conditions",
                                {"Error reading condition JSON - KestroveGameAPI",
                                 "Too many parameters in condition ID 1."}},
                    TooManyCase{"Expressions",
                                {"Error reading expression JSON - KestroveGameAPI",
                                 "Too many JSON parameters in expression ID 1."}}));

TEST_F(Descriptors, EntriesThatAreNotObjectsAreReported) {
    const Edif::SDK& sdk = Build(
        R"({"L":{"Actions":[{},1],"Conditions":["x"],"Expressions":[{"Returns":"Integer"},{"Returns":"Integer"},null]}})");
    // In each list the bad entry comes last, so the number built equals the ID in its message: 1,
    // 0 and 2.
    EXPECT_EQ(sdk.actionInfos.size(), 1u);
    EXPECT_EQ(sdk.conditionInfos.size(), 0u);
    EXPECT_EQ(sdk.expressionInfos.size(), 2u);
    // Actions are read first, then conditions, then expressions, and the boxes follow that order.
    // The wording for actions differs slightly from the other two.
    const std::vector<ObservedBox> expected = {
        {"Error reading action JSON - KestroveGameAPI",
         "Invalid JSON reference for action ID 1, expected object."},
        {"Error reading condition JSON - KestroveGameAPI",
         "Invalid JSON reference for condition ID 0, expected a JSON object."},
        {"Error reading expression JSON - KestroveGameAPI",
         "Invalid JSON reference for expression ID 2, expected a JSON object."}};
    EXPECT_EQ(observed.Boxes(), expected);
    // The runtime still learns of every entry, built or not.
    EXPECT_EQ(sdk.actionRoutines.size(), 3u);
    EXPECT_EQ(sdk.actionLinks.size(), 2u);
}

TEST_F(Descriptors, UnreadableParameterTypesAreReportedAndCodedZero) {
    const Edif::SDK& sdk =
        Build(R"({"L":{"Actions":[{"Parameters":[[5,"n"],"String",["Banana"],["Integer"]]}],)"
              R"("Expressions":[{"Returns":"Bool","Parameters":[["Object","o"]]},{}]}})");
    ASSERT_EQ(sdk.actionInfos.size(), 1u);
    // The count stays 4 and each unreadable type holds its place as 0, so Integer keeps its code
    // 22 in the fourth position.
    EXPECT_EQ(WordsOf(*sdk.actionInfos[0]), (Words{0, 0, 0, 4, 0, 0, 0, 22, 0, 0, 0, 0}));
    ASSERT_EQ(sdk.expressionInfos.size(), 2u);
    // "Bool" is no return type and "Object" no expression parameter type, although it is a valid
    // action parameter type. Both are coded 0.
    EXPECT_EQ(WordsOf(*sdk.expressionInfos[0]), (Words{0, 0, 0, 1, 0, 0}));
    const std::string params = "DarkEdif Params error - KestroveGameAPI";
    const std::string returns = "DarkEdif ExpReturnType error - KestroveGameAPI";
    // The number 5 and the bare "String", which is not wrapped in an array, both read as an empty
    // type name. For an expression the return type is reported before its parameters.
    const std::vector<ObservedBox> expected = {
        {params, "Error reading parameter type \"\", couldn't match it to a Params value."},
        {params, "Error reading parameter type \"\", couldn't match it to a Params value."},
        {params, "Error reading parameter type \"Banana\", couldn't match it to a Params value."},
        {returns,
         "Error reading expression return type \"Bool\", couldn't match it to a ExpReturnType "
         "value."},
        {"DarkEdif ExpParams error - KestroveGameAPI",
         "Error reading expression parameter type \"Object\", couldn't match it to a ExpParams "
         "value."},
        {returns,
         "Error reading expression return type \"\", couldn't match it to a ExpReturnType value."}};
    EXPECT_EQ(observed.Boxes(), expected);
}

struct CodeCase {
    const char* name;
    std::uint16_t code;
    bool isFloat;
};

TEST_F(Descriptors, ParamsCodesMatchWholeNamesIgnoringCase) {
    // The Custom names match by prefix, and a number read after it is added to 1000: "CUSTOM 12"
    // gives 1012 and "Custom-3" gives 997. Reading stops at the first character that does not
    // belong to the number, so "Custom+4x9" gives 1004, and "Customer", with no number, gives
    // 1000.
    const CodeCase cases[] = {
        {"Text", 45, false},
        {"string", 45, false},
        {"FILENAME", 40, false},
        {"File", 40, false},
        {"float", 22, true},
        {"Integer", 22, false},
        {"unsigned integer", 22, false},
        {"Object", 1, false},
        {"Time", 2, false},
        {"Position", 8, false},
        {"Create", 9, false},
        {"SysCreate", 20, false},
        {"Animation", 10, false},
        {"Nop", 11, false},
        {"Player", 12, false},
        {"Every", 13, false},
        {"Key", 14, false},
        {"Speed", 15, false},
        {"JoyDirection", 17, false},
        {"Shoot", 18, false},
        {"Zone", 19, false},
        {"Comparison", 23, false},
        {"StringComparison", 46, false},
        {"Colour", 24, false},
        {"Color", 24, false},
        {"Frame", 26, false},
        {"SampleLoop", 27, false},
        {"MusicLoop", 28, false},
        {"NewDirection", 29, false},
        {"TextNumber", 30, false},
        {"Click", 31, false},
        {"Program", 33, false},
        {"custom7", 1007, false},
        {"Custom", 1000, false},
        {"CUSTOM 12", 1012, false},
        {"Custom-3", 997, false},
        {"Custom+4x9", 1004, false},
        {"Customer", 1000, false},
    };
    for (const CodeCase& c : cases) {
        // Starts as the opposite of the expected value, so the function has to write it in both
        // cases.
        bool isFloat = !c.isFloat;
        EXPECT_EQ(Edif::ParamsCode(c.name, &isFloat), c.code) << c.name;
        EXPECT_EQ(isFloat, c.isFloat) << c.name;
    }
    EXPECT_TRUE(observed.Boxes().empty());

    // Starts true, so the first failed lookup has to clear it.
    bool isFloat = true;
    // One letter too many, a mere beginning of a name, nothing at all, and one letter short of the
    // Custom prefix.
    for (const char* unmatched : {"Texts", "Int", "", "Custo"}) {
        EXPECT_EQ(Edif::ParamsCode(unmatched, &isFloat), 0) << unmatched;
        EXPECT_FALSE(isFloat);
    }
    EXPECT_EQ(observed.Boxes().size(), 4u);
}

TEST_F(Descriptors, ExpressionCodes) {
    // Expression parameters have their own codes: text is 3 here but 45 for actions and
    // conditions.
    const CodeCase parameters[] = {{"Text", 3, false},
                                   {"STRING", 3, false},
                                   {"Float", 1, true},
                                   {"Integer", 1, false},
                                   {"Unsigned Integer", 1, false}};
    for (const CodeCase& c : parameters) {
        bool isFloat = !c.isFloat;
        EXPECT_EQ(Edif::ExpParamsCode(c.name, &isFloat), c.code) << c.name;
        EXPECT_EQ(isFloat, c.isFloat) << c.name;
    }
    // A third numbering: Integer 0, text 1 and Float 2. The last column is not read for return
    // types.
    const CodeCase returns[] = {{"Integer", 0, false}, {"Float", 2, false},
                                {"Text", 1, false},    {"String", 1, false},
                                {"Short", 0, false},   {"Unsigned Integer", 0, false}};
    for (const CodeCase& c : returns) {
        EXPECT_EQ(Edif::ExpReturnTypeCode(c.name), c.code) << c.name;
    }
    EXPECT_TRUE(observed.Boxes().empty());
    bool isFloat = false;
    // The Custom prefix is known only to ParamsCode. The failure value 0 is also the return code
    // of Integer, so the box is what tells a failed return type from a valid one.
    EXPECT_EQ(Edif::ExpParamsCode("Custom7", &isFloat), 0);
    EXPECT_EQ(Edif::ExpReturnTypeCode("Custom7"), 0);
    EXPECT_EQ(observed.Boxes().size(), 2u);
}

TEST_F(Descriptors, TheLastLanguageIsTheCurrentOne) {
    const Edif::SDK& sdk = Build(
        R"({"Identifier":"KSTV","First":{"Actions":[{}]},"Second":{"Actions":[{},{}],"Conditions":[{}]}})");
    EXPECT_EQ(sdk.actionInfos.size(), 2u);
    EXPECT_EQ(sdk.conditionInfos.size(), 1u);
    // Compares addresses, so the current language must be the node inside the document and not a
    // copy of it.
    EXPECT_EQ(&sdk.CurrentLanguage(), &sdk.Root()["Second"]);
    EXPECT_TRUE(observed.Boxes().empty());
}

class NoLanguage : public Descriptors, public testing::WithParamInterface<const char*> {};

TEST_P(NoLanguage, IsReportedAndLeavesTheListsEmpty) {
    const Edif::SDK& sdk = Build(GetParam());
    const std::vector<ObservedBox> expected = {
        {"Internal JSON error - KestroveGameAPI",
         "The JSON parser could not find a JSON object to use for current language."}};
    // One box for the whole document, and none for the individual lists.
    EXPECT_EQ(observed.Boxes(), expected);
    EXPECT_TRUE(sdk.actionInfos.empty());
    EXPECT_TRUE(sdk.conditionInfos.empty());
    EXPECT_TRUE(sdk.expressionInfos.empty());
    EXPECT_TRUE(sdk.actionLinks.empty());
    // The routine lists the runtime is given still end with their null.
    EXPECT_EQ(sdk.actionRoutines, std::vector<fusion::ActionRoutine>{nullptr});
    EXPECT_EQ(sdk.conditionRoutines, std::vector<fusion::ConditionRoutine>{nullptr});
    EXPECT_EQ(sdk.expressionRoutines, std::vector<fusion::ExpressionRoutine>{nullptr});
    // The call still returns a value that can be asked for its kind, so callers need not check for
    // a missing language first.
    EXPECT_TRUE(sdk.CurrentLanguage().is(Edif::json::Kind::None));
}

// An array, an object with no members, an object whose last member is text, and a bare string. The
// third does hold a usable language, but only the last member counts.
INSTANTIATE_TEST_SUITE_P(Roots, NoLanguage,
                         testing::Values("[{\"Actions\":[{}]}]", "{}   ",
                                         R"({"L":{"Actions":[{}]},"Last":"text"})", "\"text\""));

TEST_F(Descriptors, RoutineListsAndLinkTables) {
    const Edif::SDK& sdk = Build(
        R"({"L":{"Actions":[{},{}],"Conditions":[{"Triggered":true}],"Expressions":[{"Returns":"Integer"},{"Returns":"Integer"},{"Returns":"Integer"}]}})");
    // Entries of one kind share a single routine, listed once for each entry, and a null ends the
    // list.
    EXPECT_EQ(sdk.actionRoutines,
              (std::vector<fusion::ActionRoutine>{&Edif::Action, &Edif::Action, nullptr}));
    EXPECT_EQ(sdk.conditionRoutines,
              (std::vector<fusion::ConditionRoutine>{&Edif::Condition, nullptr}));
    EXPECT_EQ(sdk.expressionRoutines,
              (std::vector<fusion::ExpressionRoutine>{&Edif::Expression, &Edif::Expression,
                                                      &Edif::Expression, nullptr}));
    EXPECT_EQ(sdk.actionLinks.size(), 2u);
    EXPECT_EQ(sdk.conditionLinks.size(), 1u);
    EXPECT_EQ(sdk.expressionLinks.size(), 3u);
    // Each entry has a slot from the start, which stays empty until a member is linked to it.
    for (const auto& link : sdk.actionLinks) {
        EXPECT_FALSE(link);
    }
    for (std::size_t i = 0; i < sdk.expressionInfos.size(); ++i) {
        EXPECT_EQ(sdk.expressionInfos[i]->number, i);
    }
}

// Its address is what the linking test compares; the returned value plays no part.
std::intptr_t FakeThunk(void*, const std::intptr_t*) {
    return 7;
}

TEST_F(Descriptors, LinkingStoresInsideTheTableAndIgnoresTheRest) {
    Edif::LinkedMember member;
    member.call = &FakeThunk;
    member.paramCount = 1;
    // Build has not run yet, so the global pointer is still null.
    Edif::LinkAction(0, member);  // no SDK object yet: nothing to store into, no crash

    Build(R"({"L":{"Actions":[{},{}],"Conditions":[{}],"Expressions":[{"Returns":"Integer"}]}})");
    Edif::LinkAction(1, member);
    // With two actions the valid numbers are 0 and 1. This is the first one past the end, and -1
    // below checks the other side.
    Edif::LinkAction(2, member);
    Edif::LinkAction(-1, member);
    Edif::LinkCondition(0, member);
    Edif::LinkCondition(1, member);
    Edif::LinkExpression(0, member);
    Edif::LinkExpression(1000, member);
    EXPECT_FALSE(built->actionLinks[0]);
    EXPECT_EQ(built->actionLinks[1].call, &FakeThunk);
    // The sizes are checked as well, since a number out of range must not make a table grow.
    EXPECT_EQ(built->actionLinks.size(), 2u);
    EXPECT_EQ(built->conditionLinks[0].call, &FakeThunk);
    EXPECT_EQ(built->conditionLinks.size(), 1u);
    EXPECT_EQ(built->expressionLinks[0].paramCount, 1);
    EXPECT_EQ(built->expressionLinks.size(), 1u);
}

TEST_F(Descriptors, DestroyingWritesItsTraceLineAndForgetsTheModulesObject) {
    Build(R"({"L":{}})");
    // Drops what construction wrote, so the comparison sees just the destructor's line.
    observed.Clear();
    built.reset();
    EXPECT_EQ(Edif::sdk, nullptr);
    const std::vector<std::string> expected = {"Edif::SDK::~SDK() call.\n"};
    EXPECT_EQ(observed.TraceLines(), expected);
}

TEST_F(Descriptors, ASecondObjectDoesNotReplaceTheModulesOne) {
    Build(R"({"L":{}})");
    // Made while the first object is still registered. It is destroyed at the end of this body,
    // before TearDown releases the first.
    Edif::SDK second(nullptr, document_test::ParseBody(R"({"L":{"Actions":[{}]}})"));
    EXPECT_EQ(Edif::sdk, built.get());
    // Not being registered does not keep it from building its own lists.
    EXPECT_EQ(second.actionInfos.size(), 1u);
}

TEST_F(Descriptors, TheShippedDocument) {
    const std::string bytes = document_test::ShippedDocument();
    char error[Edif::json::kErrorBufferSize] = {};
    // The shipped file is parsed directly and not through ParseBody. A null result means failure,
    // with the reason in the buffer.
    auto root = Edif::json::ParseDocument(bytes.data(), bytes.size(), error);
    ASSERT_NE(root, nullptr) << error;
    built = std::make_unique<Edif::SDK>(nullptr, std::move(root));
    EXPECT_TRUE(observed.Boxes().empty());
    // One descriptor an entry, and one routine an entry and a null behind them.
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    // Keeps a count of zero from matching an empty list and passing.
    ASSERT_GT(counts.actions, 0);
    ASSERT_EQ(built->actionInfos.size(), static_cast<std::size_t>(counts.actions));
    ASSERT_EQ(built->conditionInfos.size(), static_cast<std::size_t>(counts.conditions));
    ASSERT_EQ(built->expressionInfos.size(), static_cast<std::size_t>(counts.expressions));
    EXPECT_EQ(built->actionRoutines.size(), static_cast<std::size_t>(counts.actions) + 1);
    EXPECT_EQ(built->conditionRoutines.size(), static_cast<std::size_t>(counts.conditions) + 1);
    EXPECT_EQ(built->expressionRoutines.size(), static_cast<std::size_t>(counts.expressions) + 1);

    // Action 10 takes four parameters, coded 45, 22, 22 and 45, so it has 4 + 2 * 4 = 12 words.
    EXPECT_EQ(WordsOf(*built->actionInfos[10]), (Words{0, 10, 0, 4, 45, 22, 22, 45, 0, 0, 0, 0}));
    EXPECT_EQ(WordsOf(*built->actionInfos[40]), (Words{0, 40, 0, 4, 22, 22, 22, 22, 0, 0, 0, 0}));
    for (const auto& condition : built->conditionInfos) {
        // The zero flag word shows that every shipped condition is triggered, and the zero count
        // that none has parameters.
        EXPECT_EQ(WordsOf(*condition), (Words{0, condition->number, 0, 0}));
    }
    // Expression 12 returns text and takes two numbers; expression 7 below returns an integer and
    // takes nothing.
    EXPECT_EQ(WordsOf(*built->expressionInfos[12]), (Words{0, 12, 1, 2, 1, 1, 0, 0}));
    EXPECT_EQ(WordsOf(*built->expressionInfos[7]), (Words{0, 7, 0, 0}));
    for (const auto& descriptor : built->actionInfos) {
        // No shipped action has a Float parameter, so a shipped 22 stands for an integer.
        EXPECT_EQ(descriptor->floatBits, 0);
    }
}

}  // namespace
