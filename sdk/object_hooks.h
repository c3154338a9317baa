// What the framework needs from the object it hosts. The framework knows the
// object only as an opaque pointer; the object's code (extension/) defines these.
#pragma once

#include <cstdint>

#include "sdk/host_bridge.h"
#include "sdk/runtime.h"

namespace Edif {

void* CreateObject(fusion::ObjectRecord* objectRecord, fusion::EditData* editData,
                   void* createData);
void DestroyObject(void* object);
// The per-frame handler; its result goes back to the runtime.
std::int16_t HandleObject(void* object);
HostBridge& BridgeOf(void* object);

// Fallbacks for numbers that have no linked member.
void UnlinkedAction(void* object, int number);
std::intptr_t UnlinkedCondition(void* object, int number);
std::intptr_t UnlinkedExpression(void* object, int number);

}  // namespace Edif
