// Decoding of a request's query the way a web form is decoded: a plus sign is
// a blank, %XX is one byte, and the bytes must form UTF-8 text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode.h"

namespace kestrove::devserver {

// Argument name -> decoded value; a name given twice keeps its last value.
using QueryArgs = std::map<std::string, std::string, std::less<>>;

// The decoded text, or nothing for a percent sign without two hexadecimal
// digits after it or for bytes that are not UTF-8.
std::optional<std::string> DecodeFormComponent(std::string_view encoded);

// Splits at "&" and "="; nothing when any name or value fails to decode.
std::optional<QueryArgs> DecodeQuery(std::string_view query);

// Strict UTF-8, as everywhere in the project.
using platform::IsValidUtf8;

}  // namespace kestrove::devserver
