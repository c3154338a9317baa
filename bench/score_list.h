// The score listings the benchmarks read: bodies as the service sends them,
// made the same way by the benchmarks' server and by the programs that parse
// them beside it, so both sides see the same bytes.
#pragma once

#include <string>

namespace bench {

// Table IDs the server answers with a listing of about this size; any other
// request gets a short success answer.
constexpr int kTable1KB = 1;
constexpr int kTable20KB = 2;  // a hundred entries
constexpr int kTable1MB = 3;

// Entries of the listing of `tableId` (0 for a table the server does not list).
int EntriesOfTable(int tableId);

// {"response":{"success":"true","scores":[...]}} with `entries` entries of
// eight fields each, as the service writes them.
std::string ScoreListBody(int entries);

// The listing of `tableId`.
std::string TableBody(int tableId);

// The answer to every request that lists no scores.
std::string SuccessBody();

}  // namespace bench
