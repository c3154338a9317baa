// The module's routine trace lines (each call's start and end, the framework
// object going with the module) told from the rest, which kestrove-host shows
// as warnings; a line that merely starts like a routine one is a warning.
#include <gtest/gtest.h>

#include <string>

#include "tools/host/trace_line_kind.h"

namespace {

using host::TraceLineKind;

// The text is given with its line end where it has one, since the line end is part of what decides
// the kind.
struct LineCase {
    const char* line;
    TraceLineKind kind;
};

class TraceLineKinds : public testing::TestWithParam<LineCase> {};

// All cases share this body, so the line is printed on failure to show which one was told wrongly.
TEST_P(TraceLineKinds, AreToldApart) {
    EXPECT_EQ(host::KindOfTraceLine(GetParam().line), GetParam().kind) << GetParam().line;
}

// The numbers in routine lines may be negative, as in event -1 and expression -3. Four of the
// warnings are near misses, each one step from a routine line: no line end, no number, an event
// and a result on an action's end, and a word other than TRUE or FALSE. A pattern that checked
// only the beginning of a line would let them pass as routine and hide them. Text of no known
// form, the empty line included, is a warning.
INSTANTIATE_TEST_SUITE_P(
    Lines, TraceLineKinds,
    testing::Values(
        LineCase{"KestroveGameAPI Action ID 2 start.\n", TraceLineKind::Routine},
        LineCase{"KestroveGameAPI Action ID 2 end.\n", TraceLineKind::Routine},
        LineCase{"KestroveGameAPI Condition ID 31 start.\n", TraceLineKind::Routine},
        LineCase{"KestroveGameAPI Condition ID 0 end on event -1, returning 1 (TRUE).\n",
                 TraceLineKind::Routine},
        LineCase{"KestroveGameAPI Condition ID 4 end on event 12, returning 0 (FALSE).\n",
                 TraceLineKind::Routine},
        LineCase{"KestroveGameAPI Expression ID 57 start.\n", TraceLineKind::Routine},
        LineCase{"KestroveGameAPI Expression ID -3 end.\n", TraceLineKind::Routine},
        LineCase{"Edif::SDK::~SDK() call.\n", TraceLineKind::Routine},
        LineCase{"KestroveGameAPI: the Auth request got no answer: Connection refused\n",
                 TraceLineKind::Warning},
        LineCase{"KestroveGameAPI Action ID 3 failed (bad_alloc); it gives its neutral result.\n",
                 TraceLineKind::Warning},
        LineCase{"KestroveGameAPI Action ID 2 start.", TraceLineKind::Warning},
        LineCase{"KestroveGameAPI Action ID  start.\n", TraceLineKind::Warning},
        LineCase{"KestroveGameAPI Action ID 2 end on event 1, returning 1 (TRUE).\n",
                 TraceLineKind::Warning},
        LineCase{"KestroveGameAPI Condition ID 0 end on event 1, returning 1 (MAYBE).\n",
                 TraceLineKind::Warning},
        LineCase{"Read GetCurrentFusionEventNum from non-main thread. Returning -1.\n",
                 TraceLineKind::Warning},
        LineCase{"I dont wanna code this :D", TraceLineKind::Warning},
        LineCase{"", TraceLineKind::Warning}));

}  // namespace
