// The fields of one entry of a seed list, read strictly: the entry is an
// object of the fields its table's seeded columns name, and each field has
// the form of its column. Faults are SeedErrors naming the JSON path.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/devserver/store/stored_row.h"
#include "tools/devserver/store/table_description.h"

namespace kestrove::devserver {

class SeedFields {
public:
    // `where` names the entry in messages: "users[2]".
    SeedFields(const nlohmann::json& entry, std::string where, const TableDescription& table);

    bool Has(std::string_view field) const { return entry_.contains(std::string(field)); }
    // The column's value as the store keeps it, with times measured from `now`.
    StoredValue Read(const Column& column, std::int64_t now) const;
    const std::string& Where() const { return where_; }

private:
    std::int64_t Integer(const std::string& field) const;
    std::string Text(const std::string& field) const;
    bool Flag(const std::string& field) const;
    // A Unix time, or a text "N unit(s) ago" measured from `now`.
    std::int64_t Time(const std::string& field, std::int64_t now) const;

    const nlohmann::json& entry_;
    const std::string where_;
};

}  // namespace kestrove::devserver
