#include "services/account/credentials_file.h"

#include <algorithm>

#include "platform/text.h"
#include "services/account/file_bytes.h"

namespace {

// One line from `position`; moves `position` past the line end. Returns
// whether the line ended in a line end, which is what lets a next line begin.
bool TakeLine(std::string_view bytes, std::size_t& position, std::string& line) {
    const std::size_t end = bytes.find('\n', position);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    line.assign(bytes.substr(position, stop - position));
    if (end == std::string_view::npos) {
        position = bytes.size();
        return false;
    }
    // Text mode turns CR LF into LF; a CR anywhere else stays a character.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    position = end + 1;
    return true;
}

// Whether `bytes` ends within `bound` bytes, or its third line end does.
bool ThreeLinesEndWithin(std::string_view bytes, std::size_t bound) {
    if (bytes.size() <= bound) {
        return true;
    }
    std::size_t position = 0;
    for (int line = 0; line < 3; ++line) {
        position = bytes.find('\n', position);
        if (position == std::string_view::npos || position >= bound) {
            return false;
        }
        ++position;
    }
    return true;
}

}  // namespace

CredentialLines ReadCredentialLines(std::string_view bytes) {
    CredentialLines lines;
    std::size_t position = 0;
    std::string line;
    if (!TakeLine(bytes, position, line)) {
        return lines;
    }
    const bool userTokenBegins = TakeLine(bytes, position, line);
    lines.username = line;
    if (userTokenBegins) {
        TakeLine(bytes, position, line);
        lines.userToken = line;
    }
    return lines;
}

CredentialLines LoadCredentialsFile() {
    // Only the first three lines are used, so reading stops at the third line
    // end; a file whose three lines do not end within the bound is not used.
    std::size_t lineEnds = 0;
    const FileBytes file =
        ReadFileStart(WIDE(".ks-credentials"), [&](std::string_view piece, std::size_t total) {
            lineEnds += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
            return lineEnds >= 3 || total > kLongestCredentialsFile;
        });
    if (!file.Read() || !ThreeLinesEndWithin(file.bytes, kLongestCredentialsFile)) {
        return {};
    }
    return ReadCredentialLines(file.bytes);
}
