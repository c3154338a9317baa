// The console a program writes its lines to, set to show UTF-8 while the
// program runs.
#pragma once

namespace platform {

// While one lives, a Windows console shows what the program writes as UTF-8
// (its output code page is UTF-8), and shows it as before once it is gone.
// Output to a file or a pipe is not touched; on other systems it does
// nothing, their terminals take UTF-8 as it is.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    [[maybe_unused]] unsigned previousCodePage_ = 0;  // Windows: 0 when nothing to restore
};

}  // namespace platform
