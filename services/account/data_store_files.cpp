// Actions 30 to 35. Each from-file answer fires a condition of its own (24,
// 25, 27, 28), so that the game can tell it from a set or update with a text.
#include "services/account/data_store_files.h"

#include <cstdio>
#include <string>

#include "extension/guarded_member.h"
#include "extension/url_encode.h"
#include "platform/platform.h"
#include "services/account/file_bytes.h"

namespace {

constexpr WideStringView kSetPath = WIDE("/api/game/v1_2/data-store/set/?game_id=");
constexpr WideStringView kUpdatePath = WIDE("/api/game/v1_2/data-store/update/?game_id=");

constexpr std::int32_t kGameSetCondition = 24;
constexpr std::int32_t kGameUpdateCondition = 25;
constexpr std::int32_t kPlayerSetCondition = 27;
constexpr std::int32_t kPlayerUpdateCondition = 28;

void ReportUnopenedFile(const WideString& path) {
    // One write, so that lines of two request threads cannot interleave.
    const std::string line = "Unable to open file: " + platform::WideToUtf8(path) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The file is read on the request thread; a file that cannot be read or is
// too long ends the worker with no request and no condition.
void StartSetFromFile(Extension& ext, DataScope scope, std::int32_t conditionId,
                      const WideChar* key, const WideChar* path) {
    ext.StartRequest([&ext, scope, conditionId, key = CopyText(key), path = CopyText(path)] {
        GuardAction([&] {
            const auto content = ReadEncodedFileContent(path);
            if (!content) {
                return;
            }
            ext.SendAndPost(RequestType::SetData, conditionId, [&](const ConfigSnapshot& config) {
                return ComposeSetDataFromFile(config, scope, key, *content);
            });
        });
    });
}

void StartUpdateFromFile(Extension& ext, DataScope scope, std::int32_t conditionId,
                         const WideChar* key, const WideChar* path, const WideChar* operation) {
    ext.StartRequest([&ext, scope, conditionId, key = CopyText(key), path = CopyText(path),
                      operation = CopyText(operation)] {
        GuardAction([&] {
            const auto content = ReadEncodedFileContent(path);
            if (!content) {
                return;
            }
            ext.SendAndPost(
                RequestType::UpdateData, conditionId, [&](const ConfigSnapshot& config) {
                    return ComposeUpdateDataFromFile(config, scope, key, operation, *content);
                });
        });
    });
}

}  // namespace

std::optional<WideString> EncodeFileContent(std::string_view bytes) {
    WideString encoded = UrlEncodeBytes(bytes);
    if (encoded.size() > kMaxEncodedFileContent) {
        return std::nullopt;
    }
    return encoded;
}

std::optional<WideString> ReadEncodedFileContent(const WideString& path) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        ReportUnopenedFile(path);
        return std::nullopt;
    }
    return EncodeFileContent(*bytes);
}

WideString ComposeSetDataFromFile(const ConfigSnapshot& config, DataScope scope, WideStringView key,
                                  WideStringView encodedContent) {
    return DataStoreQuery(kSetPath, config, scope)
        .Text("key", key)
        .Raw("data", encodedContent)
        .Take();
}

WideString ComposeUpdateDataFromFile(const ConfigSnapshot& config, DataScope scope,
                                     WideStringView key, WideStringView operation,
                                     WideStringView encodedContent) {
    return DataStoreQuery(kUpdatePath, config, scope)
        .Text("key", key)
        .Text("operation", operation)
        .Raw("data", encodedContent)
        .Take();
}

// Actions 30 and 33 were never given a request; they only leave a note on the
// debugger output, from a thread of their own like every other action.
void Extension::WriteUnusedFileActionNote(const WideChar*, const WideChar*) {
    GuardAction([&] {
        StartRequest(
            [] { GuardAction([] { platform::DebugOutput(WIDE("I dont wanna code this :D")); }); });
    });
}

void Extension::SetGameDataFromFile(const WideChar* key, const WideChar* path) {
    GuardAction([&] { StartSetFromFile(*this, DataScope::Game, kGameSetCondition, key, path); });
}

void Extension::UpdateGameDataFromFile(const WideChar* key, const WideChar* path,
                                       const WideChar* operation) {
    GuardAction([&] {
        StartUpdateFromFile(*this, DataScope::Game, kGameUpdateCondition, key, path, operation);
    });
}

void Extension::SetPlayerDataFromFile(const WideChar* key, const WideChar* path) {
    GuardAction(
        [&] { StartSetFromFile(*this, DataScope::Player, kPlayerSetCondition, key, path); });
}

void Extension::UpdatePlayerDataFromFile(const WideChar* key, const WideChar* path,
                                         const WideChar* operation) {
    GuardAction([&] {
        StartUpdateFromFile(*this, DataScope::Player, kPlayerUpdateCondition, key, path, operation);
    });
}
