// Where a copy of the definition document on disk is looked for. Kept apart
// from the file system so the order of the search can be tried on any tree.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace Edif {

// The longest path the search forms (the system's classic limit, terminator
// not counted); a longer candidate is skipped.
constexpr std::size_t kMaxDocumentPath = 259;

// `modulePath` with the text after its last "." replaced by `suffix`.
WideString ReplaceExtension(WideStringView modulePath, WideStringView suffix);
// The text after the last "\" or "/".
WideStringView FileNamePart(WideStringView path);
// The text before the last "\" or "/" (empty when there is none).
WideStringView DirectoryPart(WideStringView path);

// The places tried for one suffix, in order: beside the module, in the
// executable's directory, in its Data/Runtime directory.
std::vector<WideString> DocumentCandidates(WideStringView modulePath, WideStringView executableDir,
                                           WideStringView suffix);

// The first existing candidate for "<languageCode>.json", then for "json".
std::optional<WideString> FindDocumentOnDisk(
    WideStringView modulePath, WideStringView executableDir, std::string_view languageCode,
    const std::function<bool(const WideString&)>& fileExists);

}  // namespace Edif
