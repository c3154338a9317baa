/*
 * Starts the server as a BackgroundProgram and reads its port from the first line it prints. The
 * constructor taking a seed only builds the arguments and delegates to the general one.
 */
#include "tests/support/devserver_process.h"

#include <signal.h>

#include <stdexcept>

namespace test_support {
namespace {

std::vector<std::string> CommandLine(const std::string& program,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> line = {program};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

}  // namespace

int PortOf(const std::string& line) {
    std::size_t url = line.find("listening on http://");
    if (url == std::string::npos) {
        url = line.find("listening on https://");
    }
    if (url == std::string::npos) {
        return 0;
    }
    const std::string address = line.substr(url, line.find(' ', url + 13) - url);
    try {
        return std::stoi(address.substr(address.rfind(':') + 1));
    } catch (const std::exception&) {
        return 0;
    }
}

// process_ is declared before port_, so the first line has been read when PortOf needs it.
DevserverProcess::DevserverProcess(const std::string& program, const std::vector<std::string>& args,
                                   LaterOutput later)
    : process_(CommandLine(program, args), std::chrono::seconds(30), later),
      port_(PortOf(process_.FirstLine())) {
    if (port_ <= 0) {
        process_.Stop(SIGKILL);
        throw std::runtime_error("kestrove-devserver did not start: " + process_.FirstLine());
    }
}

DevserverProcess::DevserverProcess(const std::string& program, const std::string& seed, int port,
                                   LaterOutput later)
    : DevserverProcess(program, {"--memory", "--seed", seed, "--port", std::to_string(port)},
                       later) {}

}  // namespace test_support
