#include "sdk/document/document_file.h"

#include "sdk/document/json_document.h"

namespace Edif {

platform::FileRead ReadDocumentFile(const WideString& path, std::string* bytes) {
    constexpr std::size_t kEnough = json::kMaxDocumentBytes + 1;
    bytes->clear();
    return platform::ReadRegularFile(path, [&](std::string_view piece) {
        bytes->append(piece.substr(0, kEnough - bytes->size()));
        return bytes->size() < kEnough;
    });
}

const char* DocumentFileFailure(platform::FileRead outcome) {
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

}  // namespace Edif
