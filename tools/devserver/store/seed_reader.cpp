#include "tools/devserver/store/seed_reader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include "tools/devserver/base/bounded_json.h"
#include "tools/devserver/store/seed_fields.h"
#include "tools/devserver/store/spelling_guess.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

// Each entry is checked in three rounds: the form of every field, then the
// IDs it gives and names, then its table's rule across the fields.
class SeedReader {
public:
    SeedReader(const json& seed, std::int64_t now) : seed_(seed), now_(now) {}

    SeedData Read() {
        if (!seed_.is_object()) {
            throw SeedError("the seed must be a JSON object");
        }
        std::vector<std::string_view> lists;
        for (const TableDescription* table : StoredTables()) {
            if (table->InSeeds()) {
                lists.push_back(table->list);
            }
        }
        for (const auto& [name, list] : seed_.items()) {
            if (std::find(lists.begin(), lists.end(), name) == lists.end()) {
                throw SeedError(name + ": is not a list of a seed" + GuessOf(name, lists) +
                                "; a seed holds " + Listed(lists));
            }
        }
        SeedData data;
        for (const TableDescription* table : StoredTables()) {
            if (table->InSeeds()) {
                data.push_back(ReadList(*table));
            }
        }
        return data;
    }

private:
    SeedList ReadList(const TableDescription& table) {
        SeedList list{&table, {}};
        const std::string name(table.list);
        if (!seed_.contains(name)) {
            return list;
        }
        const json& entries = seed_[name];
        if (!entries.is_array()) {
            throw SeedError(name + ": must be a list");
        }
        SeenKeys seen;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const SeedFields fields(entries[i], name + "[" + std::to_string(i) + "]", table);
            list.rows.push_back(ReadEntry(table, fields, seen));
        }
        return list;
    }

    StoredRow ReadEntry(const TableDescription& table, const SeedFields& fields, SeenKeys& seen) {
        StoredRow row(table.columns.size());
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].InSeeds()) {
                row[i] = fields.Read(table.columns[i], now_);
            }
        }
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns[i];
            if (column.isId) {
                Claim(table, std::get<std::int64_t>(row[i]), fields, column);
            }
            if (!column.references.empty() && fields.Has(column.Field())) {
                Require(column.references, std::get<std::int64_t>(row[i]), fields, column);
            }
        }
        if (table.rule) {
            table.rule(SeedEntry(table, row, fields.Where()), seen);
        }
        return row;
    }

    void Claim(const TableDescription& table, std::int64_t id, const SeedFields& fields,
               const Column& column) {
        const auto [taken, added] = ids_[table.name].emplace(id, fields.Where());
        if (!added) {
            FailAt(fields.Where(), column.Field(),
                   std::to_string(id) + " is already the ID of " + taken->second);
        }
    }

    void Require(std::string_view table, std::int64_t id, const SeedFields& fields,
                 const Column& column) const {
        const auto given = ids_.find(table);
        if (given == ids_.end() || !given->second.contains(id)) {
            FailAt(fields.Where(), column.Field(),
                   "the seed has no " + std::string(StoredTable(table).noun) + " " +
                       std::to_string(id));
        }
    }

    const json& seed_;
    const std::int64_t now_;
    // The IDs given so far, by table, each with the entry that gave it.
    std::map<std::string_view, std::map<std::int64_t, std::string>> ids_;
};

}  // namespace

json ReadSeedFile(const std::string& path, std::int64_t now) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw SeedError("cannot open seed file " + path);
    }
    try {
        json seed = ParseBoundedJson(file);
        ReadSeed(seed, now);
        return seed;
    } catch (const std::exception& error) {
        throw SeedError(path + ": " + error.what());
    }
}

SeedData ReadSeed(const json& seed, std::int64_t now) {
    return SeedReader(seed, now).Read();
}

}  // namespace kestrove::devserver
