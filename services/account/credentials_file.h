// The credentials file ".ks-credentials" in the working directory: line 1 is
// ignored, line 2 is the user name and line 3 the user token, each taken as
// bytes exactly as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct CredentialLines {
    // Absent when the file ends before the line begins; the stored value then
    // stays as it was.
    std::optional<std::string> username;
    std::optional<std::string> userToken;
};

// Reads the lines by the rules of a file opened in text mode: LF or CR LF ends
// a line, the CR of a CR LF is not part of it. A line that begins right after
// the last line end reads as empty; one that would begin after a last line
// without line end is absent.
CredentialLines ReadCredentialLines(std::string_view bytes);

// A name and a token take a line each; the file is read no further than this.
constexpr std::size_t kLongestCredentialsFile = 65536;

// Reads the file; both lines absent when it cannot be read (missing, not a
// regular file, a read error) or its first three lines do not end within
// kLongestCredentialsFile bytes.
CredentialLines LoadCredentialsFile();
