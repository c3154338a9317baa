// The fallbacks for numbers without a linked member.
#include <gtest/gtest.h>

#include <string>

#include "services/registration.h"
#include "tests/extension/hosted_extension.h"

namespace {

using core_test::HostedExtension;
using core_test::ObservedBoxes;
using core_test::Utf8;

// The list is compared whole, so exactly two boxes may appear, the action's before the
// condition's, each naming the ID that was passed in.
TEST(Unlinked, ActionAndConditionShowTheirBoxAndGiveNothing) {
    HostedExtension hosted;
    ObservedBoxes boxes;
    hosted.ext->UnlinkedAction(12);
    EXPECT_EQ(hosted.ext->UnlinkedCondition(3), 0);
    EXPECT_EQ(boxes.Boxes(),
              (std::vector<std::string>{
                  "Extension::UnlinkedAction() called - KestroveGameAPI|Running a fallback for "
                  "action ID 12. Make sure you ran LinkAction().",
                  "Extension::UnlinkedCondition() called - KestroveGameAPI|Running a fallback "
                  "for condition ID 3. Make sure you ran LinkCondition()."}));
}

// The document declares a text expression at 0 and an integer one at 1. Only ID 0 may give a
// non-zero result: the address of an empty text, which a caller can read as a string. IDs 1, 2 and
// -1 give 0, yet each of the four calls still shows its box.
TEST(Unlinked, ExpressionGivesATextOnlyForATextExpression) {
    core_test::TestDocument document({"String", "Integer"});
    HostedExtension hosted;
    ObservedBoxes boxes;
    const std::intptr_t text = hosted.ext->UnlinkedExpression(0);
    ASSERT_NE(text, 0);
    EXPECT_EQ(Utf8(reinterpret_cast<const WideChar*>(text)), "");
    EXPECT_EQ(hosted.ext->UnlinkedExpression(1), 0);
    EXPECT_EQ(hosted.ext->UnlinkedExpression(2), 0);  // beyond the expressions
    EXPECT_EQ(hosted.ext->UnlinkedExpression(-1), 0);
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_EQ(boxes.Boxes()[0],
              "Extension::UnlinkedExpression() called - KestroveGameAPI|Running a fallback for "
              "expression ID 0. Make sure you ran LinkExpression().");
}

// Goes through the table of functions instead of calling the extension directly: create ties the
// object to the record, bridge must lead back to that same record, and destroy comes last because
// the calls before it need the object.
TEST(HostedObject, CreateHandleAndDestroyThroughTheFrameworksView) {
    host::StandInRuntime runtime;
    fusion::ObjectRecord* record = runtime.NewObjectRecord();
    const Edif::HostedObject& hosted = ExtensionObject();
    void* object = hosted.create(record, nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(hosted.bridge(object).objectRecord, record);
    EXPECT_EQ(hosted.handleFrame(object), 0);
    hosted.destroy(object);
}

}  // namespace
