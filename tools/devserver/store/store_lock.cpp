/*
 * Builds the messages for a store that cannot be taken; these functions only return text and leave
 * the throwing to their caller. Each names the store path and points to another --db value, and
 * all but the one for a dead link also offer --memory.
 */
#include "tools/devserver/store/store_lock.h"

namespace kestrove::devserver {

std::string HeldByAnotherServer(const std::string& storePath) {
    return "another kestrove-devserver holds the store " + storePath +
           "; stop it, or give this one a store of its own with --db FILE (or --memory)";
}

std::string NotAStoreFile(const std::string& storePath, const std::string& what) {
    return "--db " + storePath + " names " + what +
           ", not a store file; give --db the name of a file (a new one is made), or use --memory";
}

std::string LinkToNothing(const std::string& storePath) {
    return "--db " + storePath +
           " is a link to a file that does not exist; give --db the path the link names, or "
           "another file";
}

std::string CannotOpenStore(const std::string& storePath, bool making, const std::string& reason) {
    // With making set and the reason "disk full", this reads "cannot be made (disk full)".
    return "the store " + storePath + " cannot be " + (making ? "made" : "opened") + " (" + reason +
           "); give --db a file in a folder that exists and that you can write to, or use "
           "--memory";
}

}  // namespace kestrove::devserver
