// Edif::SDK, the module's one framework object: the parsed definition document,
// the descriptors of every action, condition and expression, the routine lists
// handed to the runtime and the link tables the object fills.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sdk/document/json_document.h"
#include "sdk/linked_member.h"
#include "sdk/runtime.h"

namespace Edif {

// How the runtime reads one action, condition or expression: 16-bit words.
struct ACEDescriptor {
    std::uint16_t floatBits = 0;      // bit i: parameter i is a float
    std::uint16_t number = 0;         // position in its list
    std::uint16_t flagsOrReturn = 0;  // conditions: 0 triggered / 0x0220; expressions: return type
    std::uint16_t paramCount = 0;
    std::uint16_t params[2 * kMaxParams] = {};  // codes, then one zero word each

    std::size_t SizeInBytes() const { return 4u * paramCount + 8u; }
};

// Parameter codes for actions and conditions.
namespace Params {
constexpr std::uint16_t Object = 1, Time = 2, Integer = 22, Comparison = 23, NewDirection = 29,
                        Filename = 40, Text = 45, StringComparison = 46;
}
// Parameter codes for expressions.
namespace ExpParams {
constexpr std::uint16_t Integer = 1, Text = 3;
}
// Return type codes for expressions.
namespace ExpReturnType {
constexpr std::uint16_t Integer = 0, String = 1, Float = 2;
}

class SDK {
public:
    SDK(fusion::ModuleInterface* moduleInterface, std::unique_ptr<json::Value> root);
    ~SDK();

    const json::Value& Root() const { return *root; }
    // The root's last member when it is an object; otherwise the empty value.
    const json::Value& CurrentLanguage() const;

    std::unique_ptr<json::Value> root;
    fusion::ModuleInterface* moduleInterface;

    std::vector<std::unique_ptr<ACEDescriptor>> actionInfos, conditionInfos, expressionInfos;
    // Each list ends with a null routine, as the runtime expects.
    std::vector<fusion::ActionRoutine> actionRoutines;
    std::vector<fusion::ConditionRoutine> conditionRoutines;
    std::vector<fusion::ExpressionRoutine> expressionRoutines;
    // One entry per entry of the document, empty until the object links it.
    std::vector<LinkedMember> actionLinks, conditionLinks, expressionLinks;
    // Each entry's integer "NumAutoProps", or nothing; read once here, since
    // the dispatcher needs it on every call and the document never changes.
    std::vector<std::optional<std::int64_t>> actionAutoProps, conditionAutoProps,
        expressionAutoProps;
};

// The module's SDK object, or null before a successful Initialize.
extern SDK* sdk;

// Store a member for a number as it is, without comparing it with the
// document (RegisterLinks compares first); a number outside the table is
// ignored, and the dispatcher then runs the fallback for it.
void LinkAction(int number, const LinkedMember& member);
void LinkCondition(int number, const LinkedMember& member);
void LinkExpression(int number, const LinkedMember& member);

}  // namespace Edif
