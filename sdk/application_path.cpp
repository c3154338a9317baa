/*
 * Finds the path of the running application, which under the test player is the game and not the
 * executable. RunningApplicationPath computes both paths once, under a mutex, from the process's
 * executable path and command line, and keeps them. SelectApplicationPath then applies the
 * caller's options on each call. The views returned point into the kept paths, so they hold until
 * ResetRunningApplicationPathForTest clears them.
 */
#include "sdk/application_path.h"

#include <mutex>
#include <optional>

#include "platform/process.h"
#include "sdk/diagnostics.h"

namespace Edif {
namespace {

constexpr WideStringView kTestPlayerSuffix = WIDE(".tmp\\stdrt.exe");
constexpr WideStringView kSourceFileMarker = WIDE(" /SF \"");

// Changes A to Z only, so other letters must match exactly and the locale plays no part.
WideChar LowerAscii(WideChar c) {
    return c >= 'A' && c <= 'Z' ? static_cast<WideChar>(c - 'A' + 'a') : c;
}

bool EndsWithIgnoringCase(WideStringView text, WideStringView suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const WideStringView tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (LowerAscii(tail[i]) != LowerAscii(suffix[i])) {
            return false;
        }
    }
    return true;
}

std::mutex cacheMutex;
std::optional<ApplicationPaths> cachedPaths;

}  // namespace

ApplicationPaths ComputeApplicationPaths(WideStringView executablePath,
                                         WideStringView commandLine) {
    ApplicationPaths paths;
    // Outside the test player `player` stays empty, and SelectApplicationPath then ignores
    // kPathTestPlayer.
    if (!EndsWithIgnoringCase(executablePath, kTestPlayerSuffix)) {
        paths.application = WideString(executablePath);
        return paths;
    }
    paths.player = WideString(executablePath);
    // A command line without the quoted game path gives no better answer than
    // the player itself.
    paths.application = paths.player;
    const std::size_t marker = commandLine.find(kSourceFileMarker);
    if (marker == WideStringView::npos) {
        return paths;
    }
    // The marker includes the opening quote, so the path starts right after it. In `stdrt.exe /SF
    // "C:\g.mfa"` the marker is at 9 and 6 long, so the path runs from 15 up to the closing quote
    // at 23. Without a closing quote the player's path stays.
    const std::size_t start = marker + kSourceFileMarker.size();
    const std::size_t end = commandLine.find(WIDE('"'), start);
    if (end != WideStringView::npos) {
        paths.application = WideString(commandLine.substr(start, end - start));
    }
    return paths;
}

WideStringView SelectApplicationPath(const ApplicationPaths& paths, unsigned options) {
    WideStringView path = paths.application;
    if ((options & kPathTestPlayer) != 0 && !paths.player.empty()) {
        path = paths.player;
    }
    if ((options & kPathDirectoryOnly) != 0) {
        // The separator itself is dropped: "C:\a\b.exe" gives "C:\a". A forward slash counts only
        // when there is no backslash at all.
        std::size_t cut = path.rfind(WIDE('\\'));
        if (cut == WideStringView::npos) {
            cut = path.rfind(WIDE('/'));
        }
        // A bare file name has no directory to give.
        path = cut == WideStringView::npos ? WideStringView() : path.substr(0, cut);
    }
    return path;
}

WideStringView RunningApplicationPath(unsigned options) {
    try {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (!cachedPaths) {
            // If this throws, nothing is kept and the next call tries again.
            cachedPaths =
                ComputeApplicationPaths(platform::ExecutablePath(), platform::CommandLine());
        }
        return SelectApplicationPath(*cachedPaths, options);
    } catch (...) {
        return {};
    }
}

void ResetRunningApplicationPathForTest() {
    std::lock_guard<std::mutex> lock(cacheMutex);
    cachedPaths.reset();
}

}  // namespace Edif
