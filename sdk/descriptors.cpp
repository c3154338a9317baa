/*
 * Turns one action, condition or expression entry of the JSON document into an ACEDescriptor.
 * BuildDescriptor checks the entry's shape, allocates the descriptor and translates each type name
 * into its numeric code through the tables below, ignoring case. A malformed entry, too many
 * parameters or a failed allocation shows an error box and gives null. An unknown type name also
 * shows a box, but its code becomes 0 and the building goes on.
 */
#include "sdk/descriptors.h"

#include <new>
#include <string>

#include "sdk/ascii_case.h"
#include "sdk/diagnostics.h"

namespace Edif {
namespace {

// The code alone does not tell a float from an integer: "Float" and "Integer" are both 22 in
// kParams. `isFloat` keeps them apart, and BuildDescriptor records it in `floatBits`.
struct TypeCode {
    std::string_view name;
    std::uint16_t code;
    bool isFloat;
};

// Several names may share a code, as "Colour" and "Color" do. Names are compared whole, so the
// order of the rows does not matter while each name appears once.
constexpr TypeCode kParams[] = {
    {"Text", 45, false},
    {"String", 45, false},
    {"Filename", 40, false},
    {"File", 40, false},
    {"Float", 22, true},
    {"Integer", 22, false},
    {"Unsigned Integer", 22, false},
    {"Object", 1, false},
    {"Time", 2, false},
    {"Position", 8, false},
    {"Create", 9, false},
    {"SysCreate", 20, false},
    {"Animation", 10, false},
    {"Nop", 11, false},
    {"Player", 12, false},
    {"Every", 13, false},
    {"Key", 14, false},
    {"Speed", 15, false},
    {"JoyDirection", 17, false},
    {"Shoot", 18, false},
    {"Zone", 19, false},
    {"Comparison", 23, false},
    {"StringComparison", 46, false},
    {"Colour", 24, false},
    {"Color", 24, false},
    {"Frame", 26, false},
    {"SampleLoop", 27, false},
    {"MusicLoop", 28, false},
    {"NewDirection", 29, false},
    {"TextNumber", 30, false},
    {"Click", 31, false},
    {"Program", 33, false},
};

// Expression parameters have their own numbering: "Text" is 3 here, 45 in kParams and 1 in
// kExpReturnTypes, so the tables cannot stand in for each other.
constexpr TypeCode kExpParams[] = {
    {"Text", 3, false},    {"String", 3, false},           {"Float", 1, true},
    {"Integer", 1, false}, {"Unsigned Integer", 1, false},
};

// `isFloat` is false even for "Float", since ExpReturnTypeCode reads only the code.
constexpr TypeCode kExpReturnTypes[] = {
    {"Integer", 0, false}, {"Float", 2, false}, {"Text", 1, false},
    {"String", 1, false},  {"Short", 0, false}, {"Unsigned Integer", 0, false},
};

// The array's size is deduced, so a row can be added to a table without changing a count. The
// result points into the table, or is null when no name matches.
template <std::size_t N>
const TypeCode* Find(const TypeCode (&table)[N], std::string_view name) {
    for (const TypeCode& entry : table) {
        if (EqualsIgnoringCase(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

// The number after "Custom", read the way the C library's atoi reads it:
// leading blanks, an optional sign, digits up to the first non-digit.
long CustomNumber(std::string_view rest) {
    // Text without digits gives 0, and whatever follows the digits is ignored: " 12ab" gives 12
    // and "-3" gives -3.
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || (rest[i] >= '\t' && rest[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
        negative = rest[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        // Past 16 bits the code wraps anyway; stop growing long before overflow.
        if (value < 1000000000L) {
            value = value * 10 + (rest[i] - '0');
        }
    }
    return negative ? -value : value;
}

struct KindTexts {
    const char* readTitle;
    const char* notObject;
    const char* tooMany;
    const char* createTitle;
    const char* notAllocated;
};

// The `notObject`, `tooMany` and `notAllocated` texts are formats with one %zu, so each must be
// given exactly one std::size_t. The titles take no argument.
const KindTexts& TextsFor(EntryKind kind) {
    static const KindTexts action{
        "Error reading action JSON", "Invalid JSON reference for action ID %zu, expected object.",
        "Too many parameters in action ID %zu.", "Error creating action info",
        "Could not allocate memory for action ID %zu return."};
    static const KindTexts condition{
        "Error reading condition JSON",
        "Invalid JSON reference for condition ID %zu, expected a JSON object.",
        "Too many parameters in condition ID %zu.", "Error creating condition info",
        "Could not allocate memory for condition ID %zu return."};
    static const KindTexts expression{
        "Error reading expression JSON",
        "Invalid JSON reference for expression ID %zu, expected a JSON object.",
        "Too many JSON parameters in expression ID %zu.", "Error creating expression info",
        "Could not allocate memory for expression ID %zu return."};
    switch (kind) {
        case EntryKind::Action:
            return action;
        case EntryKind::Condition:
            return condition;
        case EntryKind::Expression:
            // Expression leaves the switch and shares the final return, so every path returns a
            // valid reference.
            break;
    }
    return expression;
}

// The message formats take the name through %s; the view is not terminated.
std::string Terminated(std::string_view name) {
    return std::string(name);
}

}  // namespace

const char* KindName(EntryKind kind) {
    switch (kind) {
        case EntryKind::Action:
            return "action";
        case EntryKind::Condition:
            return "condition";
        case EntryKind::Expression:
            break;
    }
    return "expression";
}

const char* KindTitle(EntryKind kind) {
    switch (kind) {
        case EntryKind::Action:
            return "Action";
        case EntryKind::Condition:
            return "Condition";
        case EntryKind::Expression:
            break;
    }
    return "Expression";
}

std::uint16_t ParamsCode(std::string_view typeName, bool* isFloat) {
    *isFloat = false;
    if (const TypeCode* entry = Find(kParams, typeName)) {
        *isFloat = entry->isFloat;
        return entry->code;
    }
    // Tried only after the table. "Custom5" gives 1005 and "custom" alone gives 1000; the sum is
    // cut to 16 bits, so "Custom65000" gives 66000 - 65536 = 464.
    if (StartsWithIgnoringCase(typeName, "Custom")) {
        return static_cast<std::uint16_t>(1000 + CustomNumber(typeName.substr(6)));
    }
    ErrorBox("DarkEdif Params error",
             "Error reading parameter type \"%s\", couldn't match it to a Params value.",
             Terminated(typeName).c_str());
    return 0;
}

// Unlike ParamsCode, this has no "Custom" form, so such a name is reported as unknown.
std::uint16_t ExpParamsCode(std::string_view typeName, bool* isFloat) {
    *isFloat = false;
    if (const TypeCode* entry = Find(kExpParams, typeName)) {
        *isFloat = entry->isFloat;
        return entry->code;
    }
    ErrorBox("DarkEdif ExpParams error",
             "Error reading expression parameter type \"%s\", couldn't match it to a ExpParams "
             "value.",
             Terminated(typeName).c_str());
    return 0;
}

std::uint16_t ExpReturnTypeCode(std::string_view typeName) {
    if (const TypeCode* entry = Find(kExpReturnTypes, typeName)) {
        return entry->code;
    }
    // The 0 returned after this message is also the code of "Integer", so a caller cannot tell an
    // unknown type from the value.
    ErrorBox("DarkEdif ExpReturnType error",
             "Error reading expression return type \"%s\", couldn't match it to a ExpReturnType "
             "value.",
             Terminated(typeName).c_str());
    return 0;
}

std::unique_ptr<ACEDescriptor> BuildDescriptor(EntryKind kind, std::size_t number,
                                               const json::Value& entry) {
    const KindTexts& texts = TextsFor(kind);
    if (!entry.is(json::Kind::Object)) {
        ErrorBox(texts.readTitle, texts.notObject, number);
        return nullptr;
    }
    const json::Value& parameters = entry["Parameters"];
    // A "Parameters" that is not an array counts as no parameters, without an error.
    const std::size_t count = parameters.is(json::Kind::Array) ? parameters.size() : 0;
    // The loop at the end writes `params[i]` without a check of its own, so the count has to be
    // limited here.
    if (count > static_cast<std::size_t>(kMaxParams)) {
        ErrorBox(texts.readTitle, texts.tooMany, number);
        return nullptr;
    }
    // The non-throwing form returns null on failure, which lets the error box below report it
    // instead of an exception leaving the function.
    std::unique_ptr<ACEDescriptor> descriptor(new (std::nothrow) ACEDescriptor());
    if (descriptor == nullptr) {
        ErrorBox(texts.createTitle, texts.notAllocated, number);
        return nullptr;
    }
    descriptor->number = static_cast<std::uint16_t>(number);
    descriptor->paramCount = static_cast<std::uint16_t>(count);
    if (kind == EntryKind::Condition) {
        const json::Value& triggered = entry["Triggered"];
        // Only a JSON true counts as triggered; the string "true" or the number 1 is treated like
        // false.
        const bool isTriggered = triggered.is(json::Kind::Boolean) && triggered.boolean();
        descriptor->flagsOrReturn = isTriggered ? 0 : 0x0220;
    } else if (kind == EntryKind::Expression) {
        descriptor->flagsOrReturn = ExpReturnTypeCode(entry["Returns"].string());
    }
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& parameter = parameters[i];
        const json::Value& typeName = parameter[std::size_t{0}];
        // A parameter is expected to be an array that starts with its type name. Otherwise the
        // name is empty, which matches no table row: the error is shown, the code is 0 and the
        // parameter keeps its place, so later ones do not shift.
        const std::string_view name =
            parameter.is(json::Kind::Array) && typeName.is(json::Kind::String) ? typeName.string()
                                                                               : std::string_view();
        bool isFloat = false;
        descriptor->params[i] = kind == EntryKind::Expression ? ExpParamsCode(name, &isFloat)
                                                              : ParamsCode(name, &isFloat);
        if (isFloat) {
            // Bit i stands for parameter i: floats at positions 0 and 2 give 1 | 4 = 5.
            descriptor->floatBits = static_cast<std::uint16_t>(descriptor->floatBits | (1u << i));
        }
    }
    return descriptor;
}

}  // namespace Edif
