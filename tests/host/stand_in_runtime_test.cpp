// The stand-in runtime's routines, called the way the module calls them:
// through the routine pointers in the runtime header.
#include "tools/host/stand_in_runtime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

using host::ObjectParam;
using host::ParamValue;
using host::RecordParam;
using host::StandInRuntime;

// Goes through the header's pointer, so each call counts as a routine call and also moves
// object->currentParam on to the next record. Two reads in a row therefore give two different
// parameters.
std::intptr_t Read(fusion::ObjectRecord* object, std::int32_t kind) {
    return object->runHeader->getParam(object, kind, 0);
}

// The routines return floats as their bit pattern in an integer, so 3.0f is expected as 0x40400000
// and not as 3. Passing through an unsigned 32-bit value keeps the upper half zero where intptr_t
// is 64 bits wide, even for a negative float.
std::intptr_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The two layouts keep the event number in different fields, so a test that runs for both has to
// choose the field by the runtime it built.
int EventNumberOf(const StandInRuntime& runtime, const fusion::EventProgram* program) {
    return runtime.runtime25() ? program->eventNumber25 : program->eventNumber;
}

TEST(StandInRuntime, ParameterRoutineConvertsEachValueToTheKindAsked) {
    struct Case {
        ParamValue value;
        std::int32_t kind;
        std::intptr_t expected;
    };
    // The kind asked for decides the result, not the kind stored: the integer 3 asked as a float
    // comes back as the bits of 3.0f, and 2.75f asked as an integer loses its fraction and gives
    // 2. A RecordParam gives its second number, here 12, and a null value reads as 0.
    const Case cases[] = {
        {std::int32_t{-7}, fusion::kParamInteger, -7},
        {std::int32_t{-7}, fusion::kParamRaw, -7},
        {std::int32_t{3}, fusion::kParamFloat, Bits(3.0f)},
        {2.75f, fusion::kParamFloat, Bits(2.75f)},
        {2.75f, fusion::kParamInteger, 2},
        {RecordParam{29, 12}, fusion::kParamInteger, 12},
        {nullptr, fusion::kParamRaw, 0},
    };
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    // One object serves all the cases: preparing again must replace the earlier parameters and put
    // the current one back at the start, or the single read of each round would see an old value.
    for (const Case& c : cases) {
        runtime.PrepareParams(object, {c.value});
        EXPECT_EQ(Read(object, c.kind), c.expected) << "kind " << c.kind;
    }
}

// For values that do not fit in an integer the raw read gives an address, which has to stay valid
// after the read that returned it.
TEST(StandInRuntime, RawTextAndObjectParametersArePointers) {
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    runtime.PrepareParams(object, {WideString(WIDE("héllo")), ObjectParam{-3, 9}});
    const auto* text = reinterpret_cast<const WideChar*>(Read(object, fusion::kParamRaw));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(WideString(text), WIDE("héllo"));
    // The read of the text has already moved on, so this one gets the second record. An object
    // parameter is returned as the whole record, and both of its numbers are then found in the
    // record's object field.
    const auto* record =
        reinterpret_cast<const fusion::ParamRecord*>(Read(object, fusion::kParamRaw));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->code, 1);
    EXPECT_EQ(record->object.oiList, -3);
    EXPECT_EQ(record->object.oi, 9);
}

TEST(StandInRuntime, ParameterRoutineWalksTheRecordsFromTheCurrentParameter) {
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    runtime.PrepareParams(object, {std::int32_t{1}, WideString(WIDE("x")), std::int32_t{3}});
    // Kept for two uses: its size tells where the second record must begin, and writing it back
    // later rewinds the reading.
    fusion::ParamRecord* first = object->currentParam;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Read(object, fusion::kParamInteger), 1);
    // Each read moves the pointer on by the record's own size.
    auto* second = reinterpret_cast<fusion::ParamRecord*>(reinterpret_cast<std::uint8_t*>(first) +
                                                          first->size);
    EXPECT_EQ(object->currentParam, second);
    // The value is not needed; the read steps over the text so that the next one reaches the 3.
    Read(object, fusion::kParamRaw);
    EXPECT_EQ(Read(object, fusion::kParamInteger), 3);
    // A reader that puts the pointer back reads the same values again.
    object->currentParam = first;
    EXPECT_EQ(Read(object, fusion::kParamInteger), 1);
    // The four are the reads of 1, the text, 3 and 1 again. Putting the pointer back neither
    // counts as a call nor resets the count.
    EXPECT_EQ(runtime.paramRoutineCalls(), 4);
    // Past the last record nothing is left to read.
    object->currentParam = reinterpret_cast<fusion::ParamRecord*>(
        reinterpret_cast<std::uint8_t*>(second) + second->size + 8);
    EXPECT_EQ(Read(object, fusion::kParamInteger), 0);
}

// PreparedRaw looks a parameter up by its index, without calling the routine or moving the current
// parameter, so a test can learn what a module ought to receive before the module reads it.
TEST(StandInRuntime, PreparedRawMatchesWhatTheRoutineReadsRaw) {
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    runtime.PrepareParams(object, {std::int32_t{42}, WideString(WIDE("t"))});
    EXPECT_EQ(runtime.PreparedRaw(object, 0), 42);
    const std::intptr_t text = runtime.PreparedRaw(object, 1);
    // Steps over the 42. The next read must then return the very address PreparedRaw gave, not
    // just a copy with equal text.
    Read(object, fusion::kParamRaw);
    EXPECT_EQ(Read(object, fusion::kParamRaw), text);
    // Only indexes 0 and 1 were prepared; an index past them gives 0.
    EXPECT_EQ(runtime.PreparedRaw(object, 2), 0);
    // Three PreparedRaw calls were made as well, yet only the two reads through the routine are
    // counted.
    EXPECT_EQ(runtime.paramRoutineCalls(), 2);
}

TEST(StandInRuntime, ExpressionParametersComeFirstThenNextInOrder) {
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    fusion::RunHeader* header = object->runHeader;
    // Expression parameters are prepared on the runtime without naming an object, and are read by
    // their own pair of routines, apart from the records behind currentParam.
    runtime.PrepareExpressionParams({std::int32_t{5}, WideString(WIDE("k")), nullptr, 1.5f});
    EXPECT_EQ(header->firstExpParam(object, fusion::kExpInteger, 0), 5);
    const auto* text =
        reinterpret_cast<const WideChar*>(header->nextExpParam(object, fusion::kExpString, 1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(WideString(text), WIDE("k"));
    // A null parameter still takes its place in the order: it reads as 0 even when a string is
    // asked for, and the next call goes on to 1.5f.
    EXPECT_EQ(header->nextExpParam(object, fusion::kExpString, 2), 0);
    EXPECT_EQ(header->nextExpParam(object, fusion::kExpFloat, 3), Bits(1.5f));
    // Four values were prepared, so this fifth read finds none and gives 0.
    EXPECT_EQ(header->nextExpParam(object, fusion::kExpInteger, 4), 0);
    // The first-parameter routine starts over.
    EXPECT_EQ(header->firstExpParam(object, fusion::kExpInteger, 0), 5);
    // Two calls of the first-parameter routine and four of the next-parameter one; the read past
    // the end counts too.
    EXPECT_EQ(runtime.expressionParamCalls(), 6);
}

TEST(StandInRuntime, StringsLiveUntilTheRuntimeReleasesThem) {
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    // The size is in bytes, not characters: six are asked for, and the six bytes compared below
    // must all be zero.
    const auto buffer = object->runHeader->allocString(object, 0, 6);
    ASSERT_NE(buffer, 0);
    const void* pointer = reinterpret_cast<const void*>(buffer);
    EXPECT_EQ(runtime.StringAllocationSize(pointer), 6u);
    EXPECT_EQ(std::memcmp(pointer, "\0\0\0\0\0\0", 6), 0);
    runtime.ReleaseExpressionStrings();
    // After the release the address serves only as a key to look up, and must not be read through.
    // A size of 0 means that the runtime no longer knows it.
    EXPECT_EQ(runtime.StringAllocationSize(pointer), 0u);
}

TEST(StandInRuntime, ReportsItsVersionAndAMainWindow) {
    for (bool runtime25 : {true, false}) {
        StandInRuntime runtime(runtime25);
        const std::uint32_t version = runtime.moduleInterface()->version();
        // Comparing with the flag checks both directions: the upper 16 bits must equal kVersion25
        // for the one runtime and must differ from it for the other.
        EXPECT_EQ((version >> 16) == fusion::kVersion25, runtime25);
        EXPECT_NE(runtime.moduleInterface()->mainWindow, nullptr);
        EXPECT_EQ(runtime.moduleInterface()->mainWindow, runtime.mainWindow());
    }
}

TEST(StandInRuntime, NewObjectRecordIsZeroedAndKnowsItsHeader) {
    StandInRuntime runtime;
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    EXPECT_EQ(object->runHeader, runtime.runHeader());
    EXPECT_EQ(object->extension, nullptr);
    EXPECT_EQ(object->optionFlags, 0u);
    EXPECT_EQ(object->resultFlags, 0u);
    // There is no event program until an event runs or a test sets a number, so code that reads
    // the event number has to allow for null here.
    EXPECT_EQ(runtime.runHeader()->eventProgram, nullptr);
}

// The parameter goes to the runtime's constructor and selects the layout, so every test of this
// suite has to hold for both.
class EventGeneration : public testing::TestWithParam<bool> {};

TEST_P(EventGeneration, EvaluatesTheEventsOfThatConditionInOrderAndRestores) {
    StandInRuntime runtime(GetParam());
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    fusion::RunHeader* header = object->runHeader;
    // A number that no condition here uses: generating sets calledNumber to the condition for the
    // evaluator, and finding 77 again at the end shows that it was put back.
    object->calledNumber = 77;
    std::vector<std::string> seen;
    runtime.SetConditionEvaluator([&](fusion::ObjectRecord* asked, int condition) {
        EXPECT_EQ(asked, object);
        EXPECT_EQ(asked->calledNumber, condition);
        const int event = EventNumberOf(runtime, header->eventProgram);
        seen.push_back("ask " + std::to_string(condition) + "@" + std::to_string(event));
        // 0x100 has a low byte of zero, so a runtime that narrowed the result to one byte would
        // wrongly take it for false.
        return event == 3 ? 0 : 0x100;  // any non-zero result is true
    });
    // Events are numbered from 1 in the order they are added, whatever their condition. Generating
    // condition 4 thus asks events 1, 3 and 4 and passes over event 2, which waits for condition
    // 5; event 3 is asked but answered false, so its actions must not run.
    runtime.AddEvent(4, [&] { seen.push_back("step 1"); });
    runtime.AddEvent(5, [&] { seen.push_back("never"); });
    runtime.AddEvent(4, [&] { seen.push_back("never"); });
    runtime.AddEvent(4, [&] {
        seen.push_back("step " + std::to_string(EventNumberOf(runtime, header->eventProgram)));
    });

    header->generateEvent(object, 4, 0);

    EXPECT_EQ(seen,
              (std::vector<std::string>{"ask 4@1", "step 1", "ask 4@3", "ask 4@4", "step 4"}));
    // One call to generateEvent is one entry, however many events it had evaluated.
    EXPECT_EQ(runtime.generated(), std::vector<int>{4});
    EXPECT_EQ(runtime.evaluated(),
              (std::vector<std::pair<int, bool>>{{4, true}, {4, false}, {4, true}}));
    EXPECT_EQ(object->calledNumber, 77);
    EXPECT_EQ(header->eventProgram, nullptr);
}

TEST_P(EventGeneration, NestedGenerationRestoresTheOuterEvent) {
    StandInRuntime runtime(GetParam());
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    fusion::RunHeader* header = object->runHeader;
    fusion::EventProgram* outerProgram = nullptr;
    std::vector<int> innerEvents;
    // No evaluator is set in this test, and the events run all the same.
    runtime.AddEvent(1, [&] {
        outerProgram = header->eventProgram;
        header->generateEvent(object, 2, 0);
        // The outer event's actions go on after the inner generation, so they must find their own
        // program and condition number again, not null or those of condition 2.
        EXPECT_EQ(header->eventProgram, outerProgram);
        EXPECT_EQ(object->calledNumber, 1);
    });
    runtime.AddEvent(2,
                     [&] { innerEvents.push_back(EventNumberOf(runtime, header->eventProgram)); });
    header->generateEvent(object, 1, 0);
    EXPECT_EQ(innerEvents, std::vector<int>{2});
    // The outer condition is listed first: it is recorded when it is generated, not when its
    // events are done.
    EXPECT_EQ(runtime.generated(), (std::vector<int>{1, 2}));
    EXPECT_EQ(header->eventProgram, nullptr);
}

TEST_P(EventGeneration, AFixedEventNumberIsReportedInsideAndOutsideEvents) {
    StandInRuntime runtime(GetParam());
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    fusion::RunHeader* header = object->runHeader;
    runtime.SetEventNumber(12);
    ASSERT_NE(header->eventProgram, nullptr);
    // The fixed number shows even with no event running, and below it hides the number 1 that the
    // added event would otherwise report.
    EXPECT_EQ(EventNumberOf(runtime, header->eventProgram), 12);
    int inside = 0;
    runtime.AddEvent(0, [&] { inside = EventNumberOf(runtime, header->eventProgram); });
    header->generateEvent(object, 0, 0);
    EXPECT_EQ(inside, 12);
    // Setting 0 takes the fixed number away, which leaves the program null again outside events.
    runtime.SetEventNumber(0);
    EXPECT_EQ(header->eventProgram, nullptr);
}

// A runtime may destroy the object from inside one of its events; it then
// evaluates no further event of that object, and what the module still
// generates for it runs nothing and is kept apart, for tests to assert on.
TEST_P(EventGeneration, AnObjectDestroyedByItsOwnEventRunsNoFurtherEvent) {
    StandInRuntime runtime(GetParam());
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    // A second object shows that destruction bars only the object it was reported for: the event
    // of condition 5 must still run for this one.
    fusion::ObjectRecord* other = runtime.NewObjectRecord();
    fusion::RunHeader* header = object->runHeader;
    std::vector<std::string> seen;
    runtime.AddEvent(4, [&] {
        seen.push_back("destroys");
        runtime.ObjectDestroyed(object);
    });
    runtime.AddEvent(4, [&] { seen.push_back("after"); });
    runtime.AddEvent(5, [&] { seen.push_back("5"); });

    header->generateEvent(object, 4, 0);
    header->generateEvent(object, 5, 0);
    header->generateEvent(other, 5, 0);

    EXPECT_EQ(seen, (std::vector<std::string>{"destroys", "5"}));
    // The 5 listed here comes from `other`. The one generated for the destroyed object is found
    // only in generatedAfterDestruction.
    EXPECT_EQ(runtime.generated(), (std::vector<int>{4, 5}));
    EXPECT_EQ(runtime.evaluated(), (std::vector<std::pair<int, bool>>{{4, true}, {5, true}}));
    EXPECT_EQ(runtime.generatedAfterDestruction(), std::vector<int>{5});
    EXPECT_EQ(header->eventProgram, nullptr);
}

// Here the object goes between the answer and the actions. The answer was true and is recorded as
// such, but the actions may not run for an object that is gone.
TEST_P(EventGeneration, AnObjectDestroyedWhileItsConditionIsAskedRunsNoActions) {
    StandInRuntime runtime(GetParam());
    fusion::ObjectRecord* object = runtime.NewObjectRecord();
    runtime.SetConditionEvaluator([&](fusion::ObjectRecord* asked, int) {
        runtime.ObjectDestroyed(asked);
        return 1;
    });
    bool ran = false;
    runtime.AddEvent(4, [&] { ran = true; });
    object->runHeader->generateEvent(object, 4, 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(runtime.evaluated(), (std::vector<std::pair<int, bool>>{{4, true}}));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, EventGeneration, testing::Bool(),
                         [](const auto& info) { return info.param ? "Runtime25" : "Earlier"; });

}  // namespace
