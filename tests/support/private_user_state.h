// This user's state folder (platform/user_state.h) made private while one of
// these lives: XDG_STATE_HOME names a fresh directory, for the test's process
// and every program it starts, so that no test reads or writes the real
// user's files, and tests side by side never meet. POSIX only: Windows takes
// the folder from the system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

class PrivateUserState {
public:
    PrivateUserState();
    ~PrivateUserState();  // the setting as it was; the directory removed
    PrivateUserState(const PrivateUserState&) = delete;
    PrivateUserState& operator=(const PrivateUserState&) = delete;

    // The tools' folder in it ("<directory>/kestrove"), which may not exist yet.
    std::filesystem::path Folder() const { return root / "kestrove"; }
    // The local service's address file for 127.0.0.1:`port` in it.
    std::filesystem::path AddressFile(int port) const;
    // Writes `contents` there, making the folder.
    void WriteAddressFile(int port, const std::string& contents) const;

private:
    std::filesystem::path root;
    std::optional<std::string> earlier;
};

}  // namespace test_support
