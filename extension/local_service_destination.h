// Where a local build of the module sends a request: to its local service
// wherever that listens on this machine. The service, when the address it was
// asked for is taken, listens elsewhere and writes where into a file of this
// user's named after that address (platform/user_state.h). A request of a
// module built for that address goes where the file says, when the file holds
// an address it may use (ParseAddressFile); otherwise to its base URL, and a
// file it refused is named in a trace line.
//
// Only local builds link this (ks_local_service) and install it as the
// destination lookup (extension/base_url.h) when they load; the release module
// has none of it, and reads nothing.
#pragma once

#include <string>

#include "extension/base_url.h"

RequestDestination FollowLocalService(const std::string& baseUrl) noexcept;
