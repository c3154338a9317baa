// These test programs link the framework without the object it hosts: the
// descriptors point the runtime at the dispatch routines, and those refer to
// the object's hooks. Nothing here dispatches a call, so the hooks only have
// to exist; each one fails the test if it is ever reached.
#include <gtest/gtest.h>

#include "sdk/object_hooks.h"

namespace Edif {

HostBridge& BridgeOf(void* /*object*/) {
    ADD_FAILURE() << "no object is hosted in this test program";
    static HostBridge bridge(nullptr);
    return bridge;
}

void UnlinkedAction(void* /*object*/, int /*number*/) {
    ADD_FAILURE() << "no object is hosted in this test program";
}

std::intptr_t UnlinkedCondition(void* /*object*/, int /*number*/) {
    ADD_FAILURE() << "no object is hosted in this test program";
    return 0;
}

std::intptr_t UnlinkedExpression(void* /*object*/, int /*number*/) {
    ADD_FAILURE() << "no object is hosted in this test program";
    return 0;
}

}  // namespace Edif
