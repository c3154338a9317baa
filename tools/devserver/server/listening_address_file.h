// Files that say where the server listens, kept while it runs.
//
// When it fell back from the port asked for to a free one, the server writes
// the address it listens on to this user's file named after the address
// clients are built for (its base URL; platform/user_state.h), which local
// builds of the module read to follow it. When it listens on that very
// address, a file left by an earlier server that did not end (a hard kill) is
// stale, and is removed. With --address-file it also writes its address
// there, for a script that waits for it (the developer kit's start script
// opens the dashboard with it).
//
// A file written is removed when the server stops, unless another server has
// written its own address there meanwhile.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/server/listening_address.h"
#include "tools/devserver/server/listening_choice.h"
#include "tools/devserver/server/server_options.h"

namespace kestrove::devserver {

class WrittenAddressFile;

class ListeningAddressFiles {
public:
    // `baseUrl`: what clients sign with, the address they are built for.
    ListeningAddressFiles(const ServerOptions& options, const ListeningChoice& choice,
                          const ListeningAddress& address, const std::string& baseUrl);
    ~ListeningAddressFiles();
    ListeningAddressFiles(const ListeningAddressFiles&) = delete;
    ListeningAddressFiles& operator=(const ListeningAddressFiles&) = delete;

    // What the console is told: that the server fell back and who follows
    // it, and every file that could not be written. One line each.
    const std::vector<std::string>& Notes() const { return notes; }

private:
    void KeepFollowFile(const ServerOptions& options, const ListeningChoice& choice,
                        const ListeningAddress& address, const std::string& baseUrl);
    // Writes `url` to `path` and keeps it; why it could not, or "".
    std::string Write(const std::filesystem::path& path, const std::string& url);

    std::vector<std::unique_ptr<WrittenAddressFile>> written;
    std::vector<std::string> notes;
};

}  // namespace kestrove::devserver
