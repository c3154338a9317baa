#include "tests/devserver/devserver_process.h"

#include "tests/support/child_process.h"

namespace devserver_test {
namespace {

std::vector<std::string> OnAFreePort(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

}  // namespace

const char* DevServerBinary() {
    return KESTROVE_DEVSERVER;
}

const char* TestSeedPath() {
    return DEVSERVER_TEST_SEED;
}

DevServerProcess::DevServerProcess(const std::vector<std::string>& args)
    : test_support::DevserverProcess(DevServerBinary(), OnAFreePort(args)) {}

int RunDevServerToEnd(const std::vector<std::string>& args, std::string& output) {
    std::vector<std::string> all = {DevServerBinary()};
    all.insert(all.end(), args.begin(), args.end());
    const test_support::ProgramRun run = test_support::RunProgram(all);
    output = run.out;
    return run.status;
}

}  // namespace devserver_test
