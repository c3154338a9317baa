// The door between the framework and the object it hosts. The framework knows
// the object only as an opaque pointer and reaches it through this table of
// functions, which the module installs when it loads (a test installs its own
// probe object the same way). Nothing in the framework names the object's code.
#pragma once

#include <cstdint>

#include "sdk/host_bridge.h"
#include "sdk/linked_member.h"
#include "sdk/runtime.h"

namespace Edif {

struct HostedObject {
    // Builds the object of one instance; null when it cannot be made.
    void* (*create)(fusion::ObjectRecord* objectRecord, fusion::EditData* editData,
                    void* createData);
    void (*destroy)(void* object);
    // The per-frame handler; its result goes back to the runtime.
    std::int16_t (*handleFrame)(void* object);
    HostBridge& (*bridge)(void* object);
    // Fallbacks for numbers that have no linked member.
    void (*unlinkedAction)(void* object, int number);
    std::intptr_t (*unlinkedCondition)(void* object, int number);
    std::intptr_t (*unlinkedExpression)(void* object, int number);
    // Every member and its number; checked against the document and linked
    // when the document is loaded (see link_check.h).
    LinkTables (*links)();
};

// Installs the hosted object; null uninstalls it. Set before Initialize (the
// module does it when it loads); the table must outlive its installation.
void InstallHostedObject(const HostedObject* object);
// The installed object, or null.
const HostedObject* InstalledObject();

}  // namespace Edif
