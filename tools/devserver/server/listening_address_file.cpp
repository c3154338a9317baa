/*
 * Writes the server's address into files for other programs and takes them away again. The
 * constructor settles the follow file first, then the one of --address-file; both are written by
 * Write, which adds a WrittenAddressFile to `written` on success and returns the reason on
 * failure, for the notes. Destroying `written` is what removes the files, so the object has to
 * live as long as the server listens.
 */
#include "tools/devserver/server/listening_address_file.h"

#include <fstream>
#include <random>
#include <system_error>

#include "platform/user_state.h"
#include "tools/devserver/base/ascii_lowercase.h"

namespace kestrove::devserver {

namespace {

// The most of a file read back to see whether it is still ours.
constexpr std::streamsize kLongestAddressFile = 256;

struct UrlAddress {
    std::string host;  // lowercase; an IPv6 address without its brackets
    int port = 0;
};

// "http[s]://HOST[:PORT]" with nothing after it, or nothing.
std::optional<UrlAddress> ParseUrlAddress(const std::string& url) {
    const std::size_t schemeEnd = url.find("://");
    // Without "://" this takes the whole text; the check below returns before schemeEnd is used in
    // a sum.
    const std::string scheme = AsciiLowercase(url.substr(0, schemeEnd));
    if (schemeEnd == std::string::npos || (scheme != "http" && scheme != "https")) {
        return std::nullopt;
    }
    std::string authority = url.substr(schemeEnd + 3);
    UrlAddress address{"", scheme == "https" ? 443 : 80};
    std::size_t hostEnd = authority.find(':');
    if (authority.starts_with('[')) {
        hostEnd = authority.find(']');
        if (hostEnd == std::string::npos) {
            return std::nullopt;
        }
        address.host = authority.substr(1, hostEnd - 1);
        ++hostEnd;
    } else {
        address.host = authority.substr(0, hostEnd);
    }
    address.host = AsciiLowercase(address.host);
    // With no port hostEnd is npos or the size, and the scheme's port stays. In "[::1]:8080" the
    // bracket is at 4, so hostEnd is 5, where a colon must stand.
    if (hostEnd < authority.size()) {
        const std::string port = authority.substr(hostEnd + 1);
        // Five digits at most keep std::stoi from overflowing; 99999 still parses and is refused
        // by the range check below.
        if (authority[hostEnd] != ':' || port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        address.port = std::stoi(port);
    }
    if (address.host.empty() || address.host.find_first_of("/?#@") != std::string::npos ||
        address.port < 1 || address.port > 65535) {
        return std::nullopt;
    }
    return address;
}

std::string Shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// What the file holds, as far as an address file may; "" when it cannot be read.
std::string ReadBack(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string text(kLongestAddressFile, '\0');
    // A file shorter than the limit makes the read fail, yet gcount still tells how much came; it
    // is 0 for a file that did not open.
    file.read(text.data(), kLongestAddressFile);
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

}  // namespace

// One file written by this server, removed when the server goes unless another
// has written its own since.
class WrittenAddressFile {
public:
    WrittenAddressFile(std::filesystem::path path, std::string contents)
        : path(std::move(path)), contents(std::move(contents)) {}
    // The file is read again at the end, and one whose text has changed is left alone. The error
    // code keeps a failed removal from throwing out of the destructor.
    ~WrittenAddressFile() {
        std::error_code ignored;
        if (ReadBack(path) == contents) {
            std::filesystem::remove(path, ignored);
        }
    }
    // A copy would remove the same file a second time.
    WrittenAddressFile(const WrittenAddressFile&) = delete;
    WrittenAddressFile& operator=(const WrittenAddressFile&) = delete;

private:
    std::filesystem::path path;
    std::string contents;
};

ListeningAddressFiles::ListeningAddressFiles(const ServerOptions& options,
                                             const ListeningChoice& choice,
                                             const ListeningAddress& address,
                                             const std::string& baseUrl) {
    KeepFollowFile(options, choice, address, baseUrl);
    if (options.addressFile) {
        const std::string& name = *options.addressFile;
        const std::string failure =
            Write(std::filesystem::path(std::u8string(name.begin(), name.end())), address.openUrl);
        if (!failure.empty()) {
            // A file that cannot be written is only noted; the server runs on.
            notes.push_back("warning: " + failure);
        }
    }
}

// Defined here because deleting a WrittenAddressFile needs the complete type, which the header
// only declares.
ListeningAddressFiles::~ListeningAddressFiles() = default;

void ListeningAddressFiles::KeepFollowFile(const ServerOptions& options,
                                           const ListeningChoice& choice,
                                           const ListeningAddress& address,
                                           const std::string& baseUrl) {
    const std::optional<UrlAddress> builtFor = ParseUrlAddress(baseUrl);
    const std::optional<UrlAddress> reached = ParseUrlAddress(address.openUrl);
    // `file` holds a value only when builtFor does, so the test of `file` below also guards the
    // uses of builtFor.
    const platform::Outcome<WideString> file =
        builtFor ? platform::LocalServiceAddressFile(builtFor->host, builtFor->port)
                 : platform::Outcome<WideString>(platform::Fail("no address to name it after"));
    if (!choice.fellBack) {
        // Listening where the file's name says: a file there is an earlier server's, stale.
        if (file && reached && reached->host == builtFor->host && reached->port == builtFor->port) {
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::path(file.value()), ignored);
        }
        return;
    }
    const std::string fellBack = "port " + std::to_string(choice.askedPort) + " on " +
                                 options.host + " is in use: listening on " + address.url +
                                 " instead";
    // Local modules follow only an address of this machine.
    if (!file || !reached || (!address.loopbackOnly && address.reach.empty())) {
        notes.push_back(fellBack);
        return;
    }
    const std::string failure = Write(std::filesystem::path(file.value()), address.openUrl);
    if (failure.empty()) {
        notes.push_back(fellBack + "; local modules built for " + baseUrl + " follow it");
    } else {
        notes.push_back(fellBack);
        notes.push_back("warning: " + failure + "; local modules built for " + baseUrl +
                        " will not find this service");
    }
}

std::string ListeningAddressFiles::Write(const std::filesystem::path& path,
                                         const std::string& url) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Written whole under another name first, so that a reader never meets half of it.
    std::filesystem::path partial = path;
    // The random suffix keeps two servers writing the same path apart, and the same directory lets
    // the rename replace the file in one step.
    partial += ".part" + std::to_string(std::random_device()());
    if (!error) {
        std::ofstream out(partial, std::ios::trunc);
        out << url << '\n';
        out.close();
        // Tested after close, which flushes, so that a write failing only then, as on a full disk,
        // is noticed.
        if (!out) {
            error = std::make_error_code(std::errc::io_error);
        }
    }
    if (!error) {
        std::filesystem::rename(partial, path, error);
    }
    if (error) {
        // A second error code, so that this removal does not overwrite the one reported below.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return Shown(path) + " could not be written (" + error.message() + ")";
    }
    // The text is kept as ReadBack returns it, because the destructor compares it with another
    // ReadBack, cut at the same length.
    written.push_back(std::make_unique<WrittenAddressFile>(path, ReadBack(path)));
    return "";
}

}  // namespace kestrove::devserver
