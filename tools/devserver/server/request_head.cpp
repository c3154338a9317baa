/*
 * Checks a request's head line by line while it is still coming in, and stops at the first line
 * that breaks a limit or leaves the body's length ambiguous. Scan resumes from stored offsets,
 * gives the first line to RequestLine and later ones to HeaderField, and goes on until one of them
 * returns a verdict. The offsets count from the head's start, so each call needs the same head,
 * unchanged but for bytes added at its end, until a reset. SketchHead stands apart: it keeps no
 * state and picks out the method, target and host even from a head that is partial or malformed.
 */
#include "tools/devserver/server/request_head.h"

#include <algorithm>

#include "tools/devserver/base/byte_budgets.h"

namespace kestrove::devserver {

namespace {

constexpr std::size_t kMostLengthDigits = 19;  // every such number fits in 64 bits

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether `name` is `lowercase` but for the case of its ASCII letters, as the
// HTTP library compares field names.
bool IsName(std::string_view name, std::string_view lowercase) {
    // Given both ends of each range, std::equal is false for names of different length. Only
    // `given` is folded, so the second name must be in lower case already.
    return std::equal(
        name.begin(), name.end(), lowercase.begin(), lowercase.end(), [](char given, char wanted) {
            return (given >= 'A' && given <= 'Z' ? given - 'A' + 'a' : given) == wanted;
        });
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes digits only: an empty value, "+5", "-1" and "5, 5" give nullopt. Leading zeros count
// towards the 19 digits. The largest value, nineteen nines, is below 2^64 - 1, so the sum cannot
// overflow.
std::optional<std::uint64_t> ContentLength(std::string_view value) {
    if (value.empty() || value.size() > kMostLengthDigits ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    for (const char digit : value) {
        length = length * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return length;
}

std::string Cut(std::string_view text, std::size_t most) {
    return std::string(text.substr(0, most));
}

}  // namespace

RequestHeadScan::Verdict RequestHeadScan::Refuse(int status, std::string reason) {
    refusal_ = {HeadRefusal::Cause::Head, status, std::move(reason)};
    return Verdict::Refused;
}

RequestHeadScan::Verdict RequestHeadScan::RefuseLongRequestLine() {
    return Refuse(
        414, "the request line is longer than " + std::to_string(kMostRequestLineBytes) + " bytes");
}

RequestHeadScan::Verdict RequestHeadScan::RefuseLongField() {
    return Refuse(
        431, "a header field is longer than " + std::to_string(kMostHeaderLineBytes) + " bytes");
}

RequestHeadScan::Verdict RequestHeadScan::RefuseLargeFields() {
    return Refuse(431, "the request's header fields take more than " +
                           std::to_string(kMostHeaderFieldBytes) + " bytes");
}

// If "GET / HT" comes first, scanned_ becomes 8 and lineStart_ stays 0. Once "TP/1.1" and its CR
// LF follow, the search starts at 8, finds the line feed at 15 and takes bytes 0 to 15 as the
// line; both offsets then become 16. No byte is searched twice.
RequestHeadScan::Verdict RequestHeadScan::Scan(std::string_view head) {
    for (;;) {
        const std::size_t end = head.find('\n', scanned_);
        if (end == std::string_view::npos) {
            // The line goes on: refused once its line end would take it past a limit.
            scanned_ = head.size();
            const std::size_t partial = head.size() - lineStart_;
            if (inRequestLine_) {
                return partial >= kMostRequestLineBytes ? RefuseLongRequestLine()
                                                        : Verdict::Incomplete;
            }
            if (partial >= kMostHeaderLineBytes) {
                return RefuseLongField();
            }
            return fieldBytes_ + partial >= kMostHeaderFieldBytes ? RefuseLargeFields()
                                                                  : Verdict::Incomplete;
        }
        const std::string_view line = head.substr(lineStart_, end + 1 - lineStart_);
        // Moved on before the line is judged, because HeaderField takes lineStart_ as the head's
        // end at the blank line.
        lineStart_ = scanned_ = end + 1;
        // Refuses a bare line feed, which some parsers take for a line end and others do not. The
        // size check covers a line that is nothing but that line feed.
        if (line.size() < 2 || line[line.size() - 2] != '\r') {
            return Refuse(400, "a line of the request's head ends without CR LF");
        }
        if (const std::optional<Verdict> verdict =
                inRequestLine_ ? RequestLine(line) : HeaderField(line)) {
            return *verdict;
        }
    }
}

std::optional<RequestHeadScan::Verdict> RequestHeadScan::RequestLine(std::string_view line) {
    // A line of exactly the limit, its CR LF included, passes here. Scan compares with >= instead,
    // because its partial line still lacks at least the line feed.
    if (line.size() > kMostRequestLineBytes) {
        return RefuseLongRequestLine();
    }
    inRequestLine_ = false;
    // Every "&" after the "?" may begin a parameter (an empty piece is none,
    // so this counts at least as many as the library keeps).
    const std::size_t query = line.find('?');
    // n ampersands separate n + 1 pieces, hence >=. Were the limit 3, "?a=1&b=2&c=3" with two
    // would pass and a third "&" would be refused.
    if (query != std::string_view::npos &&
        static_cast<std::size_t>(std::count(line.begin() + static_cast<std::ptrdiff_t>(query),
                                            line.end(), '&')) >= kMostQueryParameters) {
        return Refuse(
            400, "the query has more than " + std::to_string(kMostQueryParameters) + " parameters");
    }
    return std::nullopt;
}

std::optional<RequestHeadScan::Verdict> RequestHeadScan::HeaderField(std::string_view line) {
    // The blank line's two bytes count as well, and lines without a colon count towards both the
    // bytes and the number of fields.
    fieldBytes_ += line.size();
    if (fieldBytes_ > kMostHeaderFieldBytes) {
        return RefuseLargeFields();
    }
    if (line == "\r\n") {
        // Checked only at the blank line, since the two fields may come in either order. Together
        // they would give the body two possible ends.
        if (contentLength_ && transferEncoding_) {
            return Refuse(400, "the request gives both Content-Length and Transfer-Encoding");
        }
        // Includes the blank line: a request line of 16 bytes, a field of 9 and the final 2 make
        // 27, where the body begins.
        headBytes_ = lineStart_;
        return Verdict::Complete;
    }
    if (line.size() > kMostHeaderLineBytes) {
        return RefuseLongField();
    }
    if (++fields_ > kMostHeaderFields) {
        return Refuse(431, "the request has more than " + std::to_string(kMostHeaderFields) +
                               " header fields");
    }
    // As the library reads a field: the name up to the first colon, the value
    // without the blanks around it; a line without a colon it skips.
    const std::string_view field = WithoutLineEnd(line);
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view name = field.substr(0, colon);
    const std::string_view value = TrimBlanks(field.substr(colon + 1));
    if (IsName(name, "content-length")) {
        const std::optional<std::uint64_t> length = ContentLength(value);
        if (!length) {
            return Refuse(400, "the request's Content-Length is not a number");
        }
        // Repeats of the same number pass, and they are compared as numbers: "5" and "05" agree.
        if (contentLength_ && *contentLength_ != *length) {
            return Refuse(400, "the request gives two different Content-Length values");
        }
        contentLength_ = length;
    } else if (IsName(name, "transfer-encoding")) {
        // The field's presence is enough; its value is not looked at.
        transferEncoding_ = true;
    }
    return std::nullopt;
}

// Copies out at most mostTargetBytes for each part, so the sketch outlives the buffer. Without a
// space, the whole line becomes the method and the target stays empty.
HeadSketch SketchHead(std::string_view head, std::size_t mostTargetBytes) {
    HeadSketch sketch;
    const std::size_t lineEnd = head.find('\n');
    const std::string_view requestLine = WithoutLineEnd(head.substr(0, lineEnd));
    const std::size_t afterMethod = requestLine.find(' ');
    sketch.method = Cut(requestLine.substr(0, afterMethod), mostTargetBytes);
    if (afterMethod != std::string_view::npos) {
        const std::string_view rest = requestLine.substr(afterMethod + 1);
        sketch.target = Cut(rest.substr(0, rest.find(' ')), mostTargetBytes);
    }
    // `start` is the line feed before the field. On an unfinished last line `end` is npos: substr
    // stops at the head's end, and the loop ends after that line.
    for (std::size_t start = lineEnd; start != std::string_view::npos && start + 1 < head.size();) {
        const std::size_t end = head.find('\n', start + 1);
        const std::string_view field = WithoutLineEnd(head.substr(start + 1, end - start - 1));
        // The blank line ends the search, so that a body line beginning with "Host:" is not taken
        // for the field.
        if (field.empty()) {
            break;
        }
        const std::size_t colon = field.find(':');
        if (colon != std::string_view::npos && IsName(field.substr(0, colon), "host")) {
            sketch.host = Cut(TrimBlanks(field.substr(colon + 1)), mostTargetBytes);
            break;
        }
        start = end;
    }
    return sketch;
}

}  // namespace kestrove::devserver
