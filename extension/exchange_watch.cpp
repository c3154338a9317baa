#include "extension/exchange_watch.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

struct ExchangeWatch::Watcher {
    void Run();

    std::condition_variable changed;
    std::list<Entry> entries;
    Clock::time_point wakeAt = Clock::time_point::max();
    bool ending = false;
    std::thread thread;
};

namespace {

// One lock for every watcher, entry and group: the watches of a process are
// few (one per request in flight) and each holds it only briefly.
std::mutex& WatchMutex() {
    static std::mutex mutex;
    return mutex;
}

// The watcher that takes new entries; null while nothing is watched. It holds
// every entry being watched: a watcher ends only when it holds none.
std::shared_ptr<ExchangeWatch::Watcher>& CurrentWatcher() {
    static std::shared_ptr<ExchangeWatch::Watcher> watcher;
    return watcher;
}

// Under the lock, so that Finish() waits for a stop in progress.
void StopEntry(ExchangeWatch::Entry& entry, platform::Failure::Code why) {
    entry.stoppedBy = why;
    try {
        entry.stop();
    } catch (...) {
    }
}

}  // namespace

void ExchangeGroup::StopAll() {
    std::lock_guard lock(WatchMutex());
    stopped = true;
    if (const std::shared_ptr<ExchangeWatch::Watcher>& watcher = CurrentWatcher()) {
        for (ExchangeWatch::Entry& entry : watcher->entries) {
            if (entry.group == this && !entry.stoppedBy) {
                StopEntry(entry, platform::Failure::Code::Cancelled);
            }
        }
    }
}

void ExchangeWatch::Watcher::Run() {
    std::unique_lock lock(WatchMutex());
    while (!ending) {
        const Clock::time_point now = Clock::now();
        wakeAt = Clock::time_point::max();
        for (Entry& entry : entries) {
            if (entry.stoppedBy) {
                continue;
            }
            if (entry.deadline <= now) {
                StopEntry(entry, platform::Failure::Code::DeadlineExceeded);
            } else if (entry.deadline < wakeAt) {
                wakeAt = entry.deadline;
            }
        }
        if (wakeAt == Clock::time_point::max()) {
            changed.wait(lock);
        } else {
            changed.wait_until(lock, wakeAt);
        }
    }
}

ExchangeWatch::ExchangeWatch(Clock::time_point deadline, StopFunction stop, ExchangeGroup* group) {
    try {
        // Everything that can fail comes before the entry is handed over.
        own.push_back(Entry{deadline, std::move(stop), group, std::nullopt});
        std::lock_guard lock(WatchMutex());
        std::shared_ptr<Watcher>& current = CurrentWatcher();
        if (!current) {
            auto fresh = std::make_shared<Watcher>();
            fresh->thread = std::thread([watching = fresh.get()] { watching->Run(); });
            current = std::move(fresh);
        }
        entry = own.begin();
        current->entries.splice(current->entries.end(), own, entry);
        if (group != nullptr && group->stopped) {
            StopEntry(*entry, platform::Failure::Code::Cancelled);
            stoppedAtOnce = true;
        } else if (deadline < current->wakeAt) {
            current->changed.notify_one();
        }
        watcher = current;
    } catch (...) {
        watcher.reset();
    }
}

ExchangeWatch::~ExchangeWatch() {
    Finish();
}

std::optional<platform::Failure::Code> ExchangeWatch::Finish() {
    if (!watcher) {
        return stoppedBy;
    }
    std::thread idle;
    {
        std::lock_guard lock(WatchMutex());
        stoppedBy = entry->stoppedBy;
        own.splice(own.end(), watcher->entries, entry);
        if (watcher->entries.empty()) {
            // The last exchange of this watcher: a later one starts another.
            watcher->ending = true;
            watcher->changed.notify_one();
            if (CurrentWatcher() == watcher) {
                CurrentWatcher().reset();
            }
            idle = std::move(watcher->thread);
        }
    }
    if (idle.joinable()) {
        try {
            idle.join();
        } catch (...) {
        }
    }
    watcher.reset();
    return stoppedBy;
}
