// A fresh directory of its own under the test's temporary directory, on POSIX
// and on Windows alike (mkdtemp is POSIX only).
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// Creates <temporary directory>/<prefix><random> and returns it; the caller removes it.
std::filesystem::path MakeUniqueDirectory(std::string_view prefix);

}  // namespace test_support
