// The check of a request head as it comes in, before the HTTP library parses
// it: the library keeps every header field and query parameter in an entry of
// a map, so their number and size are checked here first (base/byte_budgets.h),
// and so is what decides where the request ends: two different
// Content-Length values, or one beside Transfer-Encoding, would let a body
// be read as a request of its own. The lines are split as the library splits
// them (at each line feed), and a line that does not end with CR LF, which
// the library would skip, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrove::devserver {

// Why a request is answered with a refusal before it is parsed.
struct HeadRefusal {
    enum class Cause {
        Head,                // its head breaks a limit or a rule: 400, 414 or 431
        Budget,              // the service holds all the requests it keeps room for: 503
        TlsOnPlainPort,      // a TLS handshake came to the plain-HTTP port
        PlainHttpOnTlsPort,  // a plain-HTTP request came to the TLS port
    };
    Cause cause = Cause::Head;
    int status = 400;
    std::string reason;  // a phrase in lowercase without a full stop: "the request has ..."
};

class RequestHeadScan {
public:
    enum class Verdict { Incomplete, Complete, Refused };

    // Looks at `head`, the bytes from the head's first on as they have come
    // so far (those looked at before included), going on where it stopped.
    Verdict Scan(std::string_view head);
    // Forgets the head, for the next request of a connection.
    void Reset() { *this = RequestHeadScan(); }

    // Once Complete: the head's bytes, its blank line included, and the body's
    // length as Content-Length gives it (0 without one).
    std::size_t HeadBytes() const { return headBytes_; }
    std::uint64_t BodyBytes() const { return contentLength_.value_or(0); }
    // Once Refused.
    const HeadRefusal& Refusal() const { return refusal_; }

private:
    Verdict Refuse(int status, std::string reason);
    Verdict RefuseLongRequestLine();
    Verdict RefuseLongField();
    Verdict RefuseLargeFields();
    // Checks a whole line (its line end included); a verdict, or nothing to go on.
    std::optional<Verdict> RequestLine(std::string_view line);
    std::optional<Verdict> HeaderField(std::string_view line);

    std::size_t lineStart_ = 0;  // of the line being scanned
    std::size_t scanned_ = 0;    // how far the search for its end has come
    bool inRequestLine_ = true;
    std::size_t fieldBytes_ = 0;
    std::size_t fields_ = 0;
    std::optional<std::uint64_t> contentLength_;
    bool transferEncoding_ = false;
    std::size_t headBytes_ = 0;
    HeadRefusal refusal_;
};

// What a head shows of its request, for the log of a refused one: the method,
// the target (at most `mostTargetBytes` of it) and the Host field, each ""
// where the head does not hold it (yet). Never throws on any bytes.
struct HeadSketch {
    std::string method;
    std::string target;
    std::string host;
};
HeadSketch SketchHead(std::string_view head, std::size_t mostTargetBytes);

}  // namespace kestrove::devserver
