// The system's code-page conversions, done by hand: the module's text rules are
// written against Windows, so these follow what Windows gives for UTF-8 and for
// its Western ANSI code page (Windows-1252).
#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(WideString& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<WideChar>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<WideChar>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<WideChar>(0xDC00 + (codePoint & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// What a lead byte promises: how many continuation bytes follow and the range
// the first of them must fall in. The narrowed ranges rule out overlong forms,
// surrogates and code points above U+10FFFF.
struct LeadByte {
    int continuations;
    unsigned char firstLow, firstHigh;
    char32_t payload;
};

bool ReadLeadByte(unsigned char byte, LeadByte* lead) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        *lead = {1, 0x80, 0xBF, static_cast<char32_t>(byte & 0x1F)};
    } else if (byte == 0xE0) {
        *lead = {2, 0xA0, 0xBF, 0};
    } else if (byte == 0xED) {
        *lead = {2, 0x80, 0x9F, 0x0D};
    } else if (byte >= 0xE1 && byte <= 0xEF) {
        *lead = {2, 0x80, 0xBF, static_cast<char32_t>(byte & 0x0F)};
    } else if (byte == 0xF0) {
        *lead = {3, 0x90, 0xBF, 0};
    } else if (byte >= 0xF1 && byte <= 0xF3) {
        *lead = {3, 0x80, 0xBF, static_cast<char32_t>(byte & 0x07)};
    } else if (byte == 0xF4) {
        *lead = {3, 0x80, 0x8F, 4};
    } else {
        return false;
    }
    return true;
}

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

}  // namespace

WideString Utf8ToWide(std::string_view utf8) {
    WideString out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<WideChar>(byte));
            ++i;
            continue;
        }
        LeadByte lead;
        if (!ReadLeadByte(byte, &lead)) {
            AppendUtf16(out, kReplacement);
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
        AppendUtf16(out, complete ? codePoint : kReplacement);
        i = next;
    }
    return out;
}

std::string WideToUtf8(WideStringView wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
            const char16_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        const bool loneSurrogate = unit >= 0xD800 && unit <= 0xDFFF;
        AppendUtf8(out, loneSurrogate ? kReplacement : char32_t(unit));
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
