/*
 * Checks how the current event number is read from the runtime's event-program record. The fixture
 * builds a zeroed run header over a raw byte record, names the current thread as the main thread
 * and resets the shared globals afterwards. Tests write two numbers into the record and see which
 * one GetCurrentFusionEventNum returns, or that it returns -1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "observed_output.h"
#include "platform/process.h"
#include "sdk/diagnostics.h"
#include "sdk/module_state.h"
#include "sdk/runtime.h"

namespace {

using testing_support::ObservedOutput;

// A runtime header whose event-program record holds `at6` at byte 6 and
// `at10` at byte 10, written as the runtime writes them.
class EventNumberTest : public testing::Test {
protected:
    void SetUp() override {
        header = std::make_unique<fusion::RunHeader>();
        std::memset(header.get(), 0, sizeof(fusion::RunHeader));
        std::memset(record, 0, sizeof record);
        header->eventProgram = reinterpret_cast<fusion::EventProgram*>(record);
        // Reads from another thread are refused, so the test's thread has to count as the main
        // one.
        Edif::mainThreadId = platform::CurrentThreadId();
    }
    void TearDown() override {
        // These globals outlive the test, so later tests would otherwise inherit its thread and
        // runtime version.
        Edif::mainThreadId = 0;
        Edif::runtimeIs25 = false;
    }
    void SetNumbers(std::uint16_t at6, std::uint16_t at10) {
        std::memcpy(record + 6, &at6, 2);
        std::memcpy(record + 10, &at10, 2);
    }

    std::unique_ptr<fusion::RunHeader> header;
    // Aligned as the real type, because the header refers to these bytes through an EventProgram
    // pointer.
    alignas(fusion::EventProgram) unsigned char record[sizeof(fusion::EventProgram)];
};

struct NumberCase {
    bool runtime25;
    std::uint16_t at6, at10;
    int expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << (c.runtime25 ? "2.5 " : "2.0 ") << c.at6 << "/" << c.at10;
}

class EventNumberLayoutTest : public EventNumberTest,
                              public testing::WithParamInterface<NumberCase> {};

TEST_P(EventNumberLayoutTest, ReadsTheVersionsPlace) {
    Edif::runtimeIs25 = GetParam().runtime25;
    SetNumbers(GetParam().at6, GetParam().at10);
    EXPECT_EQ(Edif::GetCurrentFusionEventNum(header.get()), GetParam().expected);
}

// 2.5 reads byte 6 and 2.0 reads byte 10, so 12/34 gives 12 or 34. A zero there gives -1 without
// trying the other place, and 65535 stays positive because the number is unsigned.
INSTANTIATE_TEST_SUITE_P(Cases, EventNumberLayoutTest,
                         testing::Values(NumberCase{true, 12, 34, 12},
                                         NumberCase{false, 12, 34, 34}, NumberCase{true, 0, 34, -1},
                                         NumberCase{false, 12, 0, -1},
                                         NumberCase{false, 0, 65535, 65535}));

TEST_F(EventNumberTest, NoEventProgramOrHeaderGivesMinusOne) {
    SetNumbers(5, 5);
    EXPECT_EQ(Edif::GetCurrentFusionEventNum(nullptr), -1);
    header->eventProgram = nullptr;
    EXPECT_EQ(Edif::GetCurrentFusionEventNum(header.get()), -1);
}

TEST_F(EventNumberTest, OtherThreadsGetMinusOneAndAWarning) {
    SetNumbers(7, 7);
    ObservedOutput output;
    // Starts as neither -1 nor 7, so the value checked must come from the call.
    int fromThread = 0;
    std::thread([&] { fromThread = Edif::GetCurrentFusionEventNum(header.get()); }).join();
    EXPECT_EQ(fromThread, -1);
    const std::vector<WideString> expected = {
        WIDE("Read GetCurrentFusionEventNum from non-main thread. Returning -1.\n")};
    EXPECT_EQ(output.TraceLines(), expected);
    EXPECT_EQ(Edif::GetCurrentFusionEventNum(header.get()), 7);
}

}  // namespace
