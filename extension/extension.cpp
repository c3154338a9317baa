#include "extension/extension.h"

#include "extension/base_url.h"
#include "sdk/properties.h"

Extension::Extension(fusion::ObjectRecord* objectRecord, fusion::EditData* editData,
                     void* /*createData*/)
    : runHeader(objectRecord ? objectRecord->runHeader : nullptr),
      objectRecord(objectRecord),
      bridge(objectRecord),
      baseUrl(ServiceBaseUrl()) {
    // Stored as typed.
    const Edif::PropertyBlock properties = Edif::PropertyBlockOf(editData);
    gameId = Edif::GetPropertyStr(properties.bytes, properties.size, 0);
    privateKey = Edif::GetPropertyStr(properties.bytes, properties.size, 1);
}

Extension::~Extension() {
    // Destroyed from inside an event of a delivery: each delivery on the stack
    // stops and touches nothing of the object once the event returns.
    for (DeliveryWatch* watch = deliveryWatch; watch != nullptr; watch = watch->outer)
        watch->destroyed = true;
    // In the order of starting; a request still in flight is waited for, bounded
    // by the HTTP client's time-outs.
    for (RequestThread& request : threads)
        platform::JoinThread(request.thread);
    threads.clear();
    // Every worker has ended, so nothing appends any more; the answers still
    // queued are dropped undelivered.
    responseQueue.clear();
}
