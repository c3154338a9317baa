// Reading the start of a file named by the game, or of the credentials file,
// as bytes: only a regular file, and only as far as anything read could still
// be used.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

struct FileBytes {
    // Why the file was not read, in words that follow "the file PATH".
    platform::Outcome<void> outcome = platform::Fail(platform::kFileCannotBeOpened);
    std::string bytes;  // what was read; the whole file only when `outcome` is ok
    bool Read() const { return outcome.ok(); }
};

// Reads the regular file at `path` in binary mode from its start until its end,
// or until `enough(piece, total)`, asked after each piece with the bytes read
// so far in all, says that nothing more is needed.
FileBytes ReadFileStart(
    const WideString& path,
    const std::function<bool(std::string_view piece, std::size_t total)>& enough);
