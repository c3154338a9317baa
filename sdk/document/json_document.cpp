#include "sdk/document/json_document.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <vector>

#include "platform/unicode.h"
#include "sdk/document/json_value.h"

namespace Edif::json {
namespace {

// The marker line alone takes three bytes, and the shortest document the
// runtime's own tools write is 23 bytes long; anything shorter was not made by
// them.
constexpr std::size_t kMarkerMinimumBytes = 23;

// The reader walks the text with its own stack, so depth never costs machine
// stack while parsing; the depth limit keeps the finished tree shallow enough
// for the recursive destruction of its nodes and for any reader that recurses.
// The other limits bound the memory a hostile document can make us allocate.
constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxStringBytes = 1u << 20;
constexpr std::size_t kMaxValues = 1u << 18;

void WriteMessage(char* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteMessage(char* error, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(error, kErrorBufferSize, format, arguments);
    va_end(arguments);
}

// A character as the messages show it. The end of the text (and a zero byte
// inside it) is shown as the two characters "\0", so the message is never cut
// short by the terminator it would otherwise carry.
struct Shown {
    explicit Shown(char c) {
        if (c == '\0') {
            text[0] = '\\';
            text[1] = '0';
        } else {
            text[0] = c;
        }
    }
    char text[3] = {};
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Lines count from 1 on the line after the marker (for ParseJson, the first
// line); characters count from 1 at the start of their line, one per UTF-8
// character (continuation bytes do not count), so a position matches what a
// text editor shows.
struct Position {
    int line = 1;
    int column = 1;
};

class Reader {
public:
    Reader(const char* begin, const char* end, char* error)
        : begin_(begin), end_(end), p_(begin), error_(error) {}

    std::unique_ptr<Node> Run();

private:
    // Where the walk goes next. The reader keeps its own stack of open
    // containers, so each step is a plain call and depth costs no machine stack.
    enum class Step { SeekValue, AfterValue, MemberStart, Done, Failed };

    Step SeekValue();
    Step OpenContainer(char bracket, const char* at);
    Step CloseEmptyArray(const char* at);
    Step ReadScalar(char c, const char* at);
    Step AfterValue();
    Step AfterArrayElement();
    Step AfterObjectMember();
    Step MemberStart();

    char Peek() const { return p_ < end_ ? *p_ : '\0'; }
    char PeekAt(std::size_t offset) const {
        return static_cast<std::size_t>(end_ - p_) > offset ? p_[offset] : '\0';
    }
    void SkipWhitespace() {
        while (p_ < end_ && IsWhitespace(*p_)) {
            ++p_;
        }
    }

    Position Locate(const char* at) const;
    // Writes "Line %d, char %d: " and the formatted rest; always returns false.
    bool FailAt(const char* at, const char* format, ...) __attribute__((format(printf, 3, 4)));

    bool OpenValue(std::unique_ptr<Node> node, const char* at);
    bool ReadString(std::string* out);
    bool ReadEscape(std::string* out, const char* quote, std::uint32_t* pendingHigh);
    bool ReadHexCode(const char* quote, std::uint32_t* code);
    bool ReadNumber(std::unique_ptr<Node>* out);
    bool ReadWord(std::unique_ptr<Node>* out);

    const char* begin_;
    const char* end_;
    const char* p_;
    char* error_;
    std::unique_ptr<Node> root_;
    std::vector<Node*> open_;  // containers not yet closed, innermost last
    std::size_t values_ = 0;
};

Position Reader::Locate(const char* at) const {
    Position position;
    const char* lineStart = begin_;
    for (const char* q = begin_; q < at; ++q) {
        if (*q == '\n') {
            ++position.line;
            lineStart = q + 1;
        }
    }
    for (const char* q = lineStart; q < at; ++q) {
        if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
            ++position.column;
        }
    }
    return position;
}

bool Reader::FailAt(const char* at, const char* format, ...) {
    const Position position = Locate(at);
    const int prefix = std::snprintf(error_, kErrorBufferSize, "Line %d, char %d: ", position.line,
                                     position.column);
    if (prefix > 0 && static_cast<std::size_t>(prefix) < kErrorBufferSize) {
        std::va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(error_ + prefix, kErrorBufferSize - prefix, format, arguments);
        va_end(arguments);
    }
    return false;
}

// Hangs a finished or freshly opened value on its parent (or makes it the root).
bool Reader::OpenValue(std::unique_ptr<Node> node, const char* at) {
    if (++values_ > kMaxValues) {
        return FailAt(at, "Too long (caught overflow)");
    }
    if (open_.empty()) {
        root_ = std::move(node);
    } else {
        open_.back()->children.push_back(std::move(node));
    }
    return true;
}

std::unique_ptr<Node> Reader::Run() {
    Step step = Step::SeekValue;
    for (;;) {
        switch (step) {
            case Step::SeekValue:
                step = SeekValue();
                break;
            case Step::AfterValue:
                step = AfterValue();
                break;
            case Step::MemberStart:
                step = MemberStart();
                break;
            case Step::Done:
                return std::move(root_);
            case Step::Failed:
                return nullptr;
        }
    }
}

Reader::Step Reader::SeekValue() {
    SkipWhitespace();
    const char* at = p_;
    const char c = Peek();
    if (p_ < end_ && (c == '{' || c == '[')) {
        return OpenContainer(c, at);
    }
    if (p_ < end_ && c == ']') {
        return CloseEmptyArray(at);
    }
    return ReadScalar(c, at);
}

Reader::Step Reader::OpenContainer(char bracket, const char* at) {
    if (open_.size() >= kMaxDepth) {
        FailAt(at, "Too long (caught overflow)");
        return Step::Failed;
    }
    auto node = std::make_unique<Node>(bracket == '{' ? Kind::Object : Kind::Array);
    Node* container = node.get();
    if (!OpenValue(std::move(node), at)) {
        return Step::Failed;
    }
    open_.push_back(container);
    ++p_;
    return bracket == '{' ? Step::MemberStart : Step::SeekValue;
}

// Closes an empty array, and forgives a comma before the bracket.
Reader::Step Reader::CloseEmptyArray(const char* at) {
    if (open_.empty() || !open_.back()->is(Kind::Array)) {
        FailAt(at, "Unexpected ]");
        return Step::Failed;
    }
    open_.pop_back();
    ++p_;
    return Step::AfterValue;
}

Reader::Step Reader::ReadScalar(char c, const char* at) {
    std::unique_ptr<Node> value;
    bool read = false;
    if (p_ < end_ && c == '"') {
        value = std::make_unique<Node>(Kind::String);
        read = ReadString(&value->text);
    } else if (p_ < end_ && (c == '-' || c == '.' || IsDigit(c))) {
        read = ReadNumber(&value);
    } else if (IsLetter(c)) {
        read = ReadWord(&value);
    } else {
        FailAt(at, "Unexpected %s when seeking value", Shown(c).text);
    }
    if (!read || !OpenValue(std::move(value), at)) {
        return Step::Failed;
    }
    return Step::AfterValue;
}

Reader::Step Reader::AfterValue() {
    SkipWhitespace();
    if (open_.empty()) {
        if (p_ < end_) {
            FailAt(p_, "Trailing garbage: `%s`", Shown(*p_).text);
            return Step::Failed;
        }
        return Step::Done;
    }
    return open_.back()->is(Kind::Array) ? AfterArrayElement() : AfterObjectMember();
}

Reader::Step Reader::AfterArrayElement() {
    const char c = Peek();
    if (p_ < end_ && c == ',') {
        ++p_;
        return Step::SeekValue;
    }
    if (p_ < end_ && c == ']') {
        open_.pop_back();
        ++p_;
        return Step::AfterValue;
    }
    FailAt(p_, "Expected , before %s", Shown(c).text);
    return Step::Failed;
}

Reader::Step Reader::AfterObjectMember() {
    const char c = Peek();
    const bool more = p_ < end_;
    if (more && c == ',') {
        ++p_;
        return Step::MemberStart;
    }
    if (more && c == '}') {
        open_.pop_back();
        ++p_;
        return Step::AfterValue;
    }
    if (more && c == '"') {
        FailAt(p_, "Expected , before \"");
    } else {
        FailAt(p_, "Unexpected `%s` in object", Shown(c).text);
    }
    return Step::Failed;
}

Reader::Step Reader::MemberStart() {
    SkipWhitespace();
    const char c = Peek();
    const bool more = p_ < end_;
    if (more && c == '"') {
        std::string name;
        if (!ReadString(&name)) {
            return Step::Failed;
        }
        SkipWhitespace();
        if (p_ >= end_ || *p_ != ':') {
            FailAt(p_, "Expected : before %s", Shown(Peek()).text);
            return Step::Failed;
        }
        ++p_;
        open_.back()->names.push_back(std::move(name));
        return Step::SeekValue;
    }
    if (more && c == '}') {
        open_.pop_back();
        ++p_;
        return Step::AfterValue;
    }
    if (more && c == ',') {
        // A stray comma between members is forgiven.
        ++p_;
        return Step::MemberStart;
    }
    FailAt(p_, "Unexpected `%s` in object", Shown(c).text);
    return Step::Failed;
}

bool Reader::ReadString(std::string* out) {
    const char* quote = p_;
    ++p_;
    std::uint32_t pendingHigh = 0;  // a high surrogate waiting for its partner
    for (;;) {
        if (p_ >= end_) {
            // The opening quote is where the fault is; the end of the text is
            // usually far away from it.
            const Position position = Locate(quote);
            WriteMessage(error_, "Unexpected EOF in string (at line %d, char %d)", position.line,
                         position.column);
            return false;
        }
        if (out->size() > kMaxStringBytes) {
            return FailAt(quote, "Too long (caught overflow)");
        }
        const char c = *p_++;
        if (c == '\\') {
            if (!ReadEscape(out, quote, &pendingHigh)) {
                return false;
            }
            continue;
        }
        if (pendingHigh != 0) {
            platform::AppendUtf8(*out, platform::kReplacementCharacter);
            pendingHigh = 0;
        }
        if (c == '"') {
            return true;
        }
        // Bytes pass through unchanged, invalid UTF-8 included; the text
        // conversions downstream deal with it.
        out->push_back(c);
    }
}

bool Reader::ReadEscape(std::string* out, const char* quote, std::uint32_t* pendingHigh) {
    if (p_ >= end_) {
        const Position position = Locate(quote);
        WriteMessage(error_, "Unexpected EOF in string (at line %d, char %d)", position.line,
                     position.column);
        return false;
    }
    const char e = *p_++;
    if (e == 'u') {
        std::uint32_t code = 0;
        if (!ReadHexCode(quote, &code)) {
            return false;
        }
        if (platform::IsHighSurrogate(code)) {
            if (*pendingHigh != 0) {
                platform::AppendUtf8(*out, platform::kReplacementCharacter);
            }
            *pendingHigh = code;
        } else if (platform::IsLowSurrogate(code)) {
            if (*pendingHigh != 0) {
                platform::AppendUtf8(*out, platform::CombineSurrogates(*pendingHigh, code));
            } else {
                platform::AppendUtf8(*out, platform::kReplacementCharacter);
            }
            *pendingHigh = 0;
        } else {
            if (*pendingHigh != 0) {
                platform::AppendUtf8(*out, platform::kReplacementCharacter);
                *pendingHigh = 0;
            }
            platform::AppendUtf8(*out, code);
        }
        return true;
    }
    if (*pendingHigh != 0) {
        platform::AppendUtf8(*out, platform::kReplacementCharacter);
        *pendingHigh = 0;
    }
    switch (e) {
        case 'b':
            out->push_back('\b');
            break;
        case 'f':
            out->push_back('\f');
            break;
        case 'n':
            out->push_back('\n');
            break;
        case 'r':
            out->push_back('\r');
            break;
        case 't':
            out->push_back('\t');
            break;
        default:
            // '"', '\\' and '/' stand for themselves; so does any other escaped
            // character, which costs nothing to accept.
            out->push_back(e);
            break;
    }
    return true;
}

bool Reader::ReadHexCode(const char* quote, std::uint32_t* code) {
    for (int i = 0; i < 4; ++i) {
        if (p_ >= end_) {
            const Position position = Locate(quote);
            WriteMessage(error_, "Unexpected EOF in string (at line %d, char %d)", position.line,
                         position.column);
            return false;
        }
        const int digit = platform::HexDigitValue(*p_);
        if (digit < 0) {
            const Position position = Locate(p_);
            WriteMessage(error_, "Invalid character value `%s` (at line %d, char %d)",
                         Shown(*p_).text, position.line, position.column);
            return false;
        }
        *code = (*code << 4) | static_cast<std::uint32_t>(digit);
        ++p_;
    }
    return true;
}

bool Reader::ReadNumber(std::unique_ptr<Node>* out) {
    const char* start = p_;
    if (Peek() == '-') {
        ++p_;
    }
    if (p_ < end_ && *p_ == '.') {
        return FailAt(p_, "Expected digit before `.`");
    }
    if (!IsDigit(Peek())) {
        return FailAt(p_, "Unexpected %s when seeking value", Shown(Peek()).text);
    }
    if (*p_ == '0' && IsDigit(PeekAt(1))) {
        return FailAt(p_, "Unexpected `0` before `%c`", p_[1]);
    }
    while (IsDigit(Peek())) {
        ++p_;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (!IsDigit(Peek())) {
            return FailAt(p_, "Expected digit after `.`");
        }
        while (IsDigit(Peek())) {
            ++p_;
        }
        integral = false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
            ++p_;
        }
        if (!IsDigit(Peek())) {
            return FailAt(p_, "Expected digit after `e`");
        }
        while (IsDigit(Peek())) {
            ++p_;
        }
        integral = false;
    }
    const bool negative = *start == '-';
    if (integral) {
        auto node = std::make_unique<Node>(Kind::Integer);
        const auto result = std::from_chars(start, p_, node->integerValue);
        if (result.ec == std::errc::result_out_of_range) {
            // Saturate rather than fail: the document never needs such numbers.
            node->integerValue = negative ? std::numeric_limits<std::int64_t>::min()
                                          : std::numeric_limits<std::int64_t>::max();
        }
        *out = std::move(node);
        return true;
    }
    auto node = std::make_unique<Node>(Kind::Float);
    const auto result = std::from_chars(start, p_, node->floatValue);
    if (result.ec == std::errc::result_out_of_range) {
        const char* exponent = start;
        while (exponent < p_ && *exponent != 'e' && *exponent != 'E') {
            ++exponent;
        }
        const bool tiny = exponent + 1 < p_ && exponent[1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        node->floatValue = negative ? -magnitude : magnitude;
    }
    *out = std::move(node);
    return true;
}

bool Reader::ReadWord(std::unique_ptr<Node>* out) {
    const char* start = p_;
    while (IsLetter(Peek())) {
        ++p_;
    }
    const std::string_view word(start, static_cast<std::size_t>(p_ - start));
    if (word == "true" || word == "false") {
        auto node = std::make_unique<Node>(Kind::Boolean);
        node->booleanValue = word == "true";
        *out = std::move(node);
        return true;
    }
    if (word == "null") {
        *out = std::make_unique<Node>(Kind::Null);
        return true;
    }
    return FailAt(start, "Unknown value");
}

bool PassesMarkerRule(const char* bytes, std::size_t count) {
    if (bytes == nullptr || count < kMarkerMinimumBytes || bytes[0] != '/' || bytes[1] != '/') {
        return false;
    }
    const void* lineFeed = std::memchr(bytes + 2, '\n', count - 2);
    if (lineFeed == nullptr) {
        return false;
    }
    for (const char* q = bytes + 2; q < static_cast<const char*>(lineFeed); ++q) {
        if (!IsDigit(*q)) {
            return false;
        }
    }
    return true;
}

// `withMarker`: the text begins with the marker line, and lines count from
// the one after it.
std::unique_ptr<Value> Parse(const char* bytes, std::size_t count, char* error, bool withMarker) {
    char scratch[kErrorBufferSize];
    if (error == nullptr) {
        error = scratch;
    }
    error[0] = '\0';
    try {
        // Before the marker: what is too large is refused as such whatever it
        // starts with (a file read within the limit hands over only its start).
        if (count > kMaxDocumentBytes) {
            WriteMessage(error, "JSON was too large; more than %u bytes.",
                         static_cast<unsigned>(kMaxDocumentBytes));
            return nullptr;
        }
        const char* body = bytes;
        if (withMarker) {
            if (!PassesMarkerRule(bytes, count)) {
                WriteMessage(error, "JSON was not minified; does not start with //.");
                return nullptr;
            }
            body = static_cast<const char*>(std::memchr(bytes + 2, '\n', count - 2)) + 1;
        }
        Reader reader(body, bytes + count, error);
        std::unique_ptr<Node> root = reader.Run();
        if (root == nullptr && error[0] == '\0') {
            WriteMessage(error, "Unknown error");
        }
        return root;
    } catch (const std::bad_alloc&) {
        WriteMessage(error, "Memory allocation failure");
    } catch (...) {
        WriteMessage(error, "Unknown error");
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Value> ParseDocument(const char* bytes, std::size_t count,
                                     char error[kErrorBufferSize]) {
    return Parse(bytes, count, error, true);
}

std::unique_ptr<Value> ParseJson(const char* bytes, std::size_t count,
                                 char error[kErrorBufferSize]) {
    return Parse(bytes, count, error, false);
}

}  // namespace Edif::json
