#include "extension/extension.h"

#include <mutex>

#include "extension/base_url.h"
#include "sdk/diagnostics.h"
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
    StopRequestsStillRunning();
    // Every request ends promptly now; its thread is joined.
    runner.Finish();
    // Every worker has ended, so nothing appends any more; the answers still
    // queued are dropped undelivered.
    responseQueue.clear();
}

void Extension::StopRequestsStillRunning() {
    std::size_t stillRunning = 0;
    {
        std::unique_lock lock(runningMutex);
        if (requestEnded.wait_for(lock, kDestructionWait, [this] { return requestsRunning == 0; }))
            return;
        stillRunning = requestsRunning;
    }
    exchanges.StopAll();
    Edif::DebugLog(Edif::kLogWarning,
                   "KestroveGameAPI: the object was destroyed while %u requests were still running "
                   "%d s later: they were stopped, and their answers discarded.\n",
                   static_cast<unsigned>(stillRunning), static_cast<int>(kDestructionWait.count()));
}
