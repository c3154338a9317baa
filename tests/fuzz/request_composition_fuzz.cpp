// Arbitrary texts through the percent-encoders and into every request that
// carries a text: the query that comes out splits on "&" and "=" into exactly
// the arguments the request names, in order, and each text argument decodes
// back to the UTF-8 of the text the game passed. So no text can add, end or
// change an argument, and none can add a "#" fragment or a blank that would
// cut the request line short. The signature is appended once, at the end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extension/compose.h"
#include "extension/extension.h"
#include "extension/query.h"
#include "extension/url_encode.h"
#include "services/account/credentials_file.h"
#include "services/account/data_store_files.h"
#include "services/requests.h"
#include "tools/host/stand_in_runtime.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Mostly single bytes (ASCII and Latin-1, where the reserved characters are),
// sometimes any UTF-16 code unit: NUL, lone surrogates and pairs included.
WideString ConsumeWideText(FuzzedDataProvider& input) {
    WideString text;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const auto byte = input.ConsumeIntegral<std::uint8_t>();
        text.push_back(
            static_cast<WideChar>(byte < 0xF0 ? byte : input.ConsumeIntegral<std::uint16_t>()));
    }
    return text;
}

// What a text must decode to: its UTF-8 up to the first NUL, each unpaired
// surrogate as U+FFFD. Written here on its own, apart from the encoder.
std::string ExpectedUtf8(WideStringView text) {
    std::string out;
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        const char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const char32_t next = static_cast<char16_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                put(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        put(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
}

int HexDigit(WideChar c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;  // the encoder writes uppercase only
}

// The characters an encoded value may hold as they are: letters, digits and
// the printable ASCII characters outside the reserved set.
bool IsKeptAsIs(WideChar c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::u16string_view(u"\"-.<>\\^_`{|}~").find(static_cast<char16_t>(c)) !=
           std::u16string_view::npos;
}

// Decodes a value the encoder wrote, checking that it is well formed: only
// kept characters, plus signs and "%XX" escapes. Nothing when it is not.
std::optional<std::string> Decode(WideStringView encoded) {
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const WideChar c = encoded[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            if (i + 2 >= encoded.size()) {
                return std::nullopt;
            }
            const int high = HexDigit(encoded[i + 1]);
            const int low = HexDigit(encoded[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (IsKeptAsIs(c)) {
            bytes += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// One argument the request must carry: a text that decodes to `expected`, or
// a value that must appear exactly as given.
struct Expected {
    std::string name;
    std::optional<std::string> decodesTo;
    std::optional<WideString> exactly;
};

Expected TextArg(std::string name, WideStringView text) {
    return {std::move(name), ExpectedUtf8(text), std::nullopt};
}
Expected ExactArg(std::string name, WideString value) {
    return {std::move(name), std::nullopt, std::move(value)};
}

std::string Ascii(WideStringView text) {
    std::string out;
    for (const WideChar c : text) {
        out += static_cast<char>(c);
    }
    return out;
}

// `composed` = `path` + "?game_id=" + game ID, then the arguments. The game
// ID from the fuzz is already encoded (as the setter stores it), so it holds
// no "&" either and the split is exact.
void CheckQuery(const WideString& composed, std::string_view path,
                const std::vector<Expected>& arguments) {
    const std::size_t question = composed.find(WideChar('?'));
    Require(question != WideString::npos);
    Require(Ascii(WideStringView(composed).substr(0, question)) == path);
    Require(composed.find(WideChar('#')) == WideString::npos);
    Require(composed.find(WideChar(' ')) == WideString::npos);

    std::vector<WideStringView> pieces;
    WideStringView rest = WideStringView(composed).substr(question + 1);
    for (;;) {
        const std::size_t amp = rest.find(WideChar('&'));
        pieces.push_back(rest.substr(0, amp));
        if (amp == WideStringView::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    Require(pieces.size() == arguments.size() + 1);
    Require(Ascii(pieces[0].substr(0, 8)) == "game_id=");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const WideStringView piece = pieces[i + 1];
        const std::size_t equals = piece.find(WideChar('='));
        Require(equals != WideStringView::npos);
        Require(Ascii(piece.substr(0, equals)) == arguments[i].name);
        const WideStringView value = piece.substr(equals + 1);
        Require(value.find(WideChar('=')) == WideStringView::npos);
        if (arguments[i].exactly) {
            Require(value == *arguments[i].exactly);
        } else {
            const std::optional<std::string> decoded = Decode(value);
            Require(decoded.has_value());
            Require(*decoded == *arguments[i].decodesTo);
        }
    }
}

// The object is needed for the signature only; its base URL and key are read
// from the configuration snapshot passed in.
Extension& Signer() {
    static host::StandInRuntime* runtime = new host::StandInRuntime();
    static Extension* ext = new Extension(runtime->NewObjectRecord(), nullptr, nullptr);
    return *ext;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    // The encoders on their own: well formed and reversible.
    const WideString text = ConsumeWideText(input);
    const std::optional<std::string> decodedText = Decode(UrlEncode(text));
    Require(decodedText && *decodedText == ExpectedUtf8(text));
    const std::string bytes = input.ConsumeRandomLengthString(64);
    const std::optional<std::string> decodedBytes = Decode(UrlEncodeBytes(bytes));
    Require(decodedBytes && *decodedBytes == bytes.substr(0, bytes.find('\0')));

    // The configuration as the setters and authentication store it: encoded.
    ConfigSnapshot config;
    config.baseUrl = u"http://127.0.0.1:1";
    config.gameId = UrlEncode(ConsumeWideText(input));
    config.privateKey = ConsumeWideText(input);
    if (input.ConsumeBool()) {
        // Authentication from the credentials file stores its lines' bytes.
        const CredentialLines lines = ReadCredentialLines(input.ConsumeRandomLengthString(96));
        config.username = UrlEncodeBytes(lines.username.value_or(""));
        config.userToken = UrlEncodeBytes(lines.userToken.value_or(""));
    } else {
        config.username = UrlEncode(ConsumeWideText(input));
        config.userToken = UrlEncode(ConsumeWideText(input));
    }
    config.guestName = UrlEncode(ConsumeWideText(input));

    const WideString a = ConsumeWideText(input);
    const WideString b = ConsumeWideText(input);
    const WideString c = ConsumeWideText(input);
    const auto sort = input.ConsumeIntegral<std::int32_t>();
    const auto table = input.ConsumeBool() ? -1 : input.ConsumeIntegral<std::int32_t>();
    const bool playerStore = input.ConsumeBool();
    const std::string fileBytes = input.ConsumeRemainingBytesAsString();

    const std::vector<Expected> player = {ExactArg("username", config.username),
                                          ExactArg("user_token", config.userToken)};
    const std::vector<Expected> scopeIdentity = playerStore ? player : std::vector<Expected>{};
    // The game's request or the player's, from the same arguments.
    auto store = [&](const RequestDescription& game, const RequestDescription& ofPlayer,
                     const RequestArguments& arguments) {
        return ComposeRequest(playerStore ? ofPlayer : game, config, arguments);
    };
    using namespace requests;
    auto with = [](std::vector<Expected> head, std::vector<Expected> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Arguments left out when their encoded form is empty.
    auto optionalText = [](std::string name, WideStringView value) {
        return ExpectedUtf8(value).empty() ? std::vector<Expected>{}
                                           : std::vector<Expected>{TextArg(std::move(name), value)};
    };
    const std::vector<Expected> tableArg =
        table == -1 ? std::vector<Expected>{}
                    : std::vector<Expected>{ExactArg("table_id", DecimalText(table))};

    CheckQuery(ComposeRequest(kFetchUserByName, config, {a}), "/api/game/v1_2/users/",
               {TextArg("username", a)});
    CheckQuery(ComposeRequest(kPingSessionWithStatus, config, {a}), "/api/game/v1_2/sessions/ping/",
               with(player, {TextArg("status", a)}));
    CheckQuery(store(kFetchGameData, kFetchPlayerData, {a}), "/api/game/v1_2/data-store/",
               with(scopeIdentity, {TextArg("key", a)}));
    CheckQuery(store(kRemoveGameData, kRemovePlayerData, {a}), "/api/game/v1_2/data-store/remove/",
               with(scopeIdentity, {TextArg("key", a)}));
    CheckQuery(store(kGetGameDataKeys, kGetPlayerDataKeys, {a}),
               "/api/game/v1_2/data-store/get-keys/",
               with(scopeIdentity, optionalText("pattern", a)));
    CheckQuery(store(kSetGameData, kSetPlayerData, {a, b}), "/api/game/v1_2/data-store/set/",
               with(scopeIdentity, {TextArg("key", a), TextArg("data", b)}));
    CheckQuery(
        store(kUpdateGameData, kUpdatePlayerData, {a, b, c}), "/api/game/v1_2/data-store/update/",
        with(scopeIdentity, {TextArg("key", a), TextArg("value", b), TextArg("operation", c)}));
    CheckQuery(ComposeRequest(kAddScore, config, {a, sort, table, b}), "/api/game/v1_2/scores/add/",
               with(with(player, {TextArg("score", a), ExactArg("sort", DecimalText(sort))}),
                    with(tableArg, optionalText("extra_data", b))));
    CheckQuery(ComposeRequest(kAddGuestScore, config, {a, sort, table, b}),
               "/api/game/v1_2/scores/add/",
               with(with({ExactArg("guest", config.guestName), TextArg("score", a),
                          ExactArg("sort", DecimalText(sort))},
                         tableArg),
                    optionalText("extra_data", b)));
    CheckQuery(ComposeRequest(kAuthenticate, config, {}), "/api/game/v1_2/users/auth/", player);

    // A file's content travels as its bytes, each encoded on its own.
    if (const std::optional<WideString> content = EncodeFileContent(fileBytes)) {
        const std::string sent = fileBytes.substr(0, fileBytes.find('\0'));
        CheckQuery(store(kSetGameDataFromFile, kSetPlayerDataFromFile, {a, *content}),
                   "/api/game/v1_2/data-store/set/",
                   with(scopeIdentity, {TextArg("key", a), {"data", sent, std::nullopt}}));
        CheckQuery(
            store(kUpdateGameDataFromFile, kUpdatePlayerDataFromFile, {a, *content, c}),
            "/api/game/v1_2/data-store/update/",
            with(scopeIdentity,
                 {TextArg("key", a), TextArg("operation", c), {"data", sent, std::nullopt}}));
    }

    // Signing appends exactly one argument, the 32 lowercase hex digits.
    const WideString unsignedQuery = store(kSetGameData, kSetPlayerData, {a, b});
    const WideString signedQuery = Signer().SignRequest(unsignedQuery, config);
    Require(signedQuery.size() == unsignedQuery.size() + 11 + 32);
    Require(signedQuery.compare(0, unsignedQuery.size(), unsignedQuery) == 0);
    Require(Ascii(WideStringView(signedQuery).substr(unsignedQuery.size(), 11)) == "&signature=");
    for (std::size_t i = unsignedQuery.size() + 11; i < signedQuery.size(); ++i) {
        const WideChar digit = signedQuery[i];
        Require((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'));
    }
    return 0;
}
