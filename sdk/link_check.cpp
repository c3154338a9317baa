/*
 * Compares each link row with the descriptor of its number before handing the member to the
 * dispatcher's link functions. LinkHostedObject fetches the installed object's rows, RegisterLinks
 * pairs the rows of each kind with that kind's descriptors and link function, and RegisterKind
 * decides row by row. A refused row raises an error box and is skipped, while the rows after it
 * are still tried. The SDK object must exist with its descriptors and link tables sized
 * beforehand, because those sizes bound the numbers that are accepted.
 */
#include "sdk/link_check.h"

#include <optional>
#include <string>
#include <vector>

#include "sdk/descriptors.h"
#include "sdk/diagnostics.h"
#include "sdk/hosted_object.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

// Boolean leaves the switch so that every path ends in a return; with no default case, a compiler
// can warn when a new ValueKind is not handled here.
const char* ValueWords(ValueKind kind) {
    switch (kind) {
        case ValueKind::None:
            return "nothing";
        case ValueKind::Integer:
            return "an integer";
        case ValueKind::Float:
            return "a float";
        case ValueKind::Text:
            return "a text";
        case ValueKind::Boolean:
            break;
    }
    return "a truth value";
}

std::string Parameters(int count) {
    return std::to_string(count) + (count == 1 ? " parameter" : " parameters");
}

// The kind of value the dispatcher hands over for parameter `i`; nothing for
// a type the document does not name.
std::optional<ValueKind> ParameterKind(EntryKind kind, const ACEDescriptor& descriptor, int i) {
    // Bit i of floatBits belongs to parameter i: with floatBits 4 (binary 100), an integer code at
    // index 2 counts as Float. The bit is ignored for all other codes.
    const std::uint16_t code = descriptor.params[i];
    const bool isFloat = (descriptor.floatBits & (1u << i)) != 0;
    if (kind == EntryKind::Expression) {
        if (code == ExpParams::Text) {
            return ValueKind::Text;
        }
        if (code == ExpParams::Integer) {
            return isFloat ? ValueKind::Float : ValueKind::Integer;
        }
        return std::nullopt;  // the dispatcher stops the call before the member
    }
    switch (code) {
        // An empty result means the kind is unknown, so Disagreement skips this parameter instead
        // of refusing the member.
        case 0:
            return std::nullopt;
        case Params::Text:
        case Params::Filename:
        case Params::StringComparison:
            return ValueKind::Text;
        case Params::Integer:
            return isFloat ? ValueKind::Float : ValueKind::Integer;
        default:
            return ValueKind::Integer;  // every other code arrives as a raw 32-bit value
    }
}

// Sets *wanted whether or not the result agrees; it points to a string literal, so the caller can
// quote it later without owning it.
bool ResultAgrees(EntryKind kind, const ACEDescriptor& descriptor, ValueKind result,
                  const char** wanted) {
    switch (kind) {
        case EntryKind::Action:
            *wanted = ValueWords(ValueKind::None);
            return result == ValueKind::None;
        case EntryKind::Condition:
            *wanted = "a truth value or an integer";
            return result == ValueKind::Boolean || result == ValueKind::Integer;
        case EntryKind::Expression:
            break;
    }
    // A return type other than String or Float counts as Integer.
    const ValueKind returned = descriptor.flagsOrReturn == ExpReturnType::String ? ValueKind::Text
                               : descriptor.flagsOrReturn == ExpReturnType::Float
                                   ? ValueKind::Float
                                   : ValueKind::Integer;
    *wanted = ValueWords(returned);
    return result == returned;
}

// Why `member` cannot serve `descriptor`, or nothing when it can.
std::optional<std::string> Disagreement(EntryKind kind, const ACEDescriptor& descriptor,
                                        const LinkedMember& member) {
    // Comparing the counts first keeps i below both of them in the loop that follows.
    if (member.paramCount != descriptor.paramCount) {
        return "its member takes " + Parameters(member.paramCount) + ", the document gives it " +
               Parameters(descriptor.paramCount);
    }
    for (int i = 0; i < member.paramCount; ++i) {
        const std::optional<ValueKind> given = ParameterKind(kind, descriptor, i);
        if (given && *given != member.params[i]) {
            return "parameter index " + std::to_string(i) + " is " + ValueWords(*given) +
                   " in the document, " + ValueWords(member.params[i]) + " in its member";
        }
    }
    const char* wanted = nullptr;
    if (!ResultAgrees(kind, descriptor, member.result, &wanted)) {
        return std::string("its member returns ") + ValueWords(member.result) +
               ", the document wants " + wanted;
    }
    return std::nullopt;
}

// The input of RegisterKind for one kind. The descriptors are borrowed from the SDK object and may
// be fewer than entries, which is the size of the link table.
struct KindTables {
    EntryKind kind;
    std::span<const Link> rows;
    const std::vector<std::unique_ptr<ACEDescriptor>>* descriptors;
    std::size_t entries;
    void (*link)(int number, const LinkedMember& member);
};

int RegisterKind(const KindTables& tables) {
    int refused = 0;
    // Lives for this call only, so linking the same tables again later is not taken for a
    // duplicate.
    std::vector<bool> linked(tables.entries, false);
    for (const Link& row : tables.rows) {
        std::optional<std::string> reason;
        // A negative number wraps to a huge index here; the row.number < 0 test rejects such a row
        // before the index is used.
        const auto index = static_cast<std::size_t>(row.number);
        if (row.number < 0 || index >= tables.entries) {
            reason = "the document has no such entry";
        } else if (linked[index]) {
            reason = "a member is linked to it already";
        } else if (index < tables.descriptors->size()) {
            reason = Disagreement(tables.kind, *(*tables.descriptors)[index], row.member);
        }
        // An entry without a descriptor was reported when it was read; the
        // dispatcher never calls its member, so there is nothing to compare.
        if (reason) {
            ErrorBox("Link check error", "%s ID %d: %s. The member is not linked.",
                     KindTitle(tables.kind), row.number, reason->c_str());
            ++refused;
            continue;
        }
        // Marked only on acceptance: if the first row for number 5 is refused, a later row for 5
        // can still be linked, but once one is accepted the next is a duplicate.
        linked[index] = true;
        tables.link(row.number, row.member);
    }
    return refused;
}

}  // namespace

int RegisterLinks(const LinkTables& links) {
    if (sdk == nullptr) {
        return 0;
    }
    // C++ leaves the order of these three calls open, so boxes for different kinds may appear in
    // any order.
    return RegisterKind({EntryKind::Action, links.actions, &sdk->actionInfos,
                         sdk->actionLinks.size(), &LinkAction}) +
           RegisterKind({EntryKind::Condition, links.conditions, &sdk->conditionInfos,
                         sdk->conditionLinks.size(), &LinkCondition}) +
           RegisterKind({EntryKind::Expression, links.expressions, &sdk->expressionInfos,
                         sdk->expressionLinks.size(), &LinkExpression});
}

// Drops the count of refused rows, since each refusal has already raised its own box.
void LinkHostedObject() {
    const HostedObject* object = InstalledObject();
    if (object != nullptr && object->links != nullptr) {
        RegisterLinks(object->links());
    }
}

}  // namespace Edif
