// Reading a whole file as bytes, for the credentials file and for data-store
// values taken from files.
#pragma once

#include <optional>
#include <string>

#include "platform/text.h"

// The file's whole content, read in binary mode; nothing when it cannot be
// opened.
std::optional<std::string> ReadFileBytes(const WideString& path);
