/*
 * Reads one JSON entry of a seed into stored values, guided by the table's column descriptions.
 * The constructor refuses anything but an object and any field the table does not know, so Read
 * can then go column by column. Read fills in absent fields by the column's presence and passes
 * the others to the reader for their kind. Faults end in FailAt, which names the entry and the
 * field.
 */
#include "tools/devserver/store/seed_fields.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/devserver/base/integer_text.h"
#include "tools/devserver/base/service_clock.h"
#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/spelling_guess.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

// Gives the seconds in a text such as "3 days ago": "days" loses its s, and 3 * 86400 makes
// 259200. Months count as 30 days and years as 365. Anything else gives nothing, and Time turns
// that into an error.
std::optional<std::int64_t> SecondsAgo(const std::string& text) {
    std::istringstream words(text);
    std::string count, unit, ago, rest;
    // Exactly three words are accepted; reading a fourth into `rest` must fail.
    if (!(words >> count >> unit >> ago) || (words >> rest) || ago != "ago") {
        return std::nullopt;
    }
    const auto number = ParseInteger(count);
    // The upper limit keeps the product below within 64 bits: 1000000000 years are about 3.2e16
    // seconds, while the type holds about 9.2e18.
    if (!number || *number < 0 || *number > 1000000000) {
        return std::nullopt;
    }
    if (unit.size() > 1 && unit.back() == 's') {
        unit.pop_back();
    }
    static const std::pair<const char*, std::int64_t> kUnits[] = {
        {"second", 1},       {"minute", 60},        {"hour", 3600},        {"day", 86400},
        {"week", 7 * 86400}, {"month", 30 * 86400}, {"year", 365 * 86400},
    };
    for (const auto& [name, seconds] : kUnits) {
        if (unit == name) {
            return *number * seconds;
        }
    }
    return std::nullopt;
}

}  // namespace

SeedFields::SeedFields(const json& entry, std::string where, const TableDescription& table)
    : entry_(entry), where_(std::move(where)) {
    if (!entry_.is_object()) {
        FailAt(where_, "", "must be an object: " + std::string(table.entry));
    }
    std::vector<std::string_view> fields;
    for (const Column& column : table.columns) {
        if (column.InSeeds()) {
            fields.push_back(column.Field());
        }
    }
    for (const auto& [name, field] : entry_.items()) {
        // An unknown name is an error rather than ignored, since a misspelt optional field would
        // otherwise silently take its default.
        if (std::find(fields.begin(), fields.end(), name) == fields.end()) {
            FailAt(where_, name,
                   "is not a field of " + std::string(table.entry) + GuessOf(name, fields) +
                       "; the fields are " + Listed(fields));
        }
    }
}

StoredValue SeedFields::Read(const Column& column, std::int64_t now) const {
    const std::string field(column.Field());
    if (!Has(field)) {
        switch (column.presence) {
            case Presence::Required:
                // FailAt does not return, so control never runs on into the next case.
                FailAt(where_, field, "is missing");
            case Presence::Defaulted:
                if (column.kind == ValueKind::Text) {
                    return std::string(column.fallback);
                }
                // An absent time becomes the caller's `now`; flags and integers become 0, without
                // a check against column.lowest.
                return column.kind == ValueKind::Time ? now : std::int64_t{0};
            case Presence::ZeroForNone:
                return std::int64_t{0};
            case Presence::Nullable:
            case Presence::Numbered:
                break;
        }
        // Nullable and Numbered columns are left NULL here.
        return std::monostate();
    }
    switch (column.kind) {
        case ValueKind::Text:
            return Text(field);
        case ValueKind::Flag:
            return std::int64_t{Flag(field)};
        case ValueKind::Time:
            return Time(field, now);
        case ValueKind::Integer:
            break;
    }
    const std::int64_t value = Integer(field);
    if (value < column.lowest) {
        FailAt(where_, field, "must be " + std::to_string(column.lowest) + " or more");
    }
    return value;
}

std::int64_t SeedFields::Integer(const std::string& field) const {
    const json& value = entry_[field];
    // is_number_integer is also true for unsigned values, and those above the signed maximum would
    // wrap to negative ones in the conversion below. A number with a fraction part, even 3.0, is
    // refused.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() >
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        FailAt(where_, field, "must be a whole number within 64 bits");
    }
    return value.get<std::int64_t>();
}

std::string SeedFields::Text(const std::string& field) const {
    const json& value = entry_[field];
    if (!value.is_string()) {
        FailAt(where_, field, "must be a text");
    }
    return value.get<std::string>();
}

bool SeedFields::Flag(const std::string& field) const {
    const json& value = entry_[field];
    if (!value.is_boolean()) {
        FailAt(where_, field, "must be true or false");
    }
    return value.get<bool>();
}

std::int64_t SeedFields::Time(const std::string& field, std::int64_t now) const {
    const json& value = entry_[field];
    std::optional<std::int64_t> time;
    // Unsigned has to be tested first, because is_number_integer holds for it too and would skip
    // the cap. The second branch is left with signed values, such as negative numbers.
    if (value.is_number_unsigned()) {
        // Anything past 64 signed bits is past the service's times as well.
        time = static_cast<std::int64_t>(std::min<std::uint64_t>(
            value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    } else if (value.is_number_integer()) {
        time = value.get<std::int64_t>();
    } else if (value.is_string()) {
        if (const auto ago = SecondsAgo(value.get<std::string>())) {
            time = now - *ago;
        }
    }
    if (!time) {
        FailAt(where_, field, "must be a Unix time or a text such as \"3 days ago\"");
    }
    // Relative times are checked as well: with `now` at 1700000000, "60 years ago" gives
    // -192160000, which lies before 1970 and is refused.
    if (!IsServiceTime(*time)) {
        FailAt(where_, field,
               "must be a time from 1970 to 9999 (Unix seconds from " +
                   std::to_string(kEarliestTime) + " to " + std::to_string(kLatestTime) + ")");
    }
    return *time;
}

}  // namespace kestrove::devserver
