// The system's code-page conversions, done by hand: the module's text rules are
// written against Windows, so these follow what Windows gives for UTF-8 and for
// its Western ANSI code page (Windows-1252).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text_conversion.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves
// unassigned.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool ToCp1252(char16_t unit, char* byte) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        *byte = static_cast<char>(unit);
        return true;
    }
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == unit) {
            *byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes UTF-8 and hands each code point to `emit` until it returns false;
// false when it stopped early. Invalid input becomes U+FFFD per bad sequence.
template <typename Emit>
bool DecodeUtf8(std::string_view utf8, Emit emit) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            if (!emit(char32_t{byte})) {
                return false;
            }
            ++i;
            continue;
        }
        Utf8Lead lead;
        if (!ReadUtf8Lead(byte, &lead)) {
            if (!emit(kReplacementCharacter)) {
                return false;
            }
            ++i;
            continue;
        }
        // A broken sequence is replaced as a whole up to the byte that breaks
        // it; that byte then starts the next sequence.
        char32_t codePoint = lead.payload;
        std::size_t next = i + 1;
        bool complete = true;
        for (int k = 0; k < lead.continuations; ++k, ++next) {
            const unsigned char low = k == 0 ? lead.firstLow : 0x80;
            const unsigned char high = k == 0 ? lead.firstHigh : 0xBF;
            if (next >= utf8.size() || static_cast<unsigned char>(utf8[next]) < low ||
                static_cast<unsigned char>(utf8[next]) > high) {
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[next]) & 0x3F);
        }
        if (!emit(complete ? codePoint : kReplacementCharacter)) {
            return false;
        }
        i = next;
    }
    return true;
}

}  // namespace

WideString Utf8ToWide(std::string_view utf8) {
    WideString out;
    out.reserve(utf8.size());
    DecodeUtf8(utf8, [&out](char32_t codePoint) {
        AppendUtf16(out, codePoint);
        return true;
    });
    return out;
}

std::optional<std::size_t> Utf8ToWideInto(std::string_view utf8, WideChar* out,
                                          std::size_t capacity) {
    std::size_t written = 0;
    const bool fits = DecodeUtf8(utf8, [&](char32_t codePoint) {
        if (codePoint < 0x10000) {
            if (written == capacity) {
                return false;
            }
            out[written++] = static_cast<WideChar>(codePoint);
            return true;
        }
        if (capacity - written < 2) {
            return false;
        }
        const char32_t offset = codePoint - 0x10000;
        out[written++] = static_cast<WideChar>(0xD800 + (offset >> 10));
        out[written++] = static_cast<WideChar>(0xDC00 + (offset & 0x3FF));
        return true;
    });
    return fits ? std::optional<std::size_t>(written) : std::nullopt;
}

std::string WideToUtf8(WideStringView wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = static_cast<char16_t>(wide[i]);
        if (IsHighSurrogate(unit) && i + 1 < wide.size()) {
            const char16_t low = static_cast<char16_t>(wide[i + 1]);
            if (IsLowSurrogate(low)) {
                AppendUtf8(out, CombineSurrogates(unit, low));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, IsSurrogate(unit) ? kReplacementCharacter : char32_t(unit));
    }
    return out;
}

std::string WideToAnsi(WideStringView wide, bool* lossless) {
    std::string out;
    out.reserve(wide.size());
    bool everyCharacterFits = true;
    // Per UTF-16 code unit, as the system converter works for a single-byte
    // code page: a surrogate pair becomes two default characters.
    for (WideChar unit : wide) {
        char byte;
        if (!ToCp1252(static_cast<char16_t>(unit), &byte)) {
            byte = '?';
            everyCharacterFits = false;
        }
        out.push_back(byte);
    }
    if (lossless != nullptr) {
        *lossless = everyCharacterFits;
    }
    return out;
}

}  // namespace platform
