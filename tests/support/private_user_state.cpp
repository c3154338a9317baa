/*
 * Saves the XDG_STATE_HOME it finds, puts a fresh directory in its place, and undoes both on
 * destruction. The earlier value is copied, since setenv() may invalidate the pointer from
 * getenv(); it stays unset when there was none.
 */
#include "tests/support/private_user_state.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

#include "tests/support/unique_directory.h"

namespace test_support {

PrivateUserState::PrivateUserState() : root(MakeUniqueDirectory("kestrove-user-state-")) {
    if (const char* value = getenv("XDG_STATE_HOME")) {
        earlier = value;
    }
    setenv("XDG_STATE_HOME", root.c_str(), 1);
}

PrivateUserState::~PrivateUserState() {
    if (earlier) {
        setenv("XDG_STATE_HOME", earlier->c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path PrivateUserState::AddressFile(int port) const {
    return Folder() / ("local-service-127.0.0.1-" + std::to_string(port) + ".txt");
}

void PrivateUserState::WriteAddressFile(int port, const std::string& contents) const {
    std::filesystem::create_directories(Folder());
    std::ofstream(AddressFile(port), std::ios::binary) << contents;
}

}  // namespace test_support
