// Links checked against the document before they are stored, with the probe's
// members against a small document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/observation.h"
#include "probe_object.h"
#include "sdk/document/json_document.h"
#include "sdk/link_check.h"
#include "sdk/sdk.h"
#include "tools/host/observation.h"
#include "tools/host/stand_in_runtime.h"

namespace dispatch_test {
namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;
using Edif::Bind;
using Edif::Link;
using host::ObservationLog;

// Hands RegisterLinks tables of number and member pairs and checks what comes of them: the count
// it returns, the boxes kept by ObservationLog, and which link slots of the framework are filled.
// Entry writes one document entry, and `extra` follows the parameter list directly, so it has to
// bring its own leading comma. SetUp parses the joined entries into the framework object, which
// each test's call then works on. RegisterLinks is not given that object, so the outcome depends
// on one being alive at the time of the call, as the last test shows by destroying it first.
std::string Entry(const std::string& types, const std::string& extra = "") {
    return "{\"Parameters\":[" + types + "]" + extra + "}";
}

// Numbers below are positions in these lists.
const std::string kProbeDocument =
    "//1\n{\"Probe\":{\"Actions\":[" + Entry(R"(["Float","f"],["Integer","i"],["String","s"])") +
    "," +                                                                                // 0
    Entry(R"(["Integer","a"],["Integer","b"],["Integer","c"],["Integer","d"])") + "," +  // 1
    Entry(R"(["Integer","a"],["Integer","b"],["Integer","c"],["String","d"])") + "," +   // 2
    Entry(R"(["Integer","a"],["Integer","b"],["Integer","c"])") + "," +                  // 3
    Entry(R"(["Bogus","a"],["Object","b"],["Comparison","c"],["Integer","d"])") +        // 4
    "],\"Conditions\":[" + Entry("") + "," +                                             // 0
    Entry(R"(["Comparison","a"],["Integer","b"],["Integer","c"])") + "," +               // 1
    Entry(R"(["Integer","a"],["Integer","b"],["Integer","c"],["Integer","d"])") +        // 2
    "],\"Expressions\":[" + Entry(R"(["Integer","a"],["Integer","b"])", R"(,"Returns":"Integer")") +
    "," + Entry(R"(["String","a"],["Integer","b"])", R"(,"Returns":"String")") + "," +  // 1
    Entry(R"(["Float","a"],["Integer","b"])", R"(,"Returns":"Integer")") + "," +        // 2
    Entry(R"(["Integer","a"],["Integer","b"])", R"(,"Returns":"Float")") +              // 3
    "]}}";

class LinkCheck : public testing::Test {
protected:
    void SetUp() override {
        // Comes before the framework object is built, because building it already raises a box
        // that the log has to take.
        ObservationLog::InstallInProcess();
        char error[Edif::json::kErrorBufferSize] = {};
        auto root = Edif::json::ParseDocument(kProbeDocument.c_str(), kProbeDocument.size(), error);
        // A fatal failure here leaves `framework` empty; gtest then skips the test body but still
        // runs TearDown, where resetting an empty pointer does nothing.
        ASSERT_NE(root, nullptr) << error;
        framework = std::make_unique<Edif::SDK>(runtime.moduleInterface(), std::move(root));
        ObservationLog::Clear();  // the box about "Bogus"
    }
    void TearDown() override {
        // The framework object goes while the observer is still set; the observer is removed last.
        framework.reset();
        platform::SetObserver(nullptr);
    }

    host::StandInRuntime runtime;
    // Declared after `runtime`, whose interface it is built on, so it is also destroyed before it.
    std::unique_ptr<Edif::SDK> framework;
};

TEST_F(LinkCheck, MembersThatAgreeAreLinked) {
    // RawFour fits both the four integers of entry 1 and the Object, Comparison and Integer that
    // follow the unnamed type in entry 4.
    const Link actions[] = {{0, Bind<&Probe::FloatIntText>()},
                            {1, Bind<&Probe::RawFour>()},
                            // The type the document does not name is not compared.
                            {4, Bind<&Probe::RawFour>()}};
    // Entry 0 has an empty parameter list. Entry 1 starts with a Comparison, and ConditionRaw
    // returns an integer, which a condition may do as well as return a truth value.
    const Link conditions[] = {{0, Bind<&Probe::ConditionTruth>()},
                               {1, Bind<&Probe::ConditionRaw>()}};
    const Link expressions[] = {{0, Bind<&Probe::ExpressionInts>()},
                                {1, Bind<&Probe::ExpressionText>()}};
    EXPECT_EQ(Edif::RegisterLinks({actions, conditions, expressions}), 0);
    EXPECT_EQ(ObservationLog::Boxes(), Boxes{});
    for (int number : {0, 1, 4}) {
        EXPECT_TRUE(framework->actionLinks[number]) << "action " << number;
    }
    EXPECT_TRUE(framework->conditionLinks[0]);
    EXPECT_TRUE(framework->conditionLinks[1]);
    EXPECT_TRUE(framework->expressionLinks[0]);
    EXPECT_TRUE(framework->expressionLinks[1]);
}

TEST_F(LinkCheck, EachDisagreementIsRefusedWithABoxNamingTheNumber) {
    // The last two rows both name action 1, and the first of them is good. So 4 of these 5 rows
    // are refused, and with 1 condition and 2 expressions the count is 7. Number 5 is one past the
    // last action entry, 4.
    const Link actions[] = {{2, Bind<&Probe::RawFour>()},
                            {3, Bind<&Probe::RawFour>()},
                            {5, Bind<&Probe::RawFour>()},
                            {1, Bind<&Probe::RawFour>()},
                            {1, Bind<&Probe::RawFour>()}};
    // Condition 2 has the four integers RawFour takes, so only the return type is left to
    // disagree.
    const Link conditions[] = {{2, Bind<&Probe::RawFour>()}};
    // One member fails in two ways: entry 2 matches its parameters but wants an integer back,
    // entry 3 wants the float it returns but starts with an Integer where the member takes a
    // float.
    const Link expressions[] = {{2, Bind<&Probe::ExpressionFloat>()},
                                {3, Bind<&Probe::ExpressionFloat>()}};
    EXPECT_EQ(Edif::RegisterLinks({actions, conditions, expressions}), 7);
    const std::string caption = "Link check error - KestroveGameAPI";
    const std::string refused = ". The member is not linked.";
    // Compared in order: rows are reported as they stand in each table, actions first, then
    // conditions, then expressions.
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{caption,
                      "Action ID 2: parameter index 3 is a text in the document, an integer in "
                      "its member" +
                          refused},
                     {caption,
                      "Action ID 3: its member takes 4 parameters, the document gives it 3 "
                      "parameters" +
                          refused},
                     {caption, "Action ID 5: the document has no such entry" + refused},
                     {caption, "Action ID 1: a member is linked to it already" + refused},
                     {caption,
                      "Condition ID 2: its member returns nothing, the document wants a truth "
                      "value or an integer" +
                          refused},
                     {caption,
                      "Expression ID 2: its member returns a float, the document wants an "
                      "integer" +
                          refused},
                     {caption,
                      "Expression ID 3: parameter index 0 is an integer in the document, a "
                      "float in its member" +
                          refused}}));
    // A refused row leaves its slot empty. Action 5 has no entry, so its box is the only thing to
    // check.
    EXPECT_FALSE(framework->actionLinks[2]);
    EXPECT_FALSE(framework->actionLinks[3]);
    EXPECT_TRUE(framework->actionLinks[1]);  // the first of the two
    EXPECT_FALSE(framework->conditionLinks[2]);
    EXPECT_FALSE(framework->expressionLinks[2]);
    EXPECT_FALSE(framework->expressionLinks[3]);
}

TEST_F(LinkCheck, AnActionMemberMustReturnNothing) {
    // Entry 3 has three integers and the box speaks only of the return value, so the parameters
    // are not what is refused.
    const Link actions[] = {{3, Bind<&Probe::ConditionRaw>()}};
    EXPECT_EQ(Edif::RegisterLinks({actions, {}, {}}), 1);
    EXPECT_EQ(ObservationLog::Boxes(),
              (Boxes{{"Link check error - KestroveGameAPI",
                      "Action ID 3: its member returns an integer, the document wants nothing. "
                      "The member is not linked."}}));
}

TEST_F(LinkCheck, WithoutTheFrameworkObjectNothingIsLinked) {
    framework.reset();
    const Link actions[] = {{0, Bind<&Probe::FloatIntText>()}};
    // The result counts refusals, not links made: one row goes in, none is linked, and the answer
    // is still 0 without a box. A zero alone does not prove that links exist.
    EXPECT_EQ(Edif::RegisterLinks({actions, {}, {}}), 0);
    EXPECT_EQ(ObservationLog::Boxes(), Boxes{});
}

}  // namespace
}  // namespace dispatch_test
