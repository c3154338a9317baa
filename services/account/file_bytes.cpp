#include "services/account/file_bytes.h"

FileBytes ReadFileStart(const WideString& path,
                        const std::function<bool(std::string_view, std::size_t)>& enough) {
    FileBytes file;
    file.outcome = platform::ReadRegularFile(path, [&](std::string_view piece) {
        file.bytes.append(piece);
        return !enough(piece, file.bytes.size());
    });
    return file;
}

const char* FileReadFailure(platform::FileRead outcome) {
    switch (outcome) {
        case platform::FileRead::Done:
            return "was read";
        case platform::FileRead::CannotOpen:
            return "cannot be opened";
        case platform::FileRead::NotARegularFile:
            return "is not a regular file";
        case platform::FileRead::ReadFailed:
            return "could not be read to its end";
    }
    return "cannot be read";
}
