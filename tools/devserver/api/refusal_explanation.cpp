/*
 * Composes the sentences that tell a developer why credentials or a game ID were refused, by
 * looking at what the store holds. Each public function runs one explanation inside a wrapper that
 * turns an exception into empty text. For credentials the player is looked up first: a missing one
 * leads to a guess at the name, a found one to a comparison of the tokens. For a game the text is
 * parsed and the stored games are listed.
 */
#include "tools/devserver/api/refusal_explanation.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "tools/devserver/base/ascii_lowercase.h"
#include "tools/devserver/base/integer_text.h"
#include "tools/devserver/store/spelling_guess.h"

namespace kestrove::devserver {

namespace {

// A quoted name from a request may be megabytes long; the explanation keeps its start.
constexpr std::size_t kLongestQuoted = 60;

// The result may be longer than kLongestQuoted, as the quotation marks and dots come on top.
std::string Quoted(std::string_view text) {
    if (text.size() <= kLongestQuoted) {
        return "\"" + std::string(text) + "\"";
    }
    std::size_t end = kLongestQuoted;
    // text[end] is the first byte left out. If it continues a character, the cut moves back to
    // that character's first byte and drops it whole: with a two-byte character at 59 and 60, the
    // cut moves from 60 to 59.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;  // not inside a UTF-8 sequence
    }
    return "\"" + std::string(text.substr(0, end)) + "...\"";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view WithoutBlanksAround(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// How the token sent differs from the player's, told without either of them;
// they are known to differ.
std::string TokenMismatch(std::string_view sent, std::string_view theirs) {
    // The tests go from the most specific cause to the least, and the first that fits is told. An
    // empty token comes first because it would otherwise be compared like any other text.
    if (sent.empty()) {
        return "the token sent is empty";
    }
    if (WithoutBlanksAround(sent) == WithoutBlanksAround(theirs)) {
        return "the token sent has blanks or line ends around it that theirs has not";
    }
    if (AsciiLowercase(sent) == AsciiLowercase(theirs)) {
        return "the token sent differs from theirs in capitals only";
    }
    return "the token sent is not theirs";
}

// Reads every name in the store, which is acceptable for a refusal but not for each request.
std::string NoSuchPlayer(Database& db, std::string_view username) {
    std::vector<std::string> names;
    Statement all(db, "SELECT username FROM users ORDER BY id");
    while (all.Step()) {
        names.push_back(all.Text(0));
    }
    std::string explanation = "no player named " + Quoted(username) + " is in the store";
    if (names.empty()) {
        return explanation + ", which holds no player: add players to the seed's \"users\"";
    }
    // Names match without regard to case, and so do their guesses.
    std::vector<std::string> lowered;
    for (const std::string& name : names) {
        lowered.push_back(AsciiLowercase(name));
    }
    // These are views into the strings of lowered, which must stay unchanged while they are in
    // use.
    const std::vector<std::string_view> known(lowered.begin(), lowered.end());
    if (const auto nearest = NearestOf(AsciiLowercase(username), known)) {
        explanation += "; did you mean " + Quoted(names[*nearest]) + "?";
    }
    return explanation;
}

std::string CredentialsExplanation(Database& db, std::string_view username,
                                   std::string_view token) {
    Statement player(db, "SELECT id, username, token FROM users WHERE username = ?1");
    player.Bind(1, username);
    if (!player.Step()) {
        return NoSuchPlayer(db, username);
    }
    // Quotes the name as stored, not as sent. The token goes into the comparison alone and not
    // into the text.
    return "the player " + Quoted(player.Text(1)) + ", user " + std::to_string(player.Integer(0)) +
           ", is in the store, but " + TokenMismatch(token, player.Text(2)) +
           "; the dashboard shows their token when asked";
}

std::string GameExplanation(Database& db, std::string_view gameText) {
    const auto gameId = ParseInteger(gameText);
    std::string explanation = gameId ? "there is no game " + std::to_string(*gameId)
                                     : "the game ID " + Quoted(gameText) + " is not a whole number";
    Statement count(db, "SELECT COUNT(*) FROM games");
    // COUNT(*) yields one row even for an empty table, so the result of Step() needs no check.
    count.Step();
    const std::int64_t games = count.Integer(0);
    if (games == 0) {
        return explanation +
               "; the store holds no game: start the server with a seed that has one, --seed FILE";
    }
    explanation +=
        "; the store holds " + std::to_string(games) + (games == 1 ? " game: " : " games: ");
    // The list is limited, so the total has to come from the count above.
    Statement listed(db, "SELECT id, name FROM games ORDER BY id LIMIT ?1");
    listed.Bind(1, std::int64_t{kMostExplainedGames});
    for (bool first = true; listed.Step(); first = false) {
        const std::string name = listed.Text(1);
        explanation += (first ? "" : ", ") + std::to_string(listed.Integer(0)) +
                       (name.empty() ? "" : " " + Quoted(name));
    }
    // With 13 games stored, ten are named and "and 3 more" follows.
    if (games > kMostExplainedGames) {
        explanation += ", and " + std::to_string(games - kMostExplainedGames) + " more";
    }
    return explanation + "; set the object's \"Game ID\" property to one of these IDs";
}

// An explanation is a courtesy: when the store cannot give one, the refusal stands without it.
template <typename Explain>
std::string Courteously(Explain explain) {
    // Anything thrown that is not a std::exception still passes through.
    try {
        return explain();
    } catch (const std::exception&) {
        return "";
    }
}

}  // namespace

std::string ExplainUnknownCredentials(Database& db, std::string_view username,
                                      std::string_view token) {
    // Capturing by reference is enough, as the lambda is called before this function returns.
    return Courteously([&] { return CredentialsExplanation(db, username, token); });
}

std::string ExplainUnknownGame(Database& db, std::string_view gameText) {
    return Courteously([&] { return GameExplanation(db, gameText); });
}

}  // namespace kestrove::devserver
