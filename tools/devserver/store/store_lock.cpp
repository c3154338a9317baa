#include "tools/devserver/store/store_lock.h"

namespace kestrove::devserver {

std::string HeldByAnotherServer(const std::string& storePath) {
    return "another kestrove-devserver holds the store " + storePath +
           "; stop it, or give this one a store of its own with --db FILE (or --memory)";
}

}  // namespace kestrove::devserver
