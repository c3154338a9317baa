// The transcript of a played script: JSON Lines, one object a line, members
// in the order written, so that transcripts compare as plain text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);
// A float as a JSON number (null when it is not finite).
std::string JsonNumber(float value);

// Builds one line: {"key": value, ...}.
class JsonLine {
public:
    JsonLine& Raw(std::string_view key, std::string_view json);
    JsonLine& Text(std::string_view key, std::string_view utf8);
    JsonLine& Integer(std::string_view key, long long value);
    JsonLine& Boolean(std::string_view key, bool value);
    // Writes the line and a line feed, and flushes, so that a transcript is
    // complete up to the last statement even when the module brings the
    // program down.
    void WriteTo(std::FILE* out) const;
    // The object as text, for nesting in another line.
    std::string str() const;

private:
    std::string body_;
};

}  // namespace host
