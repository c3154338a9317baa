/*
 * Builds candidate paths from text alone and leaves the existence test to the caller's function.
 * The language suffix goes through all three places before plain "json" does, so a language copy
 * in the last place wins over a plain one beside the module.
 */
#include "sdk/document/document_search.h"

namespace Edif {
namespace {

constexpr WideChar kDot = WIDE('.');

std::size_t LastSeparator(WideStringView path) {
    return path.find_last_of(WIDE("\\/"));
}

WideString Joined(WideStringView first, WideStringView second) {
    WideString joined(first);
    joined += second;
    return joined;
}

}  // namespace

// The dot is kept: "Obj.mfx" with "en.json" gives "Obj.en.json", and a path without a dot gets one
// added.
WideString ReplaceExtension(WideStringView modulePath, WideStringView suffix) {
    const std::size_t dot = modulePath.rfind(kDot);
    if (dot == WideStringView::npos) {
        return Joined(Joined(modulePath, WIDE(".")), suffix);
    }
    return Joined(modulePath.substr(0, dot + 1), suffix);
}

WideStringView FileNamePart(WideStringView path) {
    const std::size_t separator = LastSeparator(path);
    return separator == WideStringView::npos ? path : path.substr(separator + 1);
}

WideStringView DirectoryPart(WideStringView path) {
    const std::size_t separator = LastSeparator(path);
    return separator == WideStringView::npos ? WideStringView() : path.substr(0, separator);
}

std::vector<WideString> DocumentCandidates(WideStringView modulePath, WideStringView executableDir,
                                           WideStringView suffix) {
    const WideString besideModule = ReplaceExtension(modulePath, suffix);
    // A view into besideModule, which therefore has to stay alive and unmoved until the joins
    // below are done.
    const WideStringView fileName = FileNamePart(besideModule);
    return {besideModule, Joined(Joined(executableDir, WIDE("/")), fileName),
            Joined(Joined(executableDir, WIDE("/Data/Runtime/")), fileName)};
}

std::optional<WideString> FindDocumentOnDisk(
    WideStringView modulePath, WideStringView executableDir, std::string_view languageCode,
    const std::function<bool(const WideString&)>& fileExists) {
    WideString languageSuffix(languageCode.begin(), languageCode.end());  // ASCII letters
    languageSuffix += WIDE(".json");
    for (const WideStringView suffix :
         {WideStringView(languageSuffix), WideStringView(WIDE("json"))}) {
        for (WideString& candidate : DocumentCandidates(modulePath, executableDir, suffix)) {
            // The length is tested first, so fileExists is not asked about longer paths: 259
            // characters pass, 260 are skipped.
            if (candidate.size() <= kMaxDocumentPath && fileExists(candidate)) {
                return std::move(candidate);
            }
        }
    }
    return std::nullopt;
}

}  // namespace Edif
