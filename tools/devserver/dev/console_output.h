// The console as the service's lines reach it: a write that never waits for a
// reader, and text shown as the UTF-8 it is, on each operating system in its
// own way.
#pragma once

#include <memory>
#include <string>

namespace kestrove::devserver {

// Whether the console `fd` takes more now. False when it would hold the writer
// up (a pipe left full).
bool ConsoleTakesMore(int fd);

// Writes the whole of `text` to `fd`; false when the console refused a part of it.
bool WriteWhole(int fd, const std::string& text);

// While it lives, the program's own lines on the standard output and error
// (std::cout, std::cerr) reach a console as the UTF-8 text they are: paths and
// names past ASCII read as written. A Windows console takes bytes in its own
// code page (the OEM one, whatever the program's manifest says), so there the
// lines go to it as UTF-16 instead; a file or a pipe still gets the bytes. A
// POSIX terminal reads the bytes as its locale says: nothing to do.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();  // writes what is left, then gives the streams back their own buffers
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    struct Streams;  // Windows: the buffers that stand in for the streams'
    std::unique_ptr<Streams> streams_;
};

}  // namespace kestrove::devserver
