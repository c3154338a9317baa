// Data-store values taken from the whole content of a file: actions 31, 32,
// 34 and 35.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "extension/extension.h"
#include "platform/text.h"
#include "services/account/data_store.h"

// The encoded content travels in the query of a GET; longer content is not sent.
constexpr std::size_t kMaxEncodedFileContent = 500000;

// The file's bytes, each encoded on its own, up to the first zero byte; nothing
// when the encoded form is longer than the limit.
std::optional<WideString> EncodeFileContent(std::string_view bytes);

// Reads and encodes the file at `path`. When it cannot be opened, writes
// "Unable to open file: " and the path (UTF-8) as one line on standard error.
std::optional<WideString> ReadEncodedFileContent(const WideString& path);

// Actions 31 and 34: key, then the content.
WideString ComposeSetDataFromFile(const ConfigSnapshot& config, DataScope scope, WideStringView key,
                                  WideStringView encodedContent);
// Actions 32 and 35: key, operation, then the content under "data".
WideString ComposeUpdateDataFromFile(const ConfigSnapshot& config, DataScope scope,
                                     WideStringView key, WideStringView operation,
                                     WideStringView encodedContent);
