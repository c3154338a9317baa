// Actions 30 to 35. Each from-file answer fires a condition of its own (24,
// 25, 27, 28), so that the game can tell it from a set or update with a text.
#include "services/account/data_store_files.h"

#include <cstdio>
#include <string>

#include "extension/url_encode.h"
#include "platform/debug_output.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/text_conversion.h"
#include "sdk/diagnostics.h"
#include "services/account/file_bytes.h"
#include "services/requests.h"

namespace {

void ReportUnreadFile(const RequestDescription& request, const WideString& path,
                      const std::string& reason) {
    const std::string utf8Path = platform::WideToUtf8(path);
    // One write, so that lines of two request threads cannot interleave.
    const std::string line = "Unable to open file: " + utf8Path + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (!Edif::TraceLinesWanted()) {
        return;
    }
    // A game usually names its file relative to the working directory, which
    // is not always the folder the game's maker expects; say which it was.
    const std::string folder = platform::FolderOfRelativePath(path);
    const std::string relativeTo =
        folder.empty() ? std::string() : " (relative to the folder \"" + folder + "\")";
    const std::string why = platform::WhyFileIsNotReadable(path);
    const std::string systemReason = why.empty() ? std::string() : ": " + why;
    Edif::DebugLog(Edif::kLogWarning,
                   "KestroveGameAPI: action %d (%.*s) sent nothing: the file \"%s\"%s %s%s.\n",
                   request.action, static_cast<int>(request.name.size()), request.name.data(),
                   utf8Path.c_str(), relativeTo.c_str(), reason.c_str(), systemReason.c_str());
}

void ReportTooLongFile(const RequestDescription& request, const WideString& path) {
    Edif::DebugLog(Edif::kLogWarning,
                   "KestroveGameAPI: action %d (%.*s) sent nothing: the file \"%s\" holds more "
                   "than the %u characters a request carries once encoded.\n",
                   request.action, static_cast<int>(request.name.size()), request.name.data(),
                   platform::WideToUtf8(path).c_str(),
                   static_cast<unsigned>(kMaxEncodedFileContent));
}

// Nothing after the first zero byte is sent, and more bytes than the limit
// holds characters encode to more than it: reading stops at either.
bool NothingMoreCouldBeSent(std::string_view piece, std::size_t total) {
    return piece.find('\0') != std::string_view::npos || total > kMaxEncodedFileContent;
}

}  // namespace

std::optional<WideString> EncodeFileContent(std::string_view bytes) {
    WideString encoded = UrlEncodeBytes(bytes);
    if (encoded.size() > kMaxEncodedFileContent) {
        return std::nullopt;
    }
    return encoded;
}

std::optional<WideString> ReadEncodedFileContent(const WideString& path,
                                                 const RequestDescription& request) {
    const FileBytes file = ReadFileStart(path, &NothingMoreCouldBeSent);
    if (!file.Read()) {
        ReportUnreadFile(request, path, file.outcome.reason());
        return std::nullopt;
    }
    std::optional<WideString> encoded = EncodeFileContent(file.bytes);
    if (!encoded) {
        ReportTooLongFile(request, path);
    }
    return encoded;
}

bool ReadFileContents(Extension&, const RequestDescription& request, ConfigSnapshot&,
                      RequestArguments& arguments) {
    for (const QueryParameter& parameter : request.Parameters()) {
        if (parameter.rule != Rule::FileContent) {
            continue;
        }
        RequestArgument& argument = arguments.at(static_cast<std::size_t>(parameter.argument));
        auto content = ReadEncodedFileContent(argument.text, request);
        if (!content) {
            return false;
        }
        argument.text = std::move(*content);
    }
    return true;
}

// Actions 30 and 33 are declared with two texts but were never given a
// request. This line on the debugger output is the one thing they are known to
// do, so it is written word for word; like every other action, they do it
// from a thread of their own.
void Extension::WriteUnusedFileActionNote(const WideChar*, const WideChar*) {
    const auto unwritten = [](const std::string& reason) {
        Edif::DebugLog(Edif::kLogWarning,
                       "KestroveGameAPI: the note of actions 30 and 33 was not written: its "
                       "thread could not start (%s).\n",
                       reason.c_str());
    };
    const platform::Outcome<void> started =
        StartThread([] { platform::DebugOutput(WIDE("I dont wanna code this :D")); }, unwritten);
    if (!started) {
        unwritten(started.reason());
    }
}

// The file is read on the request thread; one that cannot be read or is too
// long ends the worker with no request and no condition.
void Extension::SetGameDataFromFile(const WideChar* key, const WideChar* path) {
    StartRequest(requests::kSetGameDataFromFile, {key, path});
}

void Extension::UpdateGameDataFromFile(const WideChar* key, const WideChar* path,
                                       const WideChar* operation) {
    StartRequest(requests::kUpdateGameDataFromFile, {key, path, operation});
}

void Extension::SetPlayerDataFromFile(const WideChar* key, const WideChar* path) {
    StartRequest(requests::kSetPlayerDataFromFile, {key, path});
}

void Extension::UpdatePlayerDataFromFile(const WideChar* key, const WideChar* path,
                                         const WideChar* operation) {
    StartRequest(requests::kUpdatePlayerDataFromFile, {key, path, operation});
}
