#include "tools/devserver/dev/console_log.h"

#include <ctime>

#include "tools/devserver/dev/console_output.h"

namespace kestrove::devserver {

namespace {

constexpr std::string_view kApiRoot = "/api/game/v1_2/";
constexpr std::size_t kLongestPath = 120;
constexpr std::size_t kLongestText = 300;
constexpr std::size_t kLongestNote = 600;
// Room for the games an unknown game's explanation names.
constexpr std::size_t kLongestExplanation = 1000;

// At most `most` bytes of `text`, cut before a UTF-8 sequence rather than in
// it, with control characters (and, where `asciiOnly`, bytes past ASCII) as \xHH.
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
    std::string printable;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (asciiOnly && byte >= 0x80)) {
            printable += "\\x";
            printable += kHex[byte >> 4];
            printable += kHex[byte & 0xF];
        } else {
            printable += c;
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
    return request.fault.is_null() ? outcome : outcome + " (fault)";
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
    std::string line = ClockTime(request.timeMs) + " #" + std::to_string(number) + " " +
                       Printable(path, kLongestPath, true);
    if (!request.player.empty()) {
        line += " player " + Printable(request.player, kLongestText);
    }
    line += ", signature " + request.signature + " -> " + Outcome(request) + "\n";
    return line;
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
