/*
 * Turns the events of a played script into output lines. Each event method builds a JSON value and
 * a readable text, and most pass both to Write, which sends the pair to WriteOut for the main
 * stream and the JSON to the optional copy. WriteOut picks one of the two by the format, and an
 * empty readable text means the readable form leaves that event out. Trace lines take their own
 * way, since the main stream and the copy filter them separately. Names are looked up as a line is
 * written, so SetNames affects only later lines.
 */
#include "tools/host/transcript.h"

#include <utility>

#include "tools/host/trace_line_kind.h"

namespace host {
namespace {

constexpr const char* kIndent = "    ";

// The number is a zero-based index into `names`; one outside the list gives an empty text, not an
// error.
std::string NameOf(const std::vector<std::string>& names, int number) {
    return number >= 0 && static_cast<std::size_t>(number) < names.size() ? names[number] : "";
}

// Pads `text` with blanks to `width` characters (UTF-8 code points).
std::string Padded(std::string text, std::size_t width) {
    std::size_t characters = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the top bits 10 and are not counted: "é" is C3 A9, so it
        // counts once and gets three blanks at width 4.
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    if (characters < width) {
        text.append(width - characters, ' ');
    }
    return text;
}

// A text of the module as readable lines: without its final line break, and
// with every further line indented under the first.
std::string Indented(std::string text) {
    // Strips all trailing line breaks first, or the loop below would end the text with an indented
    // blank line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\n') {
            out += kIndent;
            out += kIndent;
        }
    }
    return out;
}

bool Shows(TraceShown shown, TraceLineKind kind) {
    return shown == TraceShown::All ||
           (shown == TraceShown::Warnings && kind == TraceLineKind::Warning);
}

}  // namespace

Transcript::Transcript(std::FILE* out, TranscriptFormat format, std::optional<TraceShown> trace,
                       std::FILE* jsonLinesCopy)
    : out_(out),
      format_(format),
      traceShown_(trace.value_or(format == TranscriptFormat::Readable ? TraceShown::Warnings
                                                                      : TraceShown::None)),
      jsonLinesCopy_(jsonLinesCopy),
      copyTraceShown_(trace.value_or(TraceShown::None)) {}

void Transcript::SetNames(std::vector<std::string> conditions,
                          std::vector<std::string> expressions) {
    conditionNames_ = std::move(conditions);
    expressionNames_ = std::move(expressions);
}

// A nested condition has no readable line, while the JSON line is written either way, without the
// nested flag.
void Transcript::Generated(int condition, bool nested) {
    const std::string name = NameOf(conditionNames_, condition);
    Write({{"generated", condition}}, nested ? ""
                                             : "answer -> condition " + std::to_string(condition) +
                                                   (name.empty() ? "" : ": " + name));
}

// Only a false result shows in the readable form.
void Transcript::ConditionResult(int condition, bool result) {
    Write({{"condition", condition}, {"result", result}},
          result ? "" : kIndent + ("condition " + std::to_string(condition) + " reported false"));
}

void Transcript::Expression(int number, const JsonValue& args, const JsonValue& value) {
    std::string call = "expr " + std::to_string(number);
    if (!args.empty()) {
        std::string list;
        for (const JsonValue& arg : args) {
            list += (list.empty() ? "" : ", ") + LineText(arg);
        }
        call += "(" + list + ")";
    }
    Write({{"expr", number}, {"args", args}, {"value", value}},
          kIndent + Padded(NameOf(expressionNames_, number), 48) + " " + Padded(call, 14) + " = " +
              LineText(value));
}

void Transcript::Box(const std::string& caption, const std::string& text) {
    Write({{"box", caption}, {"text", text}},
          kIndent + ("error box \"" + caption + "\": " + Indented(text)));
}

void Transcript::Trace(const std::string& line) {
    const TraceLineKind kind = KindOfTraceLine(line);
    const JsonValue json = {{"trace", line}};
    // Write is bypassed because the filters can differ: with `trace` unset and a readable main
    // stream, a warning goes there but not to the copy.
    if (Shows(traceShown_, kind)) {
        WriteOut(json, kIndent + ((kind == TraceLineKind::Warning ? "warning: " : "trace: ") +
                                  Indented(line)));
    }
    if (jsonLinesCopy_ != nullptr && Shows(copyTraceShown_, kind)) {
        WriteLine(jsonLinesCopy_, json);
    }
}

void Transcript::Error(const std::string& message) {
    Write({{"error", message}}, "error: " + message);
}

void Transcript::Write(const JsonValue& line, const std::string& readable) {
    WriteOut(line, readable);
    if (jsonLinesCopy_ != nullptr) {
        WriteLine(jsonLinesCopy_, line);
    }
}

void Transcript::WriteOut(const JsonValue& line, const std::string& readable) {
    if (format_ == TranscriptFormat::JsonLines) {
        WriteLine(out_, line);
    } else if (!readable.empty()) {
        const std::string text = readable + "\n";
        std::fwrite(text.data(), 1, text.size(), out_);
        // Flushed per line, so the text reaches the stream's target without waiting for the buffer
        // to fill.
        std::fflush(out_);
    }
}

}  // namespace host
