/*
 * Checks the paths the platform reports for the program and for the module holding the code, and
 * its thread numbers. Reported paths are compared with what realpath resolves. For the library
 * case, a probe library is loaded and asked for its own path.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/text_conversion.h"

namespace {

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    // A path that cannot be resolved gives an empty string.
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

TEST(PathsTest, ExecutablePathIsThisProgram) {
    const std::string path = platform::WideToUtf8(platform::ExecutablePath());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path, RealPath("/proc/self/exe"));
}

TEST(PathsTest, ModulePathOfCodeLinkedIntoTheProgramIsTheProgram) {
    EXPECT_EQ(platform::ModulePath(), platform::ExecutablePath());
}

TEST(PathsTest, ModulePathStaysAbsoluteAfterTheWorkingDirectoryChanges) {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    // Asked for while the working directory is "/", so a path stored relative to the starting
    // directory would resolve wrongly. The old directory is restored before the comparison.
    const WideString path = platform::ModulePath();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(path, platform::ExecutablePath());
}

TEST(PathsTest, ModulePathInsideASharedLibraryNamesTheLibrary) {
    void* library = dlopen(MODULE_PATH_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto probe = reinterpret_cast<void (*)(char*, std::size_t)>(dlsym(library, "ProbeModulePath"));
    ASSERT_NE(probe, nullptr);
    char reported[PATH_MAX] = {};
    // The probe copies its answer into this buffer, so the text remains after dlclose unmaps the
    // library.
    probe(reported, sizeof reported);
    dlclose(library);
    EXPECT_EQ(std::string(reported), RealPath(MODULE_PATH_PROBE));
}

TEST(PathsTest, ThreadIdsTellThreadsApart) {
    const std::uint32_t here = platform::CurrentThreadId();
    EXPECT_EQ(platform::CurrentThreadId(), here);
    // Starts equal to `here`, so the test fails unless the new thread stores a different number.
    // This thread is still running then, so its number cannot have been reused.
    std::uint32_t there = here;
    std::thread([&] { there = platform::CurrentThreadId(); }).join();
    EXPECT_NE(there, here);
    EXPECT_NE(here, 0u);
}

}  // namespace
