// kestrove-bench-server: the loopback service of the benchmarks. It answers
// every request at once from bodies made before it starts listening, so what
// the benchmarks time is the client side: a score listing for the table IDs
// of bench/score_list.h, a short success answer for anything else, and the
// target of the last request under /api/ at /_bench/last-target (so that a
// bare GET can fetch the very path the module sent). A request whose username
// is "hold-N" is answered after N milliseconds, so that a benchmark can keep
// requests in flight for as long as it needs.
//
//     kestrove-bench-server PORT
//
// It runs in a process of its own, as the real service would: the thousand
// sockets of a load run then count against the server's limits, not against
// the process under measurement.
#include <httplib.h>

#include <sys/resource.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "bench/score_list.h"

namespace {

httplib::Server* running = nullptr;

void Stop(int) {
    if (running != nullptr) {
        running->stop();
    }
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrove-bench-server PORT\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    RaiseOpenFileLimit();

    const std::string tables[] = {bench::TableBody(bench::kTable1KB),
                                  bench::TableBody(bench::kTable20KB),
                                  bench::TableBody(bench::kTable1MB)};
    const std::string success = bench::SuccessBody();
    std::mutex lastMutex;
    std::string lastTarget;

    httplib::Server server;
    // Enough workers that a thousand clients at once are served without
    // waiting on each other's connection set-up, and that a hundred held
    // requests are held at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    server.Get("/_bench/last-target", [&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(lastMutex);
        response.set_content(lastTarget, "text/plain");
    });
    server.Get("/api/.*", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(lastMutex);
            lastTarget = request.target;
        }
        const std::string user =
            request.has_param("username") ? request.get_param_value("username") : "";
        if (user.rfind("hold-", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(user.c_str() + 5)));
        }
        const std::string table =
            request.has_param("table_id") ? request.get_param_value("table_id") : "";
        const int tableId = table.empty() ? 0 : std::atoi(table.c_str());
        const std::string& body = tableId >= bench::kTable1KB && tableId <= bench::kTable1MB
                                      ? tables[tableId - 1]
                                      : success;
        response.set_content(body, "application/json");
    });

    if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "kestrove-bench-server: port %d on 127.0.0.1 is taken\n", port);
        return 1;
    }
    running = &server;
    std::signal(SIGTERM, &Stop);
    std::signal(SIGINT, &Stop);
    std::printf("kestrove-bench-server listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
