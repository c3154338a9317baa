/*
 * Chooses the destination afresh on each call, keeping nothing between calls. The base URL is
 * parsed, its host and port give the file's path, and ParseAddressFile judges the text read
 * against that parsed address. The base URL is prepared as the result first, so any step that
 * fails can return it; an accepted file replaces it and is named in the second field.
 */
#include "extension/local_service_destination.h"

#include <optional>
#include <string_view>

#include "extension/service_address.h"
#include "platform/files.h"
#include "platform/user_state.h"
#include "sdk/diagnostics.h"

RequestDestination FollowLocalService(const std::string& baseUrl) noexcept {
    RequestDestination destination{baseUrl, std::string()};
    try {
        const std::optional<ServiceAddress> builtFor = ParseServiceAddress(baseUrl);
        if (!builtFor) {
            return destination;
        }
        const platform::Outcome<WideString> file =
            platform::LocalServiceAddressFile(builtFor->host, builtFor->port);
        if (!file) {
            return destination;  // no folder for it: nothing to follow
        }
        // One byte past the budget is enough to know that it is too long.
        std::string contents;
        const platform::Outcome<void> read =
            platform::ReadRegularFile(file.value(), [&contents](std::string_view piece) {
                // The text never grows past kAddressFileBudget + 1, so this subtraction cannot
                // wrap: two bytes short of the budget, a piece of ten adds three.
                contents.append(piece.substr(0, kAddressFileBudget + 1 - contents.size()));
                return contents.size() <= kAddressFileBudget;
            });
        // Only this failure is silent; other read failures reach the warning below.
        if (!read && read.reason() == platform::kFileCannotBeOpened) {
            return destination;  // the service listens where it was asked to
        }
        const std::string path = Edif::WideToUtf8(file.value());
        // A failed read and refused contents become one outcome, so both share that warning.
        const platform::Outcome<ServiceAddress> followed =
            read ? ParseAddressFile(contents, *builtFor)
                 : platform::Outcome<ServiceAddress>(platform::Fail("it " + read.reason()));
        if (!followed) {
            Edif::DebugLog(Edif::kLogWarning,
                           "KestroveGameAPI: the local service's address file %s is ignored: "
                           "%s; requests go to %s\n",
                           path.c_str(), followed.reason().c_str(), baseUrl.c_str());
            return destination;
        }
        return RequestDestination{AddressUrl(followed.value()),
                                  "the local service's address file " + path};
    } catch (...) {
        // Out of memory: the base URL it is.
        return destination;
    }
}
