#include "tools/devserver/store/seed_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/unicode.h"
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

// The parser's message quotes the bytes it read last, which in a seed that is
// not UTF-8 are no text a console can show: those bytes as \xHH.
std::string WithBytesShown(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        platform::Utf8Lead lead{};
        const std::size_t length = byte < 0x80                           ? 1
                                   : platform::ReadUtf8Lead(byte, &lead) ? 1 + lead.continuations
                                                                         : 0;
        if (length > 0 && platform::IsValidUtf8(text.substr(at, length))) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        shown += "\\x";
        shown += platform::kLowerHexDigits[byte >> 4];
        shown += platform::kLowerHexDigits[byte & 0xF];
        ++at;
    }
    return shown;
}

// A seed that is not UTF-8 was most likely saved by an editor in an ANSI code
// page or in what it calls "Unicode": say how to mend it.
std::string EncodingHint(std::string_view text, std::string_view error) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        return " (the seed is saved as UTF-16, which editors call \"Unicode\": save it as UTF-8)";
    }
    if (error.find("ill-formed UTF-8 byte") != std::string_view::npos) {
        return " (the seed is saved in an ANSI code page such as Windows-1252: save it as UTF-8)";
    }
    return "";
}

}  // namespace

json ReadSeedFile(const std::string& path, std::int64_t now) {
    // The path is UTF-8 on every system; a plain string would be taken in the
    // system's code page on Windows.
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       std::ios::binary);
    if (!file) {
        throw SeedError("cannot open the seed file " + path +
                        "; give --seed a JSON file that is there and that you can read");
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    try {
        json seed = ParseBoundedJson(text);
        ReadSeed(seed, now);
        return seed;
    } catch (const std::exception& error) {
        throw SeedError(path + ": " + WithBytesShown(error.what()) +
                        EncodingHint(text, error.what()));
    }
}

SeedData ReadSeed(const json& seed, std::int64_t now) {
    return SeedReader(seed, now).Read();
}

}  // namespace kestrove::devserver
