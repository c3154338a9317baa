// Data-store values taken from the whole content of a file: actions 31, 32,
// 34 and 35.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "extension/extension.h"
#include "extension/request_description.h"
#include "platform/text.h"

// The encoded content travels in the query of a GET; longer content is not sent.
constexpr std::size_t kMaxEncodedFileContent = 500000;

// The file's bytes, each encoded on its own, up to the first zero byte; nothing
// when the encoded form is longer than the limit.
std::optional<WideString> EncodeFileContent(std::string_view bytes);

// Reads and encodes the file at `path` for `request`. When it cannot be read
// (missing, not a regular file, a read error), writes "Unable to open file: "
// and the path (UTF-8) as one line on standard error; then, and when the
// content is too long, a trace line says why nothing is sent.
std::optional<WideString> ReadEncodedFileContent(const WideString& path,
                                                 const RequestDescription& request);

// The preparation of the from-file actions, on the request thread: the
// argument of each file-content parameter names a file and is replaced by its
// encoded content. False (nothing sent, no condition) when a file cannot be
// read or is too long.
bool ReadFileContents(Extension& ext, const RequestDescription& request, ConfigSnapshot& config,
                      RequestArguments& arguments);
