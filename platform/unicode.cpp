/*
 * Encodes code points as UTF-8 or UTF-16 and validates UTF-8 text. The validator skips ASCII in
 * blocks and gives any other byte to ReadUtf8Lead, whose answer sets how many bytes must follow
 * and how narrow the first one's range is. The encoders check nothing: a surrogate passed to them
 * is encoded like any other value.
 */
#include "platform/unicode.h"

#include <cstring>

namespace platform {

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        // U+20AC splits into 2, 0x02 and 0x2C, giving E2 82 AC.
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

void AppendUtf16(WideString& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<WideChar>(codePoint));
        return;
    }
    // The remaining 20 bits are halved: U+1F600 leaves 0xF600, whose halves 0x3D and 0x200 give
    // D83D DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<WideChar>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<WideChar>(0xDC00 + (codePoint & 0x3FF)));
}

// E0 and ED are tested before the E1 to EF range, which would otherwise give ED the full range and
// let surrogates in. C0, C1 and F5 upwards are refused outright, and `*lead` is then left
// unwritten.
bool ReadUtf8Lead(unsigned char byte, Utf8Lead* lead) {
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

bool IsValidUtf8(std::string_view text) {
    // Answers are mostly ASCII: eight bytes at a time while no byte has its
    // high bit set.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= sizeof(std::uint64_t)) {
            std::uint64_t eight;
            // Copied because the position may not be aligned for a 64-bit read; byte order is
            // irrelevant, as the mask is the same for each byte.
            std::memcpy(&eight, text.data() + i, sizeof eight);
            if ((eight & kHighBits) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        Utf8Lead lead;
        // The loop keeps i below the size, so the subtraction cannot wrap; a sequence cut off by
        // the end fails here, before its missing bytes are read.
        if (!ReadUtf8Lead(byte, &lead) ||
            text.size() - i - 1 < static_cast<std::size_t>(lead.continuations)) {
            return false;
        }
        for (int k = 1; k <= lead.continuations; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // ED A0 80, which would be U+D800, fails at k = 1 because A0 exceeds 9F.
            const unsigned char low = k == 1 ? lead.firstLow : 0x80;
            const unsigned char high = k == 1 ? lead.firstHigh : 0xBF;
            if (next < low || next > high) {
                return false;
            }
        }
        i += 1 + static_cast<std::size_t>(lead.continuations);
    }
    return true;
}

}  // namespace platform
