#include "services/account/credentials_file.h"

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
    const auto bytes = ReadFileBytes(WIDE(".ks-credentials"));
    return bytes ? ReadCredentialLines(*bytes) : CredentialLines{};
}
