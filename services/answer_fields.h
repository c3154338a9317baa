// What the expressions that read the current answer read, as their
// descriptions say (services/expressions.h): the kind test, the place under
// "response" and the conversion. Anything missing, of another JSON type or out
// of range gives the no-value result, the empty text or 0. What they cannot
// help (running out of memory) the dispatcher catches.
#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "extension/expression_description.h"
#include "extension/extension.h"
#include "platform/text.h"

namespace fields {

// The JSON value `expression` reads, element [index] where it reads a list's
// element; null for an answer of another kind and for anything missing.
const nlohmann::json& Value(const Extension& ext, const ExpressionDescription& expression,
                            int index = 0);

// The value by the text rule.
const WideChar* Text(Extension& ext, const ExpressionDescription& expression, int index = 0);
// The value by the expression's integer rule: a count, a number, a number from
// text or the primary flag.
std::int32_t Integer(const Extension& ext, const ExpressionDescription& expression, int index = 0);

}  // namespace fields
