// A local build of the module, made for a local service, follows that service
// to wherever it listens on this machine (extension/local_service_destination.h).
// Only local builds compile this file; the release module sends every request
// to the address it was built for, and reads nothing to learn another.
#include "extension/base_url.h"
#include "extension/local_service_destination.h"

namespace {

struct FollowInstaller {
    FollowInstaller() noexcept { SetDestinationLookup(&FollowLocalService); }
} followInstaller;

}  // namespace
