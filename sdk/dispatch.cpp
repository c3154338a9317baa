#include "sdk/dispatch.h"

#include <bit>
#include <string>
#include <string_view>

#include "sdk/diagnostics.h"
#include "sdk/extension_pointer.h"
#include "sdk/module_state.h"
#include "sdk/object_hooks.h"
#include "sdk/param_reader.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

enum class Kind { Action, Condition, Expression };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Action:
            return "action";
        case Kind::Condition:
            return "condition";
        default:
            return "expression";
    }
}

const json::Value& EntryOf(Kind kind, int number) {
    const char* list = kind == Kind::Action      ? "Actions"
                       : kind == Kind::Condition ? "Conditions"
                                                 : "Expressions";
    return sdk->CurrentLanguage()[list][static_cast<std::size_t>(number)];
}

// The entry's "Title" as a zero-terminated UTF-8 text for an error box.
std::string TitleOf(Kind kind, int number) {
    return std::string(EntryOf(kind, number)["Title"].string());
}

const ACEDescriptor* DescriptorOf(Kind kind, int number) {
    const auto& list = kind == Kind::Action      ? sdk->actionInfos
                       : kind == Kind::Condition ? sdk->conditionInfos
                                                 : sdk->expressionInfos;
    if (number < 0 || static_cast<std::size_t>(number) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(number)].get();
}

const LinkedMember* LinkOf(Kind kind, int number) {
    const auto& table = kind == Kind::Action      ? sdk->actionLinks
                        : kind == Kind::Condition ? sdk->conditionLinks
                                                  : sdk->expressionLinks;
    if (number < 0 || static_cast<std::size_t>(number) >= table.size()) {
        return nullptr;
    }
    return &table[static_cast<std::size_t>(number)];
}

// The number of parameters to read: the descriptor's, or the entry's
// "NumAutoProps". Only the descriptor's codes and kMaxParams value slots
// exist, so a larger "NumAutoProps" is cut to the descriptor's count.
int ParamCountOf(Kind kind, int number, const ACEDescriptor& descriptor) {
    const int own = descriptor.paramCount;
    const json::Value& autoProps = EntryOf(kind, number)["NumAutoProps"];
    if (!autoProps.is(json::Kind::Integer)) {
        return own;
    }
    const std::int64_t wanted = autoProps.integer();
    if (wanted >= 0 && wanted <= own) {
        return static_cast<int>(wanted);
    }
    const int used = wanted < 0 ? 0 : own;
    ErrorBox("DarkEdif NumAutoProps error",
             "NumAutoProps %lld of %s ID %i is outside its %i parameters; %i are read.",
             static_cast<long long>(wanted), KindName(kind), number, own, used);
    return used;
}

void ReportMissingDescriptor(Kind kind, int number) {
    ErrorBox("DarkEdif descriptor error",
             "The %s ID %i has no descriptor, so its parameters cannot be read; it is not called.",
             KindName(kind), number);
}

// Reads the parameters, calls the member and applies the result rule.
std::intptr_t ActionOrCondition(const LinkedMember& member, int number, void* extension,
                                const ACEDescriptor& descriptor, ACEParamReader& reader,
                                bool isCondition) {
    const Kind kind = isCondition ? Kind::Condition : Kind::Action;
    const int count = ParamCountOf(kind, number, descriptor);
    std::intptr_t slots[kMaxParams] = {};
    bool wholeResult = false;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t code = descriptor.params[i];
        switch (code) {
            case Params::Object:
                slots[i] = reader.GetObject(i);
                break;
            case Params::Time:
            case Params::Comparison:
            case Params::NewDirection:
            case 42:
                slots[i] = reader.GetInteger(i, code);
                wholeResult = true;
                break;
            case Params::Integer:
                if ((descriptor.floatBits & (1u << i)) != 0) {
                    slots[i] = static_cast<std::intptr_t>(
                        std::bit_cast<std::uint32_t>(reader.GetFloat(i)));
                } else {
                    slots[i] = reader.GetInteger(i, code);
                }
                break;
            case Params::Filename:
            case Params::Text:
            case Params::StringComparison:
                slots[i] = reader.GetRaw(i);
                if (slots[i] == 0) {
                    const std::string title = TitleOf(kind, number);
                    ErrorBox("ActionOrCondition() error",
                             "Error calling %s \"%s\" (ID %i); text parameter index %i was given a "
                             "null string pointer.\nWas the parameter type different when the %s "
                             "was created in the MFA?",
                             KindName(kind), title.c_str(), number, i, KindName(kind));
                    return 0;
                }
                if (code == Params::StringComparison) {
                    wholeResult = true;
                }
                break;
            default:
                slots[i] = reader.GetRaw(i);
                break;
        }
    }
    fusion::ObjectRecord* object = BridgeOf(extension).objectRecord;
    object->currentParam = BridgeOf(extension).savedParam;
    const std::intptr_t result = member.call(extension, slots);
    if (wholeResult) {
        return result;
    }
    return static_cast<std::intptr_t>(static_cast<std::uint8_t>(result));
}

std::intptr_t ActionOrConditionEntry(Kind kind, fusion::ObjectRecord* object, std::intptr_t first,
                                     std::intptr_t second) {
    // Without a document there are no tables to look in; the call does nothing.
    if (sdk == nullptr) {
        return 0;
    }
    void* extension = ExtensionOf(object);
    if (extension == nullptr) {
        return 0;
    }
    const bool isCondition = kind == Kind::Condition;
    const int number = object->calledNumber;
    const ACEDescriptor* descriptor = DescriptorOf(kind, number);
    HostBridge& bridge = BridgeOf(extension);
    const bool direct = descriptor != nullptr && ConditionOrActionManager_Windows::UsesDirectParams(
                                                     descriptor->paramCount, descriptor->floatBits);
    ConditionOrActionManager_Windows reader(isCondition, object, extension, bridge, direct);
    bridge.firstCallArgument = first;
    bridge.secondCallArgument = second;
    bridge.savedParam = object->currentParam;

    DebugLog(kLogTrace,
             isCondition ? "KestroveGameAPI Condition ID %i start.\n"
                         : "KestroveGameAPI Action ID %i start.\n",
             number);
    const LinkedMember* link = LinkOf(kind, number);
    if (!isCondition) {
        if (link == nullptr || !*link) {
            UnlinkedAction(extension, number);
            return 0;
        }
    } else if (link == nullptr) {
        ErrorBox("Condition linking error",
                 "Missing condition ID %d in extension %s. This ID was not linked in Extension "
                 "ctor with LinkCondition().",
                 number, kProjectName);
        return UnlinkedCondition(extension, number);
    } else if (!*link) {
        ErrorBox("Condition linking error",
                 "Missing condition ID %d in extension %s. Condition existed in vector, but was "
                 "NULL. Might not be linked.",
                 number, kProjectName);
        return UnlinkedCondition(extension, number);
    }
    if (descriptor == nullptr) {
        ReportMissingDescriptor(kind, number);
        return 0;
    }

    const std::intptr_t result =
        ActionOrCondition(*link, number, extension, *descriptor, reader, isCondition);
    if (!isCondition) {
        DebugLog(kLogTrace, "KestroveGameAPI Action ID %i end.\n", number);
        return 0;
    }
    DebugLog(kLogTrace, "KestroveGameAPI Condition ID %i end on event %i, returning %li (%s).\n",
             number, GetCurrentFusionEventNum(object->runHeader), static_cast<long>(result),
             result != 0 ? "TRUE" : "FALSE");
    return result;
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

std::intptr_t EmptyText(void* extension) {
    return reinterpret_cast<std::intptr_t>(BridgeOf(extension).CopyString(WideStringView()));
}

std::intptr_t ExpressionEntry(fusion::ObjectRecord* object) {
    if (sdk == nullptr) {
        return 0;
    }
    void* extension = ExtensionOf(object);
    if (extension == nullptr) {
        return 0;
    }
    const int number = object->calledNumber;
    DebugLog(kLogTrace, "KestroveGameAPI Expression ID %i start.\n", number);
    const ACEDescriptor* descriptor = DescriptorOf(Kind::Expression, number);
    const LinkedMember* link = LinkOf(Kind::Expression, number);
    if (link == nullptr || !*link) {
        if (descriptor != nullptr) {
            object->resultFlags |= ResultFlagOf(descriptor->flagsOrReturn);
        }
        return UnlinkedExpression(extension, number);
    }
    if (descriptor == nullptr) {
        // The member's own result kind stands in for the missing return type,
        // so the runtime still reads the neutral value in the right form.
        ReportMissingDescriptor(Kind::Expression, number);
        if (link->result == ValueKind::Text) {
            object->resultFlags |= fusion::kResultString;
            return EmptyText(extension);
        }
        if (link->result == ValueKind::Float) {
            object->resultFlags |= fusion::kResultFloat;
        }
        return 0;
    }

    const std::uint16_t returnType = descriptor->flagsOrReturn;
    const int count = ParamCountOf(Kind::Expression, number, *descriptor);
    std::intptr_t slots[kMaxParams] = {};
    bool stopped = false;
    fusion::RunHeader* header = object->runHeader;
    for (int i = 0; i < count && !stopped; ++i) {
        const std::uint16_t code = descriptor->params[i];
        const fusion::RuntimeRoutine routine =
            i == 0 ? header->firstExpParam : header->nextExpParam;
        if (code == ExpParams::Integer) {
            const bool isFloat = (descriptor->floatBits & (1u << i)) != 0;
            slots[i] = routine(object, isFloat ? fusion::kExpFloat : fusion::kExpInteger, i);
            if (isFloat) {
                slots[i] = static_cast<std::intptr_t>(static_cast<std::uint32_t>(slots[i]));
            }
        } else if (code == ExpParams::Text) {
            slots[i] = routine(object, fusion::kExpString, i);
            if (slots[i] == 0) {
                const std::string title = TitleOf(Kind::Expression, number);
                ErrorBox("Edif::Expression() error",
                         "Error calling expression \"%s\" (ID %i); parameter index %i was given a "
                         "null string pointer.\nWas the parameter type different when the "
                         "expression was created in the MFA?",
                         title.c_str(), number, i);
                stopped = true;
            }
        } else {
            const std::string title = TitleOf(Kind::Expression, number);
            ErrorBox("Edif::Expression() error",
                     "Error calling expression \"%s\" (ID %i); parameter index %i has "
                     "unrecognised ExpParams %hi.",
                     title.c_str(), number, i, static_cast<short>(code));
            stopped = true;
        }
    }

    std::intptr_t result = 0;
    if (!stopped) {
        result = link->call(extension, slots);
    } else if (returnType == ExpReturnType::String) {
        result = EmptyText(extension);
    }
    object->resultFlags |= ResultFlagOf(returnType);
    DebugLog(kLogTrace, "KestroveGameAPI Expression ID %i end.\n", number);
    return result;
}

}  // namespace

std::intptr_t FUSION_API Action(fusion::ObjectRecord* object, std::intptr_t first,
                                std::intptr_t second) {
    try {
        return ActionOrConditionEntry(Kind::Action, object, first, second);
    } catch (...) {
        return 0;
    }
}

std::intptr_t FUSION_API Condition(fusion::ObjectRecord* object, std::intptr_t first,
                                   std::intptr_t second) {
    try {
        return ActionOrConditionEntry(Kind::Condition, object, first, second);
    } catch (...) {
        return 0;
    }
}

std::intptr_t FUSION_API Expression(fusion::ObjectRecord* object, std::intptr_t) {
    try {
        return ExpressionEntry(object);
    } catch (...) {
        return 0;
    }
}

}  // namespace Edif
