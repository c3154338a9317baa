// Turning the definition document's entries into the runtime's descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "sdk/document/json_document.h"
#include "sdk/sdk.h"

namespace Edif {

enum class EntryKind { Action, Condition, Expression };

// "action", "condition" or "expression", as messages name the kind.
const char* KindName(EntryKind kind);
// The same with a capital letter, to begin a line.
const char* KindTitle(EntryKind kind);

// Code of an action or condition parameter type; 0 after an error box when the
// name matches nothing. *isFloat tells whether the runtime passes a float.
std::uint16_t ParamsCode(std::string_view typeName, bool* isFloat);
// The same for expression parameters.
std::uint16_t ExpParamsCode(std::string_view typeName, bool* isFloat);
// Code of an expression's return type; 0 after an error box when unmatched.
std::uint16_t ExpReturnTypeCode(std::string_view typeName);

// The descriptor of entry `number` of its kind, or null after an error box.
std::unique_ptr<ACEDescriptor> BuildDescriptor(EntryKind kind, std::size_t number,
                                               const json::Value& entry);

}  // namespace Edif
