#include "tools/devserver/dev/console_log.h"

#include <ctime>

#include "platform/unicode.h"
#include "tools/devserver/dev/console_output.h"

namespace kestrove::devserver {

namespace {

constexpr std::string_view kApiRoot = "/api/game/v1_2/";
constexpr std::size_t kLongestPath = 120;
constexpr std::size_t kLongestText = 300;
constexpr std::size_t kLongestNote = 600;
// Room for the games an unknown game's explanation names.
constexpr std::size_t kLongestExplanation = 1000;

// The bytes of the well-formed UTF-8 sequence that `text` begins with, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
    platform::Utf8Lead lead;
    if (!platform::ReadUtf8Lead(static_cast<unsigned char>(text[0]), &lead)) {
        return 0;
    }
    const std::size_t length = 1 + static_cast<std::size_t>(lead.continuations);
    return length <= text.size() && platform::IsValidUtf8(text.substr(0, length)) ? length : 0;
}

// At most `most` bytes of `text`, cut before a UTF-8 sequence rather than in
// it, with control characters as escapes, so that a request cannot drive the
// terminal: C0 and DEL as \xHH, C1 (U+0080 to U+009F, CSI among them) as
// \u00HH, and a byte that is not part of well-formed UTF-8 as \xHH, since a
// terminal that reads bytes as Latin-1 takes 0x9B for CSI as well. Where
// `asciiOnly`, every byte past ASCII is \xHH.
std::string Printable(std::string_view text, std::size_t most, bool asciiOnly = false) {
    bool cut = false;
    if (text.size() > most) {
        std::size_t end = most;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text = text.substr(0, end);
        cut = true;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    const auto escape = [](std::string& out, const char* prefix, unsigned char byte) {
        out += prefix;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    std::string printable;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(printable, "\\x", byte);
            } else {
                printable += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        const std::size_t length = asciiOnly ? 0 : Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            escape(printable, "\\x", byte);
            ++i;
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            escape(printable, "\\u00", static_cast<unsigned char>(text[i + 1]));
            i += length;
        } else {
            printable.append(text.substr(i, length));
            i += length;
        }
    }
    return cut ? printable + "..." : printable;
}

std::string ClockTime(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::string Outcome(const LoggedRequest& request) {
    if (request.status == 0) {
        return "closed without an answer (fault)";
    }
    if (!request.success) {
        return "HTTP " + std::to_string(request.status) + ", body from a fault";
    }
    std::string outcome =
        *request.success ? "success" : "refused: " + Printable(request.message, kLongestText);
    if (!request.explanation.empty()) {
        outcome += " (" + Printable(request.explanation, kLongestExplanation) + ")";
    }
    if (request.status != 200) {
        outcome += ", HTTP " + std::to_string(request.status);
    }
    return request.fault ? outcome + " (fault)" : outcome;
}

// ", signature VERDICT", and for an invalid one its likely cause in brief, as
// the dashboard explains it (api/signature_hint.h).
std::string Signature(const LoggedRequest& request) {
    std::string verdict = ", signature " + request.signature;
    if (request.signatureHint.is_object() && request.signatureHint.contains("brief") &&
        request.signatureHint["brief"].is_string()) {
        verdict +=
            " (" + Printable(request.signatureHint["brief"].get<std::string>(), kLongestText) + ")";
    }
    return verdict;
}

}  // namespace

std::string ConsoleLine(std::uint64_t number, const LoggedRequest& request) {
    std::string_view path = request.path;
    if (path.starts_with(kApiRoot)) {
        path.remove_prefix(kApiRoot.size());
        if (path.ends_with('/')) {
            path.remove_suffix(1);
        }
    }
    std::string line = ClockTime(request.timeMs) + " #" + std::to_string(number) + " ";
    if (!request.problem.empty()) {
        // No request came, only the connection: what was wrong with it.
        return line + "refused a connection (HTTP " + std::to_string(request.status) +
               "): " + Printable(request.problem, kLongestNote) + "\n";
    }
    line += Printable(path, kLongestPath, true);
    if (!request.player.empty()) {
        line += " player " + Printable(request.player, kLongestText);
    }
    return line + Signature(request) + " -> " + Outcome(request) + "\n";
}

void ConsoleLog::Write(std::uint64_t number, const LoggedRequest& request) {
    Emit(ConsoleLine(number, request));
}

void ConsoleLog::Note(std::int64_t timeMs, const std::string& text) {
    Emit(ClockTime(timeMs) + " " + Printable(text, kLongestNote) + "\n");
}

void ConsoleLog::Emit(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!ConsoleTakesMore(fd_)) {
        ++dropped_;
        return;
    }
    if (dropped_ > 0) {
        const std::string note = "(" + std::to_string(dropped_) +
                                 " request lines not shown: the console was not read in time)\n";
        dropped_ = 0;
        WriteWhole(fd_, note);
    }
    if (!WriteWhole(fd_, line)) {
        ++dropped_;
    }
}

}  // namespace kestrove::devserver
