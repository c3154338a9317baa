#include "sdk/hosted_object.h"

namespace Edif {
namespace {

// Constant-initialized, so the module's start-up code may install its object
// before any other initializer of the module has run.
const HostedObject* installed = nullptr;

}  // namespace

void InstallHostedObject(const HostedObject* object) {
    installed = object;
}

const HostedObject* InstalledObject() {
    return installed;
}

}  // namespace Edif
