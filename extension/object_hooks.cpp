// The framework's view of the object: it knows an Extension only as an opaque
// pointer and reaches it through these.
#include "sdk/object_hooks.h"

#include "extension/extension.h"

namespace Edif {

void* CreateObject(fusion::ObjectRecord* objectRecord, fusion::EditData* editData,
                   void* createData) {
    try {
        // If the constructor throws, the language releases the memory, and the caller sees only
        // null.
        return new Extension(objectRecord, editData, createData);
    } catch (...) {
        return nullptr;
    }
}

void DestroyObject(void* object) {
    // Deleting null does nothing, so the null of a failed creation may be passed here.
    delete static_cast<Extension*>(object);
}

std::int16_t HandleObject(void* object) {
    if (!object)
        return 0;
    return static_cast<std::int16_t>(static_cast<Extension*>(object)->DeliverResponses());
}

HostBridge& BridgeOf(void* object) {
    // The cast is unchecked and null is not handled, unlike in HandleObject: the pointer must be a
    // live object from CreateObject.
    return static_cast<Extension*>(object)->bridge;
}

void UnlinkedAction(void* object, int number) {
    try {
        static_cast<Extension*>(object)->UnlinkedAction(number);
    } catch (...) {
    }
}

std::intptr_t UnlinkedCondition(void* object, int number) {
    try {
        // The member shares this hook's name, but the call goes through the object, so it does not
        // recurse.
        return static_cast<Extension*>(object)->UnlinkedCondition(number);
    } catch (...) {
        return 0;
    }
}

std::intptr_t UnlinkedExpression(void* object, int number) {
    try {
        return static_cast<Extension*>(object)->UnlinkedExpression(number);
    } catch (...) {
        return 0;
    }
}

}  // namespace Edif
