/*
 * Tries random names under GoogleTest's temporary directory until one is new. create_directory()
 * returns false for a directory already there, so one left by another test is never handed out;
 * its other errors throw at once, without a retry.
 */
#include "tests/support/unique_directory.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace test_support {

std::filesystem::path MakeUniqueDirectory(std::string_view prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::path(testing::TempDir()) /
            (std::string(prefix) + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(candidate)) {
            return candidate;
        }
    }
    throw std::runtime_error("no fresh directory could be made under the temporary directory");
}

}  // namespace test_support
