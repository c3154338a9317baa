/*
 * Gathers the file piece by piece, and the callback's false ends the reading at the cap.
 */
#include "sdk/document/document_file.h"

#include "platform/files.h"
#include "sdk/document/json_document.h"

namespace Edif {

platform::Outcome<void> ReadDocumentFile(const WideString& path, std::string* bytes) {
    constexpr std::size_t kEnough = json::kMaxDocumentBytes + 1;
    bytes->clear();
    return platform::ReadRegularFile(path, [&](std::string_view piece) {
        // Cutting each piece keeps the size within kEnough, so this subtraction cannot wrap.
        bytes->append(piece.substr(0, kEnough - bytes->size()));
        return bytes->size() < kEnough;
    });
}

}  // namespace Edif
