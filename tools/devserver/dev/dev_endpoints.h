// The developer endpoints under "/_dev/": the dashboard page, the request log,
// the store and its export as a seed, reset, faults and the service's clock.
// tools/devserver/README.md describes them.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "tools/devserver/base/service_clock.h"
#include "tools/devserver/dev/console_log.h"
#include "tools/devserver/dev/dev_router.h"
#include "tools/devserver/dev/fault_plan.h"
#include "tools/devserver/dev/request_log.h"
#include "tools/devserver/dev/server_facts.h"
#include "tools/devserver/store/service_store.h"

namespace kestrove::devserver {

// What the endpoints reach; all of it must outlive the router.
struct DevTools {
    ServiceStore& store;
    ServiceClock& clock;
    RequestLog& log;
    FaultQueue& faults;
    const ServerFacts& facts;
    ConsoleLog* console;  // where refusals are noted; null: nowhere
    // What the requests coming in and being answered hold of their budgets,
    // for GET /_dev/info; null: not shown.
    std::function<nlohmann::json()> reception;
};

void AddDevEndpoints(DevRouter& router, DevTools tools);

}  // namespace kestrove::devserver
