/*
 * Builds the memory structures and callback routines a loaded module expects from its host, and
 * feeds it parameters, strings and events. The routines receive an object record, follow its
 * header pointer back to the owning runtime, and work on state held in `Impl`. Parameters are
 * prepared before a call into the module and then read back one at a time through a cursor: the
 * record's own pointer for actions and conditions, an index for expressions. A generated condition
 * walks the event list, asks the evaluator, and runs the matching steps, which may themselves call
 * back in here.
 */
#include "tools/host/stand_in_runtime.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <type_traits>

namespace host {
namespace {

// The runtime header with a way back to the runtime that owns it: the
// routines receive only the object record, whose header pointer leads here.
struct HeaderBlock {
    // Must stay the first member: `RuntimeOf` casts a pointer to this header straight to a
    // `HeaderBlock` pointer, which works only while both share one address.
    fusion::RunHeader header;
    StandInRuntime* runtime;
};
// Standard layout is what guarantees that a pointer to the block and a pointer to its first member
// are interchangeable.
static_assert(std::is_standard_layout_v<HeaderBlock>);

// Codes the editor would store for the values handed over; the framework only
// looks at the code of object parameters and of editor-set records.
constexpr std::int16_t kIntegerRecordCode = 22;
constexpr std::int16_t kTextRecordCode = 45;
constexpr std::int16_t kObjectRecordCode = 1;
// Text records are longer than the others so that a reader stepping over
// records by their size field, rather than by a fixed stride, is exercised.
constexpr std::int16_t kPlainRecordSize = 8;
// Record sizes stay multiples of 4, because `PrepareParams` allocates the records in 32-bit words
// and each one has to start aligned.
constexpr std::int16_t kTextRecordSize = 12;

constexpr std::uint32_t kVersionWord25 = 0x02050123u;
constexpr std::uint32_t kVersionWordOther = 0x02000123u;

// Returns the bit pattern, not the number: 1.0f becomes 0x3F800000. Going through the unsigned
// type keeps the upper half zero where `intptr_t` has 64 bits.
std::intptr_t FloatBits(float value) {
    return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(value));
}

// Parameter values with the texts they point to kept alive.
struct OwnedValue {
    ParamValue value;
    // A separate heap block, so its address survives when the `OwnedValue` is moved, as when a
    // vector grows or a `PreparedCall` is stored. It stays null for values that are not text.
    std::unique_ptr<WideChar[]> text;  // zero-terminated copy of a WideString value

    explicit OwnedValue(const ParamValue& v) : value(v) {
        if (const auto* s = std::get_if<WideString>(&value)) {
            // The extra unit holds the terminator, so an empty string still yields a non-null
            // pointer, unlike a `nullptr_t` value.
            text = std::make_unique<WideChar[]>(s->size() + 1);
            std::copy(s->begin(), s->end(), text.get());
            text[s->size()] = 0;
        }
    }
};

// One call's parameters in two parallel forms: raw records the module can walk, and the typed
// values the routines convert from. Index i means the same parameter in `offsets` and `values`.
struct PreparedCall {
    std::vector<std::uint32_t> records;  // contiguous parameter records, 4-byte aligned
    std::vector<std::size_t> offsets;    // byte offset of each value's record
    std::vector<OwnedValue> values;

    // Goes through the offset table because records differ in length; multiplying the index by a
    // fixed size would miss every record after a text.
    fusion::ParamRecord* RecordAt(std::size_t i) {
        return reinterpret_cast<fusion::ParamRecord*>(
            reinterpret_cast<std::uint8_t*>(records.data()) + offsets[i]);
    }
};

struct Event {
    int condition;
    StandInRuntime::Step step;
};

struct StringAllocation {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
};

// The version callback takes no argument and so cannot look up its runtime; hence one function per
// version, chosen in the constructor.
std::uint32_t FUSION_API VersionRuntime25() {
    return kVersionWord25;
}
std::uint32_t FUSION_API VersionRuntimeOther() {
    return kVersionWordOther;
}

}  // namespace

struct StandInRuntime::Impl {
    HeaderBlock block{};
    fusion::ModuleInterface moduleInterface{};
    bool runtime25 = true;
    // Records stay allocated until the runtime ends, even once destroyed.
    std::vector<std::unique_ptr<fusion::ObjectRecord>> objects;
    // Comparing by address is reliable because destroyed records are not freed, so a new record
    // cannot turn up at an old address.
    std::set<const fusion::ObjectRecord*> destroyed;
    // Map nodes do not move, so preparing a call for one object leaves the records and texts of
    // another in place.
    std::map<fusion::ObjectRecord*, PreparedCall> prepared;
    std::vector<OwnedValue> expressionParams;
    std::size_t nextExpressionParam = 0;
    std::map<const void*, StringAllocation> strings;
    std::vector<Event> events;
    ConditionEvaluator evaluator;
    // Zero means no override: events then report their own position in the list.
    std::uint16_t eventNumberOverride = 0;
    // Lives here rather than on a stack because the header may point at it between calls.
    fusion::EventProgram standingEvent{};

    // The two runtime flavours keep the event number in different fields; only the matching one is
    // written.
    void SetEventNumberIn(fusion::EventProgram& program, std::uint16_t number) const {
        if (runtime25) {
            program.eventNumber25 = number;
        } else {
            program.eventNumber = number;
        }
    }
};

// The runtime routines; each finds its runtime through the object's header.
struct RoutineAccess {
    static StandInRuntime* RuntimeOf(fusion::ObjectRecord* object) {
        if (object == nullptr || object->runHeader == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<HeaderBlock*>(object->runHeader)->runtime;
    }

    // Finds the parameter under the object's cursor, moves the cursor past it and converts the
    // value to the asked kind. With an integer, a text and a float prepared, the records start at
    // bytes 0, 8 and 20. Three reads leave the cursor at 28, where no record starts, so a fourth
    // returns 0 and moves nothing.
    static std::intptr_t ActionParameter(StandInRuntime& runtime, fusion::ObjectRecord* object,
                                         std::intptr_t kind) {
        ++runtime.paramRoutineCalls_;
        auto found = runtime.impl_->prepared.find(object);
        if (found == runtime.impl_->prepared.end()) {
            return 0;
        }
        PreparedCall& call = found->second;
        // The value read is the one whose record the object's current-parameter
        // pointer designates, as the runtime reads it; a reader that rewinds the
        // pointer reads the same values again.
        std::size_t index = 0;
        // Only the exact start of a record matches; a cursor anywhere else, including the spare
        // record at the end, gives 0.
        while (index < call.offsets.size() && call.RecordAt(index) != object->currentParam) {
            ++index;
        }
        if (index == call.offsets.size()) {
            return 0;
        }
        fusion::ParamRecord* record = call.RecordAt(index);
        // The cursor advances before the conversion, so asking for an unsuitable kind still
        // consumes the parameter.
        object->currentParam = reinterpret_cast<fusion::ParamRecord*>(
            reinterpret_cast<std::uint8_t*>(record) + record->size);
        const OwnedValue& owned = call.values[index];
        return std::visit(
            [&](const auto& v) -> std::intptr_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    return kind == fusion::kParamFloat ? FloatBits(static_cast<float>(v)) : v;
                } else if constexpr (std::is_same_v<T, float>) {
                    // Converting to an integer truncates toward zero: 2.9 gives 2 and -2.9 gives
                    // -2. Kinds other than `kParamInteger` get the float's bits.
                    return kind == fusion::kParamInteger ? static_cast<std::int32_t>(v)
                                                         : FloatBits(v);
                } else if constexpr (std::is_same_v<T, WideString>) {
                    return kind == fusion::kParamRaw
                               ? reinterpret_cast<std::intptr_t>(owned.text.get())
                               : 0;
                } else if constexpr (std::is_same_v<T, ObjectParam>) {
                    return kind == fusion::kParamRaw ? reinterpret_cast<std::intptr_t>(record) : 0;
                } else if constexpr (std::is_same_v<T, RecordParam>) {
                    // A raw read hands out the record's address, so the module can look at the
                    // code and value itself.
                    if (kind == fusion::kParamRaw) {
                        return reinterpret_cast<std::intptr_t>(record);
                    }
                    return kind == fusion::kParamFloat ? FloatBits(static_cast<float>(v.value))
                                                       : v.value;
                } else {
                    return 0;  // a null text pointer
                }
            },
            owned.value);
    }

    // Expression parameters share one list and one index per runtime, not per object, so they must
    // be prepared immediately before the call that reads them. Reading past the end gives 0.
    static std::intptr_t ExpressionParameter(StandInRuntime& runtime, std::intptr_t kind,
                                             bool first) {
        ++runtime.expressionParamCalls_;
        StandInRuntime::Impl& impl = *runtime.impl_;
        if (first) {
            impl.nextExpressionParam = 0;
        }
        if (impl.nextExpressionParam >= impl.expressionParams.size()) {
            return 0;
        }
        // The index moves on whatever kind is asked for, so a text read as a number returns 0 and
        // is still used up.
        const OwnedValue& owned = impl.expressionParams[impl.nextExpressionParam++];
        return std::visit(
            [&](const auto& v) -> std::intptr_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    return kind == fusion::kExpFloat ? FloatBits(static_cast<float>(v)) : v;
                } else if constexpr (std::is_same_v<T, float>) {
                    // The default is the reverse of the action routine's: here any kind but
                    // `kExpFloat` truncates, so 2.75 gives 2 rather than its bits.
                    return kind == fusion::kExpFloat ? FloatBits(v) : static_cast<std::int32_t>(v);
                } else if constexpr (std::is_same_v<T, WideString>) {
                    return kind == fusion::kExpString
                               ? reinterpret_cast<std::intptr_t>(owned.text.get())
                               : 0;
                } else if constexpr (std::is_same_v<T, RecordParam>) {
                    return v.value;
                } else {
                    return 0;
                }
            },
            owned.value);
    }

    // Hands out a zeroed buffer of `size` bytes, not characters. The runtime keeps ownership, and
    // the pointer holds until `ReleaseExpressionStrings`.
    static std::intptr_t AllocateString(StandInRuntime& runtime, std::intptr_t size) {
        if (size <= 0) {
            return 0;
        }
        StringAllocation allocation{
            std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size)),
            static_cast<std::size_t>(size)};
        std::memset(allocation.bytes.get(), 0, allocation.size);
        // Taken before the move below, which leaves `allocation.bytes` null. Moving the
        // `unique_ptr` does not move the buffer, so the key stays its address.
        const void* key = allocation.bytes.get();
        runtime.impl_->strings.emplace(key, std::move(allocation));
        return reinterpret_cast<std::intptr_t>(key);
    }

    static void GenerateEvent(StandInRuntime& runtime, fusion::ObjectRecord* object,
                              int condition) {
        StandInRuntime::Impl& impl = *runtime.impl_;
        // A destroyed object's condition is logged apart and goes no further, so neither the
        // evaluator nor a step is handed a dead object.
        if (impl.destroyed.count(object) != 0) {
            runtime.generatedAfterDestruction_.push_back(condition);
            return;
        }
        runtime.generated_.push_back(condition);
        runtime.generatedBy_.push_back(object);
        fusion::RunHeader& header = impl.block.header;
        // Saved because generation can nest: a step may trigger another condition on the same
        // object, and the outer event must find its own number and program again afterwards.
        const std::int32_t savedNumber = object->calledNumber;
        fusion::EventProgram* const savedProgram = header.eventProgram;
        // Steps may add events or generate again; walk by index and copy each
        // event so that neither invalidates the loop.
        for (std::size_t i = 0; i < impl.events.size() && impl.destroyed.count(object) == 0; ++i) {
            if (impl.events[i].condition != condition) {
                continue;
            }
            const Event event = impl.events[i];
            fusion::EventProgram program{};
            // Numbers count every event in the list, not just those that match: if only the third
            // event tests this condition, it reports 3.
            impl.SetEventNumberIn(program, impl.eventNumberOverride != 0
                                               ? impl.eventNumberOverride
                                               : static_cast<std::uint16_t>(i + 1));
            object->calledNumber = condition;
            header.eventProgram = &program;
            const std::intptr_t result = impl.evaluator ? impl.evaluator(object, condition) : 1;
            // Only the low 32 bits decide, so leftovers in the upper half of a 64-bit return value
            // do not make a condition true.
            const bool truth = static_cast<std::int32_t>(result) != 0;
            runtime.evaluated_.emplace_back(condition, truth);
            // An object destroyed while its condition was evaluated runs no actions.
            if (truth && event.step && impl.destroyed.count(object) == 0) {
                event.step();
            }
        }
        // Writing to the object is valid even if a step destroyed it, since its record stays
        // allocated. Restoring the program matters because `program` above goes out of scope with
        // each pass.
        object->calledNumber = savedNumber;
        header.eventProgram = savedProgram;
    }
};

namespace {

std::intptr_t FUSION_API ParameterRoutine(fusion::ObjectRecord* object, std::intptr_t kind,
                                          std::intptr_t) {
    StandInRuntime* runtime = RoutineAccess::RuntimeOf(object);
    return runtime != nullptr ? RoutineAccess::ActionParameter(*runtime, object, kind) : 0;
}

std::intptr_t FUSION_API FirstExpressionParameter(fusion::ObjectRecord* object, std::intptr_t kind,
                                                  std::intptr_t) {
    StandInRuntime* runtime = RoutineAccess::RuntimeOf(object);
    return runtime != nullptr ? RoutineAccess::ExpressionParameter(*runtime, kind, true) : 0;
}

std::intptr_t FUSION_API NextExpressionParameter(fusion::ObjectRecord* object, std::intptr_t kind,
                                                 std::intptr_t) {
    StandInRuntime* runtime = RoutineAccess::RuntimeOf(object);
    return runtime != nullptr ? RoutineAccess::ExpressionParameter(*runtime, kind, false) : 0;
}

std::intptr_t FUSION_API StringRoutine(fusion::ObjectRecord* object, std::intptr_t,
                                       std::intptr_t size) {
    StandInRuntime* runtime = RoutineAccess::RuntimeOf(object);
    return runtime != nullptr ? RoutineAccess::AllocateString(*runtime, size) : 0;
}

std::intptr_t FUSION_API GenerateRoutine(fusion::ObjectRecord* object, std::intptr_t condition,
                                         std::intptr_t) {
    StandInRuntime* runtime = RoutineAccess::RuntimeOf(object);
    if (runtime != nullptr) {
        RoutineAccess::GenerateEvent(*runtime, object, static_cast<int>(condition));
    }
    return 0;
}

// Any non-null value does: the module only passes it on as the owner of its boxes.
void* const kFakeMainWindow = reinterpret_cast<void*>(std::uintptr_t{0x000A0B0C});

}  // namespace

StandInRuntime::StandInRuntime(bool runtime25) : impl_(std::make_unique<Impl>()) {
    impl_->runtime25 = runtime25;
    impl_->block.runtime = this;
    fusion::RunHeader& header = impl_->block.header;
    header.generateEvent = &GenerateRoutine;
    header.allocString = &StringRoutine;
    header.firstExpParam = &FirstExpressionParameter;
    header.nextExpParam = &NextExpressionParameter;
    header.getParam = &ParameterRoutine;
    impl_->moduleInterface.mainWindow = kFakeMainWindow;
    impl_->moduleInterface.version = runtime25 ? &VersionRuntime25 : &VersionRuntimeOther;
}

// Defined here because `unique_ptr` needs the complete `Impl` to delete it, and the header only
// declares that type.
StandInRuntime::~StandInRuntime() = default;

fusion::ModuleInterface* StandInRuntime::moduleInterface() {
    return &impl_->moduleInterface;
}

fusion::RunHeader* StandInRuntime::runHeader() {
    return &impl_->block.header;
}

fusion::ObjectRecord* StandInRuntime::NewObjectRecord() {
    auto object = std::make_unique<fusion::ObjectRecord>();  // value-initialised: all zero
    object->runHeader = &impl_->block.header;
    // The vector owns pointers, so its growth does not move the records and earlier results of
    // this method stay valid.
    impl_->objects.push_back(std::move(object));
    return impl_->objects.back().get();
}

void* StandInRuntime::mainWindow() const {
    return impl_->moduleInterface.mainWindow;
}

bool StandInRuntime::runtime25() const {
    return impl_->runtime25;
}

void StandInRuntime::AddEvent(int condition, Step step) {
    impl_->events.push_back(Event{condition, std::move(step)});
}

std::vector<int> StandInRuntime::GeneratedFor(const fusion::ObjectRecord* object) const {
    std::vector<int> conditions;
    for (std::size_t i = 0; i < generated_.size(); ++i) {
        // `generated_` and `generatedBy_` are filled together in `GenerateEvent`, so equal indexes
        // describe the same generation.
        if (generatedBy_[i] == object) {
            conditions.push_back(generated_[i]);
        }
    }
    return conditions;
}

void StandInRuntime::ObjectDestroyed(fusion::ObjectRecord* object) {
    impl_->destroyed.insert(object);
}

void StandInRuntime::ClearEvents() {
    impl_->events.clear();
}

void StandInRuntime::SetConditionEvaluator(ConditionEvaluator evaluator) {
    impl_->evaluator = std::move(evaluator);
}

void StandInRuntime::SetEventNumber(std::uint16_t number) {
    impl_->eventNumberOverride = number;
    fusion::RunHeader& header = impl_->block.header;
    if (number == 0) {
        // Removes only the standing event. Called from inside a running event, the header points
        // at that event's program, which is left for `GenerateEvent` to restore.
        if (header.eventProgram == &impl_->standingEvent) {
            header.eventProgram = nullptr;
        }
        return;
    }
    impl_->standingEvent = fusion::EventProgram{};
    impl_->SetEventNumberIn(impl_->standingEvent, number);
    // A program already in place is kept: either it is the standing event, just updated in place,
    // or an event is running and its program must not be replaced midway.
    if (header.eventProgram == nullptr) {
        header.eventProgram = &impl_->standingEvent;
    }
}

// Works in two passes: the first fixes offsets and total size, the second fills the records, whose
// addresses exist only once the buffer is allocated. Preparing again for the same object frees the
// earlier records and texts, so pointers into them become invalid.
void StandInRuntime::PrepareParams(fusion::ObjectRecord* object,
                                   const std::vector<ParamValue>& params) {
    PreparedCall call;
    std::size_t bytes = 0;
    for (const ParamValue& value : params) {
        call.offsets.push_back(bytes);
        // These sizes must agree with the `size` written into each record below, or the cursor
        // would step to a place where no offset matches.
        bytes += std::holds_alternative<WideString>(value) ||
                         std::holds_alternative<std::nullptr_t>(value)
                     ? kTextRecordSize
                     : kPlainRecordSize;
        call.values.emplace_back(value);
    }
    // One spare record of zeros ends the list, so a reader that walks one
    // record too far still reads owned memory.
    call.records.assign(bytes / 4 + kPlainRecordSize / 4, 0);
    for (std::size_t i = 0; i < call.values.size(); ++i) {
        fusion::ParamRecord* record = call.RecordAt(i);
        const ParamValue& value = call.values[i].value;
        if (const auto* s = std::get_if<ObjectParam>(&value)) {
            record->size = kPlainRecordSize;
            record->code = kObjectRecordCode;
            record->object.oiList = s->oiList;
            record->object.oi = s->oi;
        } else if (const auto* r = std::get_if<RecordParam>(&value)) {
            record->size = kPlainRecordSize;
            record->code = r->code;
            record->value = r->value;
        } else if (const auto* n = std::get_if<std::int32_t>(&value)) {
            record->size = kPlainRecordSize;
            record->code = kIntegerRecordCode;
            record->value = *n;
        } else if (const auto* f = std::get_if<float>(&value)) {
            record->size = kPlainRecordSize;
            record->code = kIntegerRecordCode;
            // Stores the bits, so a module reading the record directly sees the float's pattern,
            // not a rounded integer.
            record->value = std::bit_cast<std::int32_t>(*f);
        } else {
            // The record carries no text pointer; the characters are reached through the parameter
            // routine or `PreparedRaw`.
            record->size = kTextRecordSize;
            record->code = kTextRecordCode;
        }
    }
    PreparedCall& stored = impl_->prepared[object] = std::move(call);
    // Set from the stored copy, since `call` has been moved from by now.
    object->currentParam = reinterpret_cast<fusion::ParamRecord*>(stored.records.data());
}

std::intptr_t StandInRuntime::PreparedRaw(fusion::ObjectRecord* object, std::size_t index) const {
    auto found = impl_->prepared.find(object);
    if (found == impl_->prepared.end() || index >= found->second.values.size()) {
        return 0;
    }
    PreparedCall& call = found->second;
    const OwnedValue& owned = call.values[index];
    if (const auto* n = std::get_if<std::int32_t>(&owned.value)) {
        return *n;
    }
    if (const auto* f = std::get_if<float>(&owned.value)) {
        return FloatBits(*f);
    }
    // A null text parameter has no buffer, so it falls through every test to the final 0.
    if (owned.text) {
        return reinterpret_cast<std::intptr_t>(owned.text.get());
    }
    // Gives the value itself, where a raw read through the parameter routine gives the record's
    // address.
    if (const auto* r = std::get_if<RecordParam>(&owned.value)) {
        return r->value;
    }
    if (std::holds_alternative<ObjectParam>(owned.value)) {
        return reinterpret_cast<std::intptr_t>(call.RecordAt(index));
    }
    return 0;
}

void StandInRuntime::PrepareExpressionParams(const std::vector<ParamValue>& params) {
    // Frees the texts of the previous call, so pointers the module got from them end here.
    impl_->expressionParams.clear();
    for (const ParamValue& value : params) {
        impl_->expressionParams.emplace_back(value);
    }
    impl_->nextExpressionParam = 0;
}

void StandInRuntime::ReleaseExpressionStrings() {
    // Drops all buffers at once, so a result has to be copied out before this call.
    impl_->strings.clear();
}

std::size_t StandInRuntime::StringAllocationSize(const void* buffer) const {
    // Matches only the exact address returned at allocation; a pointer into the middle of a buffer
    // counts as unknown.
    auto found = impl_->strings.find(buffer);
    return found == impl_->strings.end() ? 0 : found->second.size;
}

}  // namespace host
