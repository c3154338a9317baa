/*
 * Collects a file's pieces in one buffer until the file ends or the caller's test says it has
 * enough.
 */
#include "services/account/file_bytes.h"

FileBytes ReadFileStart(const WideString& path,
                        const std::function<bool(std::string_view, std::size_t)>& enough) {
    FileBytes file;
    file.outcome = platform::ReadRegularFile(path, [&](std::string_view piece) {
        file.bytes.append(piece);
        // The piece is appended first, so the total given to the test includes it; true asks for
        // the next piece.
        return !enough(piece, file.bytes.size());
    });
    return file;
}
