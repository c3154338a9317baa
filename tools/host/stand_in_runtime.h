// The stand-in for the Fusion runtime: it owns the runtime header, the module
// interface structure and the object records laid out as the runtime lays
// them out, and implements the runtime routines the module calls (parameters,
// expression parameters, string allocation, event generation).
//
// Event generation evaluates every event whose condition tests the generated
// number: the runtime asks the object's condition routine (through the
// evaluator) and, when it reports true, runs the event's steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/text.h"
#include "sdk/runtime.h"

namespace host {

// One parameter value as the runtime hands it to an action, condition or expression.
struct ObjectParam {
    std::int16_t oiList = 0;
    std::int16_t oi = 0;
};
// A parameter record as the editor stores it (for codes the framework reads
// from the record itself, such as a NewDirection mask set in the editor).
struct RecordParam {
    std::int16_t code = 0;
    std::int32_t value = 0;
};
using ParamValue = std::variant<std::int32_t, float, WideString, ObjectParam, RecordParam,
                                std::nullptr_t /* a null text pointer */>;

class StandInRuntime {
public:
    // `runtime25`: the version word's upper half is 0x0205.
    explicit StandInRuntime(bool runtime25 = true);
    ~StandInRuntime();
    StandInRuntime(const StandInRuntime&) = delete;
    StandInRuntime& operator=(const StandInRuntime&) = delete;

    fusion::ModuleInterface* moduleInterface();
    fusion::RunHeader* runHeader();
    // A fresh, zeroed object record of 188 bytes (the runtime's size) owned by
    // this runtime, with its runtime-header pointer set.
    fusion::ObjectRecord* NewObjectRecord();
    void* mainWindow() const;
    bool runtime25() const;

    // --- Events ---
    using Step = std::function<void()>;
    // An event of the game: when condition `condition` is generated and the
    // object's condition routine reports true for it, `step` runs. Events are
    // numbered from 1 in the order they are added; the event-program record
    // carries that number while the event is evaluated and its step runs.
    void AddEvent(int condition, Step step);
    void ClearEvents();
    // How the runtime asks an object about one of its conditions. When the
    // module is loaded through its exports this calls its condition routine;
    // tests that link the object directly may install their own. Without an
    // evaluator every condition counts as true.
    using ConditionEvaluator = std::function<std::intptr_t(fusion::ObjectRecord*, int condition)>;
    void SetConditionEvaluator(ConditionEvaluator evaluator);
    // Every condition generated so far for a live object, in order.
    const std::vector<int>& generated() const { return generated_; }
    // The object is gone (DestroyRunObject has run), possibly from inside one
    // of its own events: the runtime evaluates no further event of it, and a
    // condition it still generates runs no event and is only recorded.
    void ObjectDestroyed(fusion::ObjectRecord* object);
    // Conditions generated for destroyed objects, in order.
    const std::vector<int>& generatedAfterDestruction() const { return generatedAfterDestruction_; }
    // Every (condition, result) evaluated so far, in order.
    const std::vector<std::pair<int, bool>>& evaluated() const { return evaluated_; }
    // The event number the runtime reports while it runs an event's steps.
    // Non-zero also makes it the event the runtime is in outside generated
    // events (the event an action called by the host belongs to); 0 returns
    // to the events' own numbers and to no event outside them.
    void SetEventNumber(std::uint16_t number);

    // --- Calls into the object ---
    // Parameters for the next action or condition call, read through the
    // parameter routine (and, for the parameter records, the current-parameter
    // pointer of the object record). Sets the object's current-parameter
    // pointer to the first record.
    void PrepareParams(fusion::ObjectRecord* object, const std::vector<ParamValue>& params);
    // The 32-bit value prepared parameter `index` stands for when the runtime
    // passes it as a call argument (an integer, a float's bits, a text pointer
    // or a parameter-record pointer); 0 past the end. Reads nothing through
    // the parameter routine.
    std::intptr_t PreparedRaw(fusion::ObjectRecord* object, std::size_t index) const;
    // Parameters for the next expression call, read through the first/next
    // expression parameter routines.
    void PrepareExpressionParams(const std::vector<ParamValue>& params);
    // Releases the strings allocated for expression results since the last
    // call: the runtime is done with the previous result.
    void ReleaseExpressionStrings();
    // Size in bytes asked for when `buffer` was allocated by the string
    // routine, or 0 when it is not a live allocation of this runtime.
    std::size_t StringAllocationSize(const void* buffer) const;
    // Number of parameter-routine calls so far (tests check that direct
    // parameters do not read through the routine).
    int paramRoutineCalls() const { return paramRoutineCalls_; }
    // Number of first/next expression parameter routine calls so far.
    int expressionParamCalls() const { return expressionParamCalls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<int> generated_;
    std::vector<int> generatedAfterDestruction_;
    std::vector<std::pair<int, bool>> evaluated_;
    int paramRoutineCalls_ = 0;
    int expressionParamCalls_ = 0;
    friend struct RoutineAccess;
};

}  // namespace host
