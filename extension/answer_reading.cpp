/*
 * Finds values in a parsed JSON answer and converts them without throwing on a missing or mistyped
 * member. Lookups return references, either into the caller's document or to one shared null, so a
 * result can feed the next lookup or a conversion unchecked, but must not outlive the document.
 */
#include "extension/answer_reading.h"

#include <cmath>
#include <limits>

namespace answer {
namespace {

// Static, so that a reference to it stays valid after the lookup returns.
const nlohmann::json& Null() {
    static const nlohmann::json null;
    return null;
}

const nlohmann::json& Child(const nlohmann::json& node, std::string_view key) {
    if (!node.is_object())
        return Null();
    const auto found = node.find(key);
    return found == node.end() ? Null() : *found;
}

bool FitsInt32(long double value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const nlohmann::json& Member(const nlohmann::json* root,
                             std::initializer_list<std::string_view> keys) {
    if (!root)
        return Null();
    const nlohmann::json* node = &Child(*root, "response");
    // Once a key is missing, node is the shared null and the remaining keys leave it there.
    for (std::string_view key : keys)
        node = &Child(*node, key);
    return *node;
}

int Count(const nlohmann::json& list) {
    if (list.is_null())
        return 0;
    if (list.is_array() || list.is_object()) {
        return list.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
                   ? std::numeric_limits<int>::max()
                   : static_cast<int>(list.size());
    }
    return 1;
}

const nlohmann::json& ElementMember(const nlohmann::json& list, int index, std::string_view key) {
    if (!list.is_array() || index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return Null();
    }
    return Child(list[static_cast<std::size_t>(index)], key);
}

const std::string* Utf8(const nlohmann::json& value) {
    return value.is_string() ? value.get_ptr<const std::string*>() : nullptr;
}

std::int32_t Integer(const nlohmann::json& value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // Must come before the signed test, which is also true for unsigned numbers:
    // 18446744073709551615 read as int64 would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                   ? static_cast<std::int32_t>(number)
                   : 0;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return FitsInt32(static_cast<long double>(number)) ? static_cast<std::int32_t>(number) : 0;
    }
    if (value.is_number_float()) {
        // Cutting comes before the range test, so 2147483647.9 gives 2147483647 instead of 0.
        const double cut = std::trunc(value.get<double>());  // NaN fails the range test
        return FitsInt32(cut) ? static_cast<std::int32_t>(cut) : 0;
    }
    return 0;
}

std::int32_t IntegerFromText(const nlohmann::json& value) {
    const std::string* text = Utf8(value);
    if (!text)
        return 0;
    std::size_t i = 0;
    while (i < text->size() && IsSpace((*text)[i]))
        ++i;
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-')) {
        negative = (*text)[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, which also holds -2147483648.
    constexpr std::int64_t kLimit = -static_cast<std::int64_t>(1) << 31;
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        anyDigit = true;
        // Each digit is subtracted: "-12" goes 0, -1, -12, and the sign is applied only at the
        // end.
        magnitude = magnitude * 10 - ((*text)[i] - '0');
        // Tested after each digit, so the value entering a step is never below -2147483648 and ten
        // times that fits easily in 64 bits, however long the text.
        if (magnitude < kLimit)
            return 0;
    }
    if (!anyDigit)
        return 0;
    // Without a minus sign, 2147483648 is one past the int32 maximum, though the loop's limit lets
    // it through.
    if (!negative && magnitude == kLimit)
        return 0;
    return static_cast<std::int32_t>(negative ? magnitude : -magnitude);
}

}  // namespace answer
