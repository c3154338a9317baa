// Arbitrary bytes as a request that comes to the local service: the check of
// its head as the bytes come in, in pieces of any size; and what the API and
// the request log make of its target (the path, the player, the decoded
// arguments, the token masked) and of its query. No input may crash them, the
// head's verdict does not depend on how its bytes were split, and a request
// log entry made of them stays within its budget.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/devserver/api/query_decoding.h"
#include "tools/devserver/api/request_summary.h"
#include "tools/devserver/dev/request_log.h"
#include "tools/devserver/server/request_head.h"

namespace {

using kestrove::devserver::RequestHeadScan;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The head scanned once as it came in `piece` bytes at a time.
RequestHeadScan::Verdict ScanInPieces(RequestHeadScan& scan, std::string_view head,
                                      std::size_t piece) {
    for (std::size_t end = std::min(piece, head.size());;
         end = std::min(end + piece, head.size())) {
        const RequestHeadScan::Verdict verdict = scan.Scan(head.substr(0, end));
        if (verdict != RequestHeadScan::Verdict::Incomplete || end == head.size()) {
            return verdict;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrove::devserver;
    FuzzedDataProvider input(data, size);
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    RequestHeadScan whole;
    const RequestHeadScan::Verdict verdict = whole.Scan(bytes);
    RequestHeadScan pieces;
    Require(ScanInPieces(pieces, bytes, piece) == verdict);
    if (verdict == RequestHeadScan::Verdict::Complete) {
        Require(whole.HeadBytes() == pieces.HeadBytes() && whole.HeadBytes() <= bytes.size());
        Require(whole.BodyBytes() == pieces.BodyBytes());
    }

    const HeadSketch head = SketchHead(bytes, kMostLoggedEntryBytes);
    const RequestSummary summary = SummarizeTarget(head.target);
    const std::size_t query = head.target.find('?');
    if (query != std::string::npos) {
        DecodeQuery(std::string_view(head.target).substr(query + 1));
    }

    LoggedRequest entry;
    entry.method = head.method;
    entry.target = MaskTokens(head.target);
    entry.host = head.host;
    entry.path = summary.path;
    entry.player = summary.player;
    entry.arguments = summary.arguments;
    entry.answer = bytes;
    RequestLog log;
    log.Add(std::move(entry));
    Require(log.Holding()["bytes"].get<std::uint64_t>() <= kMostLoggedEntryBytes);
    return 0;
}
