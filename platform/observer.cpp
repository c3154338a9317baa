#include "platform/observer.h"

#include <atomic>

namespace platform {
namespace {

// Set by tests that link the code directly; wins over the host's export.
std::atomic<ObserverFn> installedObserver{nullptr};

ObserverFn HostObserver() {
    // The lookup walks the loader's symbol tables, so it is done once; trace
    // lines may arrive from several request threads at the same moment, which
    // the initialisation of a local static allows for. (std::call_once costs
    // a thread-local lookup on every call, and this runs on every trace line.)
    static const ObserverFn found = FindHostObserver();
    return found;
}

}  // namespace

void SetObserver(ObserverFn observer) {
    installedObserver.store(observer, std::memory_order_release);
}

bool HasObserver() {
    return installedObserver.load(std::memory_order_acquire) != nullptr ||
           HostObserver() != nullptr;
}

void NotifyObserver(Observed kind, const WideChar* first, const WideChar* second) {
    ObserverFn observer = installedObserver.load(std::memory_order_acquire);
    if (observer == nullptr) {
        observer = HostObserver();
    }
    if (observer == nullptr) {
        return;
    }
    static const WideChar empty[1] = {0};
    observer(static_cast<int>(kind), first != nullptr ? first : empty,
             second != nullptr ? second : empty);
}

}  // namespace platform
