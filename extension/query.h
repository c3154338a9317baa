// Builds the path and query of one request, piece by piece: the rules for
// encoding texts and writing integers, which composition applies.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

class QueryBuilder {
public:
    // "/api/game/v1_2/" + `path` + "?game_id="; the game ID follows it as
    // stored, since the setter action has already encoded it and the property
    // value is sent as typed.
    QueryBuilder(std::string_view path, WideStringView gameId);

    // "&name=" + a value that is already in its final form: the stored,
    // percent-encoded identity, or a content that was encoded elsewhere.
    QueryBuilder& Raw(std::string_view name, WideStringView storedValue);
    // "&name=" + the percent-encoded text.
    QueryBuilder& Text(std::string_view name, WideStringView text);
    // "&name=" + the value in signed decimal.
    QueryBuilder& Integer(std::string_view name, std::int32_t value);
    // As Integer, but left out when the value is -1, the absent marker.
    QueryBuilder& OptionalInteger(std::string_view name, std::int32_t value);
    // "&name=" + an ASCII value written as it stands, such as "true".
    QueryBuilder& Ascii(std::string_view name, std::string_view value);

    // The composed path and query; the builder is empty afterwards.
    WideString Take();

private:
    void AppendName(std::string_view name);
    WideString text;
};

// The signed decimal form of an integer, with ASCII digits and a leading minus
// sign; -2147483648 included.
WideString DecimalText(std::int32_t value);
