// Where this user's state of the Kestrove tools lives, and the file in it by
// which the local service tells local builds of the module where it listens.
// Only the local service and local builds link these (ks_user_state): the
// release module, which reads nothing of the machine it runs on, has neither.
#pragma once

#include <string_view>

#include "platform/outcome.h"
#include "platform/text.h"

namespace platform {

// This user's folder for the tools' state, ending in a separator; it may not
// exist yet. Windows: the known folder LocalAppData + "Kestrove\". POSIX:
// $XDG_STATE_HOME/kestrove/, or $HOME/.local/state/kestrove/ when that is not
// set; a relative path in either is not used, as the XDG rules say. Fails
// when the system names no such folder.
Outcome<WideString> UserStateDirectory();

// The file in that folder named after the address `host`:`port` that local
// builds of the module are built for ("local-service-127.0.0.1-8080.txt"):
// the local service asked for that address writes where it really listens
// there. Characters a file name cannot hold (an IPv6 address's colons) become
// underscores, and the name is in lowercase.
Outcome<WideString> LocalServiceAddressFile(std::string_view host, int port);

}  // namespace platform
