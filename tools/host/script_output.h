// The transcript's JSON Lines: one object a line, members in the order they
// were added and laid out as `{"key": value, "key": [a, b]}`, so that
// transcripts compare as plain text. Values are serialized by nlohmann JSON;
// the layout is the transcript's own, and so are the spellings of backspace,
// form feed and DEL in texts (\u0008, \u000c, \u007f).
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

// Keeps its members in the order they were added.
using JsonValue = nlohmann::ordered_json;

// `value` in the transcript's layout. Every number with a fraction in a
// transcript is one of the runtime's 32-bit floats, written as the shortest
// text that reads back as that float (null when it is not finite).
std::string LineText(const JsonValue& value);

// Writes LineText(line) and a line feed, and flushes, so that a transcript is
// complete up to the last statement even when the module brings the program
// down.
void WriteLine(std::FILE* out, const JsonValue& line);

}  // namespace host
