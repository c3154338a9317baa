#include "sdk/dispatch.h"

#include <bit>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/descriptors.h"
#include "sdk/diagnostics.h"
#include "sdk/extension_pointer.h"
#include "sdk/hosted_object.h"
#include "sdk/module_state.h"
#include "sdk/param_reader.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

// One call from the runtime, found out step by step; what is known when a
// member throws decides the neutral result.
struct Call {
    EntryKind kind;
    fusion::ObjectRecord* object;
    const HostedObject* hosted = nullptr;
    void* extension = nullptr;
    int number = 0;
    const ACEDescriptor* descriptor = nullptr;
    const LinkedMember* link = nullptr;
    const std::optional<std::int64_t>* autoProps = nullptr;
    // Asked once per call: whether its trace lines reach anyone.
    bool tracing = false;

    HostBridge& Bridge() const { return hosted->bridge(extension); }
};

// Fills in the object, the number, the descriptor and the link; false when
// there is nothing to call (no document, no hosted object, no instance).
bool Find(Call& call) {
    if (sdk == nullptr || (call.hosted = InstalledObject()) == nullptr ||
        (call.extension = ExtensionOf(call.object)) == nullptr) {
        return false;
    }
    call.number = call.object->calledNumber;
    const auto& infos = call.kind == EntryKind::Action      ? sdk->actionInfos
                        : call.kind == EntryKind::Condition ? sdk->conditionInfos
                                                            : sdk->expressionInfos;
    const auto& links = call.kind == EntryKind::Action      ? sdk->actionLinks
                        : call.kind == EntryKind::Condition ? sdk->conditionLinks
                                                            : sdk->expressionLinks;
    const auto& autoProps = call.kind == EntryKind::Action      ? sdk->actionAutoProps
                            : call.kind == EntryKind::Condition ? sdk->conditionAutoProps
                                                                : sdk->expressionAutoProps;
    const auto index = static_cast<std::size_t>(call.number);
    if (call.number >= 0 && index < infos.size()) {
        call.descriptor = infos[index].get();
    }
    if (call.number >= 0 && index < links.size()) {
        call.link = &links[index];
    }
    if (call.number >= 0 && index < autoProps.size()) {
        call.autoProps = &autoProps[index];
    }
    call.tracing = TraceLinesWanted();
    return true;
}

// The call's start and end lines, straight into the trace buffer.
void TraceStart(const Call& call) {
    if (call.tracing) {
        TraceLine({"KestroveGameAPI ", KindTitle(call.kind), " ID ", call.number, " start.\n"});
    }
}

void TraceEnd(const Call& call) {
    if (call.tracing) {
        TraceLine({"KestroveGameAPI ", KindTitle(call.kind), " ID ", call.number, " end.\n"});
    }
}

const json::Value& EntryOf(const Call& call) {
    const char* list = call.kind == EntryKind::Action      ? "Actions"
                       : call.kind == EntryKind::Condition ? "Conditions"
                                                           : "Expressions";
    return sdk->CurrentLanguage()[list][static_cast<std::size_t>(call.number)];
}

// The entry's "Title" as a zero-terminated UTF-8 text for an error box.
std::string TitleOf(const Call& call) {
    return std::string(EntryOf(call)["Title"].string());
}

// The number of parameters to read: the descriptor's, or the entry's
// "NumAutoProps". Only the descriptor's codes and kMaxParams value slots
// exist, so a larger "NumAutoProps" is cut to the descriptor's count.
int ParamCountOf(const Call& call) {
    const int own = call.descriptor->paramCount;
    if (call.autoProps == nullptr || !call.autoProps->has_value()) {
        return own;
    }
    const std::int64_t wanted = **call.autoProps;
    if (wanted >= 0 && wanted <= own) {
        return static_cast<int>(wanted);
    }
    const int used = wanted < 0 ? 0 : own;
    ErrorBox("DarkEdif NumAutoProps error",
             "NumAutoProps %lld of %s ID %i is outside its %i parameters; %i are read.",
             static_cast<long long>(wanted), KindName(call.kind), call.number, own, used);
    return used;
}

void ReportMissingDescriptor(const Call& call) {
    ErrorBox("DarkEdif descriptor error",
             "The %s ID %i has no descriptor, so its parameters cannot be read; it is not called.",
             KindName(call.kind), call.number);
}

// The result flag for a return type; a text result makes the runtime read
// the value as a string pointer.
std::uint16_t ResultFlagOf(std::uint16_t returnType) {
    if (returnType == ExpReturnType::Float) {
        return fusion::kResultFloat;
    }
    if (returnType == ExpReturnType::String) {
        return fusion::kResultString;
    }
    return 0;
}

std::intptr_t EmptyText(const Call& call) {
    return reinterpret_cast<std::intptr_t>(call.Bridge().CopyString(WideStringView()));
}

// What the runtime gets when the call failed with an exception: the neutral
// result of the member's result kind (for an expression an empty text or 0,
// flagged in the runtime's form), after a trace line.
std::intptr_t Failed(const Call& call, const char* what) noexcept {
    DebugLog(kLogWarning, "KestroveGameAPI %s ID %i failed (%s); it gives its neutral result.\n",
             KindTitle(call.kind), call.number, what);
    if (call.kind != EntryKind::Expression || call.link == nullptr || call.extension == nullptr) {
        return 0;
    }
    if (call.link->result == ValueKind::Float) {
        call.object->resultFlags |= fusion::kResultFloat;
    } else if (call.link->result == ValueKind::Text) {
        call.object->resultFlags |= fusion::kResultString;
        static const WideChar kEmpty[1] = {};
        try {
            return EmptyText(call);
        } catch (...) {
            return reinterpret_cast<std::intptr_t>(kEmpty);
        }
    }
    return 0;
}

// Runs one entry routine, catching everything: nothing may unwind into the
// runtime, and this is the one place that makes sure of it.
template <typename Entry>
std::intptr_t Guarded(Call& call, Entry entry) noexcept {
    try {
        return entry(call);
    } catch (const std::exception& error) {
        return Failed(call, error.what());
    } catch (...) {
        return Failed(call, "an unknown exception");
    }
}

// Reads one action or condition parameter by its code into `slot`; false when
// a text parameter is null. Sets *wholeResult for codes whose value the
// condition's whole result carries.
bool ReadParam(const Call& call, ACEParamReader& reader, int i, std::intptr_t* slot,
               bool* wholeResult) {
    const std::uint16_t code = call.descriptor->params[i];
    switch (code) {
        case Params::Object:
            *slot = reader.GetObject(i);
            return true;
        case Params::Time:
        case Params::Comparison:
        case Params::NewDirection:
        case 42:
            *slot = reader.GetInteger(i, code);
            *wholeResult = true;
            return true;
        case Params::Integer:
            if ((call.descriptor->floatBits & (1u << i)) != 0) {
                *slot =
                    static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(reader.GetFloat(i)));
            } else {
                *slot = reader.GetInteger(i, code);
            }
            return true;
        case Params::Filename:
        case Params::Text:
        case Params::StringComparison:
            *slot = reader.GetRaw(i);
            if (*slot == 0) {
                const std::string title = TitleOf(call);
                ErrorBox("ActionOrCondition() error",
                         "Error calling %s \"%s\" (ID %i); text parameter index %i was given a "
                         "null string pointer.\nWas the parameter type different when the %s "
                         "was created in the MFA?",
                         KindName(call.kind), title.c_str(), call.number, i, KindName(call.kind));
                return false;
            }
            if (code == Params::StringComparison) {
                *wholeResult = true;
            }
            return true;
        default:
            *slot = reader.GetRaw(i);
            return true;
    }
}

// Reads the parameters, calls the member and applies the result rule.
std::intptr_t ActionOrCondition(const Call& call, ACEParamReader& reader) {
    const int count = ParamCountOf(call);
    std::intptr_t slots[kMaxParams] = {};
    bool wholeResult = false;
    for (int i = 0; i < count; ++i) {
        if (!ReadParam(call, reader, i, &slots[i], &wholeResult)) {
            return 0;
        }
    }
    HostBridge& bridge = call.Bridge();
    bridge.objectRecord->currentParam = bridge.savedParam;
    const std::intptr_t result = call.link->call(call.extension, slots);
    if (wholeResult) {
        return result;
    }
    return static_cast<std::intptr_t>(static_cast<std::uint8_t>(result));
}

// A number without a member: the object's fallback, after the condition's own
// box. Neither writes an end line.
std::intptr_t UnlinkedActionOrCondition(const Call& call) {
    if (call.kind == EntryKind::Action) {
        call.hosted->unlinkedAction(call.extension, call.number);
        return 0;
    }
    ErrorBox("Condition linking error",
             call.link == nullptr
                 ? "Missing condition ID %d in extension %s. This ID was not linked in Extension "
                   "ctor with LinkCondition()."
                 : "Missing condition ID %d in extension %s. Condition existed in vector, but was "
                   "NULL. Might not be linked.",
             call.number, kProjectName);
    return call.hosted->unlinkedCondition(call.extension, call.number);
}

std::intptr_t ActionOrConditionEntry(Call& call, std::intptr_t first, std::intptr_t second) {
    // Without a document or an object there is nothing to call.
    if (!Find(call)) {
        return 0;
    }
    const bool isCondition = call.kind == EntryKind::Condition;
    HostBridge& bridge = call.Bridge();
    const bool direct =
        call.descriptor != nullptr && ConditionOrActionManager_Windows::UsesDirectParams(
                                          call.descriptor->paramCount, call.descriptor->floatBits);
    ConditionOrActionManager_Windows reader(isCondition, call.object, call.extension, bridge,
                                            direct);
    bridge.firstCallArgument = first;
    bridge.secondCallArgument = second;
    bridge.savedParam = call.object->currentParam;

    TraceStart(call);
    if (call.link == nullptr || !*call.link) {
        return UnlinkedActionOrCondition(call);
    }
    if (call.descriptor == nullptr) {
        ReportMissingDescriptor(call);
        return 0;
    }

    const std::intptr_t result = ActionOrCondition(call, reader);
    if (!isCondition) {
        TraceEnd(call);
        return 0;
    }
    if (call.tracing) {
        TraceLine({"KestroveGameAPI Condition ID ", call.number, " end on event ",
                   GetCurrentFusionEventNum(call.object->runHeader), ", returning ",
                   static_cast<long>(result), result != 0 ? " (TRUE).\n" : " (FALSE).\n"});
    }
    return result;
}

// Reads the expression's parameters through the runtime's routines; false
// after an error box when one cannot be read, and the member is not called.
bool ReadExpressionParams(const Call& call, std::intptr_t* slots) {
    const int count = ParamCountOf(call);
    fusion::RunHeader* header = call.object->runHeader;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t code = call.descriptor->params[i];
        const fusion::RuntimeRoutine routine =
            i == 0 ? header->firstExpParam : header->nextExpParam;
        if (code == ExpParams::Integer) {
            const bool isFloat = (call.descriptor->floatBits & (1u << i)) != 0;
            slots[i] = routine(call.object, isFloat ? fusion::kExpFloat : fusion::kExpInteger, i);
            if (isFloat) {
                slots[i] = static_cast<std::intptr_t>(static_cast<std::uint32_t>(slots[i]));
            }
            continue;
        }
        if (code != ExpParams::Text) {
            ErrorBox("Edif::Expression() error",
                     "Error calling expression \"%s\" (ID %i); parameter index %i has "
                     "unrecognised ExpParams %hi.",
                     TitleOf(call).c_str(), call.number, i, static_cast<short>(code));
            return false;
        }
        slots[i] = routine(call.object, fusion::kExpString, i);
        if (slots[i] == 0) {
            const std::string title = TitleOf(call);
            ErrorBox("Edif::Expression() error",
                     "Error calling expression \"%s\" (ID %i); parameter index %i was given a "
                     "null string pointer.\nWas the parameter type different when the "
                     "expression was created in the MFA?",
                     title.c_str(), call.number, i);
            return false;
        }
    }
    return true;
}

// An expression without a descriptor is not called; the member's own result
// kind stands in for the missing return type, so the runtime still reads the
// neutral value in the right form.
std::intptr_t WithoutDescriptor(const Call& call) {
    ReportMissingDescriptor(call);
    if (call.link->result == ValueKind::Text) {
        call.object->resultFlags |= fusion::kResultString;
        return EmptyText(call);
    }
    if (call.link->result == ValueKind::Float) {
        call.object->resultFlags |= fusion::kResultFloat;
    }
    return 0;
}

std::intptr_t ExpressionEntry(Call& call) {
    if (!Find(call)) {
        return 0;
    }
    TraceStart(call);
    if (call.link == nullptr || !*call.link) {
        if (call.descriptor != nullptr) {
            call.object->resultFlags |= ResultFlagOf(call.descriptor->flagsOrReturn);
        }
        return call.hosted->unlinkedExpression(call.extension, call.number);
    }
    if (call.descriptor == nullptr) {
        return WithoutDescriptor(call);
    }

    const std::uint16_t returnType = call.descriptor->flagsOrReturn;
    std::intptr_t slots[kMaxParams] = {};
    std::intptr_t result = 0;
    if (ReadExpressionParams(call, slots)) {
        result = call.link->call(call.extension, slots);
    } else if (returnType == ExpReturnType::String) {
        result = EmptyText(call);
    }
    call.object->resultFlags |= ResultFlagOf(returnType);
    TraceEnd(call);
    return result;
}

}  // namespace

std::intptr_t FUSION_API Action(fusion::ObjectRecord* object, std::intptr_t first,
                                std::intptr_t second) {
    Call call{EntryKind::Action, object};
    return Guarded(call, [&](Call& c) { return ActionOrConditionEntry(c, first, second); });
}

std::intptr_t FUSION_API Condition(fusion::ObjectRecord* object, std::intptr_t first,
                                   std::intptr_t second) {
    Call call{EntryKind::Condition, object};
    return Guarded(call, [&](Call& c) { return ActionOrConditionEntry(c, first, second); });
}

std::intptr_t FUSION_API Expression(fusion::ObjectRecord* object, std::intptr_t) {
    Call call{EntryKind::Expression, object};
    return Guarded(call, &ExpressionEntry);
}

}  // namespace Edif
