// kestrove-host: the stand-in runtime as a program. Each subcommand is one job.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/host/check_document.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: kestrove-host check-document FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "check-document" && argc == 3) {
        return host::CheckDocument(argv[2], stdout);
    }
    return Usage();
}
