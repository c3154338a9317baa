// What a played script shows: the module's generated conditions, the runtime's
// reading of each condition, the values of the script's expressions, the
// module's boxes and trace lines, and the host's refusal of the script. Written
// as JSON Lines (the form the tests compare) or in a readable form for people,
// with the names of conditions and expressions from the module's document.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/script_output.h"

namespace host {

enum class TranscriptFormat { JsonLines, Readable };

// Which of the module's trace lines a transcript shows (trace_line_kind.h).
enum class TraceShown { None, Warnings, All };

class Transcript {
public:
    // `trace` unset shows what the format shows by default: the warnings in
    // the readable form, and no trace line in JSON Lines, whose transcripts
    // games compare. `jsonLinesCopy`, when not null, receives every line as
    // JSON Lines as well, whatever the format of `out`, with the trace lines
    // that JSON Lines would show with the same `trace`.
    Transcript(std::FILE* out, TranscriptFormat format, std::optional<TraceShown> trace = {},
               std::FILE* jsonLinesCopy = nullptr);

    // The descriptions the readable form shows, by number; numbers without
    // one are shown alone.
    void SetNames(std::vector<std::string> conditions, std::vector<std::string> expressions);

    // `nested`: generated while the runtime was asking the module about
    // another condition (an answer's "any request finished" comes so), which
    // the readable form shows under that answer rather than as one of its own.
    void Generated(int condition, bool nested);
    void ConditionResult(int condition, bool result);
    void Expression(int number, const JsonValue& args, const JsonValue& value);
    void Box(const std::string& caption, const std::string& text);
    // Every trace line of the module, which shows it or not.
    void Trace(const std::string& line);
    void Error(const std::string& message);

private:
    // `readable` is the line's readable form; empty when it shows nothing.
    void Write(const JsonValue& line, const std::string& readable);
    // To `out` alone, in its format.
    void WriteOut(const JsonValue& line, const std::string& readable);

    std::FILE* out_;
    TranscriptFormat format_;
    TraceShown traceShown_;
    std::FILE* jsonLinesCopy_;
    TraceShown copyTraceShown_;
    std::vector<std::string> conditionNames_;
    std::vector<std::string> expressionNames_;
};

}  // namespace host
