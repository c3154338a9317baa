/*
 * Turns a script's text into a list of statements, or into one error text that names the line.
 * ParseScript cuts the text into lines, each line is split into tokens, and the tokens become one
 * statement that goes either into the list or into the body of the open `on` block. The helpers
 * below it report a problem by throwing ScriptError; ParseScript alone catches it and adds the
 * line number. The first error ends the parse, and nothing parsed before it is kept.
 */
#include "tools/host/script_parser.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/text_conversion.h"
#include "platform/unicode.h"

namespace host {
namespace {

// One piece of a line. `quoted` decides which of the two strings counts and keeps 5 and "5" apart,
// so test it before reading either: an empty quoted text leaves both strings empty.
struct Token {
    bool quoted = false;
    std::string raw;  // a bare word as written
    WideString text;  // a quoted text, escapes resolved
};

// Thrown only inside the parser, turned into the script's error text.
struct ScriptError {
    std::string message;
};

// Reads the quoted text that starts at line[*i] (the opening quote) and leaves
// *i after the closing quote.
WideString ReadQuoted(const std::string& line, std::size_t* i) {
    WideString text;
    // Bytes are gathered here because a UTF-8 character may span several of them and cannot be
    // converted one byte at a time.
    std::string plain;  // UTF-8 written as is, converted in runs
    // Must run before anything is appended to `text` directly, or the pending bytes would land
    // behind it.
    auto flush = [&] {
        text += platform::Utf8ToWide(plain);
        plain.clear();
    };
    // Works on a copy of the position; the caller's index moves only once the closing quote is
    // found.
    std::size_t at = *i + 1;
    while (true) {
        if (at >= line.size()) {
            throw ScriptError{"a text is not closed with \""};
        }
        // Comparing single bytes is enough: every byte of a multi-byte UTF-8 character is 0x80 or
        // above, so none can pass for a quote or a backslash.
        const char c = line[at];
        if (c == '"') {
            break;
        }
        if (c != '\\') {
            plain += c;
            ++at;
            continue;
        }
        if (at + 1 >= line.size()) {
            throw ScriptError{"a text ends in \\"};
        }
        const char escape = line[at + 1];
        // Past the backslash and the letter, so `at` now stands on the first hexadecimal digit, if
        // the escape takes any. Each `continue` in the switch goes on with the outer loop.
        at += 2;
        switch (escape) {
            case '"':
                plain += '"';
                continue;
            case '\\':
                plain += '\\';
                continue;
            case 'n':
                plain += '\n';
                continue;
            case 'r':
                plain += '\r';
                continue;
            case 't':
                plain += '\t';
                continue;
            case 'x':
            case 'u': {
                // The digit count is fixed, so what follows is ordinary text: \x414 is the unit
                // 0x41 (4 * 16 + 1 = 65, "A") and then the character "4". \xE9 is the code unit
                // U+00E9, not a UTF-8 byte.
                const std::size_t digits = escape == 'x' ? 2 : 4;
                unsigned unit = 0;
                for (std::size_t k = 0; k < digits; ++k) {
                    const int d = at + k < line.size() ? platform::HexDigitValue(line[at + k]) : -1;
                    if (d < 0) {
                        throw ScriptError{std::string("\\") + escape + " needs " +
                                          std::to_string(digits) + " hexadecimal digits"};
                    }
                    unit = unit * 16 + static_cast<unsigned>(d);
                }
                at += digits;
                // One UTF-16 code unit of that value, even half a surrogate pair:
                // scripts must be able to hand the module any text at all.
                flush();
                text += static_cast<WideChar>(unit);
                continue;
            }
            default:
                throw ScriptError{std::string("unknown escape \\") + escape};
        }
    }
    flush();
    *i = at + 1;
    return text;
}

// Splits one line into tokens; a blank or comment-only line gives none. Blanks between tokens are
// optional where a quote begins or ends one: on"a"b is three tokens. A "#" inside quotes stays
// text, since ReadQuoted consumes it. Skipping '\r' lets files with CR LF line ends parse alike.
std::vector<Token> Tokenize(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token token;
            token.quoted = true;
            token.text = ReadQuoted(line, &i);
            tokens.push_back(std::move(token));
        } else {
            Token token;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#' && line[i] != '"') {
                token.raw += line[i++];
            }
            tokens.push_back(std::move(token));
        }
    }
    return tokens;
}

// Takes the whole word or nothing: 12abc and 1.5 stop early and are refused, as is 2147483648,
// which is one above the range.
std::optional<std::int32_t> ParseInteger(const std::string& word) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // std::from_chars reads a minus sign but no plus sign, so the plus is stepped over here.
    if (first != last && *first == '+') {
        ++first;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> ParseFloat(const std::string& word) {
    // A point or an exponent is required, so an integer out of range is not quietly rounded to a
    // float. The list of permitted characters keeps out what strtof would also read, such as
    // "inf", "nan" and hexadecimal floats.
    if (word.find_first_of(".eE") == std::string::npos ||
        word.find_first_of("0123456789") == std::string::npos ||
        word.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return std::nullopt;
    }
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number. 1e39 is refused as too large for a float.
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The spelling alone picks the type: 5 is an integer, 5.0 and 5e0 are floats, "5" is a text. No
// word passes both number parsers.
ScriptValue Argument(const Token& token) {
    if (token.quoted) {
        return token.text;
    }
    if (const auto integer = ParseInteger(token.raw)) {
        return *integer;
    }
    if (const auto real = ParseFloat(token.raw)) {
        return *real;
    }
    throw ScriptError{"bad argument \"" + token.raw +
                      "\": expected an integer, a float or a quoted text"};
}

// Quoted digits are refused too. The upper limit is that of a 32-bit integer, through
// ParseInteger.
int WholeNumber(const Token& token, const char* what, int least) {
    const auto value = token.quoted ? std::nullopt : ParseInteger(token.raw);
    if (!value || *value < least) {
        throw ScriptError{std::string("bad ") + what + " \"" +
                          (token.quoted ? platform::WideToUtf8(token.text) : token.raw) +
                          "\": expected a whole number of at least " + std::to_string(least)};
    }
    return *value;
}

// Both bounds include the statement's own word, so `on N` is a count of 2.
void ExpectCount(const std::vector<Token>& tokens, std::size_t least, std::size_t most,
                 const char* usage) {
    if (tokens.size() < least || tokens.size() > most) {
        throw ScriptError{std::string("expected ") + usage};
    }
}

// Needs at least one token, which ParseScript ensures by skipping empty lines. Knows nothing of
// open blocks: "end" and the rules for a block's body are handled by the caller.
ScriptStatement ParseStatement(const std::vector<Token>& tokens, int line) {
    ScriptStatement statement;
    statement.line = line;
    const std::string& word = tokens[0].raw;
    if (tokens[0].quoted) {
        throw ScriptError{"a statement cannot begin with a text"};
    }
    if (word == "property") {
        ExpectCount(tokens, 3, 3, "property \"TITLE\" \"VALUE\"");
        if (!tokens[1].quoted || !tokens[2].quoted) {
            throw ScriptError{"expected property \"TITLE\" \"VALUE\""};
        }
        statement.kind = ScriptStatement::Kind::Property;
        statement.title = platform::WideToUtf8(tokens[1].text);
        statement.value = platform::WideToUtf8(tokens[2].text);
    } else if (word == "editdata") {
        ExpectCount(tokens, 2, 2, "editdata \"FILE\"");
        if (!tokens[1].quoted) {
            throw ScriptError{"expected editdata \"FILE\""};
        }
        statement.kind = ScriptStatement::Kind::EditData;
        statement.value = platform::WideToUtf8(tokens[1].text);
    } else if (word == "create" || word == "destroy") {
        ExpectCount(tokens, 1, 1, word == "create" ? "create alone" : "destroy alone");
        statement.kind =
            word == "create" ? ScriptStatement::Kind::Create : ScriptStatement::Kind::Destroy;
    } else if (word == "on") {
        ExpectCount(tokens, 2, 2, "on N");
        statement.kind = ScriptStatement::Kind::On;
        statement.number = WholeNumber(tokens[1], "condition number", 0);
    } else if (word == "action" || word == "expr") {
        // The upper bound is the line's own length, so any number of arguments passes here.
        ExpectCount(tokens, 2, tokens.size(),
                    word == "action" ? "action N ARGS..." : "expr N ARGS...");
        statement.kind =
            word == "action" ? ScriptStatement::Kind::Action : ScriptStatement::Kind::Expression;
        statement.number =
            WholeNumber(tokens[1], word == "action" ? "action number" : "expression number", 0);
        for (std::size_t i = 2; i < tokens.size(); ++i) {
            statement.args.push_back(Argument(tokens[i]));
        }
    } else if (word == "frame") {
        ExpectCount(tokens, 1, 2, "frame [K]");
        statement.kind = ScriptStatement::Kind::Frame;
        // Without K the statement keeps its default of one frame; 0 is accepted and runs none.
        if (tokens.size() == 2) {
            statement.frames = WholeNumber(tokens[1], "frame count", 0);
        }
    } else if (word == "wait") {
        ExpectCount(tokens, 2, 4, "wait N [MS] [COUNT]");
        statement.kind = ScriptStatement::Kind::Wait;
        statement.number = WholeNumber(tokens[1], "condition number", 0);
        // The optional values go by position, so a count can only follow a time: `wait 3 500 2`
        // waits up to 500 ms for condition 3 to come twice. What is left out keeps its default.
        if (tokens.size() >= 3) {
            statement.timeoutMs = WholeNumber(tokens[2], "time in milliseconds", 0);
        }
        if (tokens.size() == 4) {
            // At least 1, since a wait for zero occurrences would be over before it ran a frame.
            statement.count = WholeNumber(tokens[3], "count", 1);
        }
    } else if (word == "sleep") {
        ExpectCount(tokens, 2, 2, "sleep MS");
        statement.kind = ScriptStatement::Kind::Sleep;
        statement.sleepMs = WholeNumber(tokens[1], "time in milliseconds", 0);
    } else {
        throw ScriptError{"unknown statement \"" + word + "\""};
    }
    return statement;
}

}  // namespace

ParsedScript ParseScript(const std::string& text) {
    ParsedScript script;
    // Points into `script.statements`, whose growth could move the elements. It stays valid
    // because, while a block is open, statements go only into its body, and `end` resets it before
    // the list grows again.
    ScriptStatement* event = nullptr;  // the open `on` block
    int line = 0;
    std::size_t start = 0;
    try {
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            // Counted before the line is split, so that errors from Tokenize carry the right
            // number. Blank and comment lines count as well.
            ++line;
            const std::vector<Token> tokens = Tokenize(text.substr(start, end - start));
            // Moved on before any `continue` below, or a skipped line would be read forever.
            start = end + 1;
            if (tokens.empty()) {
                continue;
            }
            if (!tokens[0].quoted && tokens[0].raw == "end") {
                ExpectCount(tokens, 1, 1, "end alone");
                if (event == nullptr) {
                    throw ScriptError{"end without on"};
                }
                event = nullptr;
                continue;
            }
            // Parsed before the check on blocks, so a malformed line inside an event reports its
            // own grammar error first. A nested `on` is refused by that check, which keeps blocks
            // one level deep.
            ScriptStatement statement = ParseStatement(tokens, line);
            if (event != nullptr) {
                // A runtime may destroy the object from its own events at once.
                if (statement.kind != ScriptStatement::Kind::Action &&
                    statement.kind != ScriptStatement::Kind::Expression &&
                    statement.kind != ScriptStatement::Kind::Destroy) {
                    throw ScriptError{
                        "only action, expr and destroy may stand inside an event (on at line " +
                        std::to_string(event->line) + ")"};
                }
                event->body.push_back(std::move(statement));
                continue;
            }
            script.statements.push_back(std::move(statement));
            if (script.statements.back().kind == ScriptStatement::Kind::On) {
                event = &script.statements.back();
            }
        }
        if (event != nullptr) {
            line = event->line;
            throw ScriptError{"on without end"};
        }
    } catch (const ScriptError& error) {
        script.statements.clear();
        script.error = "line " + std::to_string(line) + ": " + error.message;
    }
    return script;
}

}  // namespace host
