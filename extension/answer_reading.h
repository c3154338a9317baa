// The reading conventions shared by every expression that reads the current
// answer: navigation under "response", the count rule, the list-element rule
// and the three conversions. Each returns the no-value result (null, 0 or no
// text) for anything missing, of another JSON type or out of range.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace answer {

// root → "response" → keys...; a missing member, or a step through something
// that is not an object, reads as JSON null. `root` may be null.
const nlohmann::json& Member(const nlohmann::json* root,
                             std::initializer_list<std::string_view> keys);

// 0 for null, elements of an array, members of an object, 1 for a single value.
int Count(const nlohmann::json& list);

// Member `key` of element `index` of an array; null when the list is not an
// array, is empty, the index is out of range or negative, or the element is
// not an object.
const nlohmann::json& ElementMember(const nlohmann::json& list, int index, std::string_view key);

// A JSON text's raw UTF-8 bytes, which the text rule widens; nothing for any
// other type.
const std::string* Utf8(const nlohmann::json& value);
// A JSON number cut toward zero to int32 (booleans give 1 and 0); 0 for other
// types and for numbers outside the int32 range.
std::int32_t Integer(const nlohmann::json& value);
// A JSON text read as a signed decimal integer: leading white space, an optional
// sign, digits up to the first other character. 0 without digits or outside
// the int32 range.
std::int32_t IntegerFromText(const nlohmann::json& value);

}  // namespace answer
