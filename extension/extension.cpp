#include "extension/extension.h"

#include <cstdint>

#include "extension/base_url.h"
#include "sdk/properties.h"

namespace {

// The property records begin 20 bytes into the edit-time block.
const std::uint8_t* PropertyBlock(fusion::EditData* editData) {
    return editData ? reinterpret_cast<const std::uint8_t*>(editData) + 20 : nullptr;
}

}  // namespace

Extension::Extension(fusion::ObjectRecord* objectRecord, fusion::EditData* editData,
                     void* /*createData*/)
    : runHeader(objectRecord ? objectRecord->runHeader : nullptr),
      objectRecord(objectRecord),
      bridge(objectRecord),
      baseUrl(ServiceBaseUrl()) {
    // Stored as typed: only the setter actions encode.
    gameId = Edif::GetPropertyStr(PropertyBlock(editData), 0);
    privateKey = Edif::GetPropertyStr(PropertyBlock(editData), 1);
}

Extension::~Extension() {
    // In the order of starting; a request still in flight is waited for, bounded
    // by the HTTP client's time-outs.
    for (RequestThread& request : threads) {
        try {
            if (request.thread.joinable())
                request.thread.join();
        } catch (...) {
        }
    }
    threads.clear();
    // Every worker has ended, so nothing appends any more; the answers still
    // queued are dropped undelivered.
    responseQueue.clear();
}
