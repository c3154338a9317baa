// The developer endpoints under "/_dev/": the request log, reset, faults and
// the service's clock. tools/devserver/README.md describes them.
#pragma once

#include <httplib.h>

#include "tools/devserver/fault_plan.h"
#include "tools/devserver/request_log.h"
#include "tools/devserver/service_clock.h"
#include "tools/devserver/service_store.h"

namespace kestrove::devserver {

struct DevTools {
    ServiceStore& store;
    ServiceClock& clock;
    RequestLog& log;
    FaultQueue& faults;
};

void RegisterDevEndpoints(httplib::Server& http, DevTools tools);

}  // namespace kestrove::devserver
