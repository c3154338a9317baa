#include "bench/score_list.h"

#include <cstdio>

namespace bench {
namespace {

// The same entry shape as the local service's: texts for everything but the
// timestamp, sort as digits in a text, an empty guest for a player's score.
std::string Entry(int i) {
    char entry[512];
    const int sort = 100000 - i * 7;
    std::snprintf(entry, sizeof entry,
                  "{\"score\":\"%d points\",\"sort\":\"%d\",\"extra_data\":\"level=%d;time=%d.%d;"
                  "character=knight;difficulty=hard\",\"user\":\"player%04d\",\"user_id\":\"%d\","
                  "\"guest\":\"\",\"stored\":\"%d days ago\",\"stored_timestamp\":%d}",
                  sort, sort, i % 40, 60 + i % 500, i % 10, i, 1000 + i, 1 + i % 300,
                  1733900000 - i * 3600);
    return entry;
}

}  // namespace

int EntriesOfTable(int tableId) {
    // About 200 bytes an entry.
    switch (tableId) {
        case kTable1KB:
            return 5;
        case kTable20KB:
            return 100;
        case kTable1MB:
            return 5010;
        default:
            return 0;
    }
}

std::string ScoreListBody(int entries) {
    std::string body = "{\"response\":{\"success\":\"true\",\"scores\":[";
    for (int i = 0; i < entries; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += Entry(i);
    }
    body += "]}}";
    return body;
}

std::string TableBody(int tableId) {
    return ScoreListBody(EntriesOfTable(tableId));
}

std::string SuccessBody() {
    return "{\"response\":{\"success\":\"true\"}}";
}

}  // namespace bench
