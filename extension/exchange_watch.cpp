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

// One lock for every watcher and entry: the watches of a process are few (one
// per request in flight) and each holds it only briefly.
std::mutex& WatchMutex() {
    static std::mutex mutex;
    return mutex;
}

// The watcher that takes new entries; null while nothing is watched.
std::shared_ptr<ExchangeWatch::Watcher>& CurrentWatcher() {
    static std::shared_ptr<ExchangeWatch::Watcher> watcher;
    return watcher;
}

}  // namespace

void ExchangeWatch::Watcher::Run() {
    std::unique_lock lock(WatchMutex());
    while (!ending) {
        const Clock::time_point now = Clock::now();
        wakeAt = Clock::time_point::max();
        for (Entry& entry : entries) {
            if (entry.stopped) {
                continue;
            }
            if (entry.deadline <= now) {
                // Under the lock, so that Finish() waits for a stop in progress.
                entry.stopped = true;
                try {
                    entry.stop();
                } catch (...) {
                }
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

ExchangeWatch::ExchangeWatch(Clock::time_point deadline, StopFunction stop) {
    try {
        // Everything that can fail comes before the entry is handed over.
        own.push_back(Entry{deadline, std::move(stop)});
        std::lock_guard lock(WatchMutex());
        std::shared_ptr<Watcher>& current = CurrentWatcher();
        if (!current) {
            auto fresh = std::make_shared<Watcher>();
            fresh->thread = std::thread([watching = fresh.get()] { watching->Run(); });
            current = std::move(fresh);
        }
        entry = own.begin();
        current->entries.splice(current->entries.end(), own, entry);
        if (deadline < current->wakeAt) {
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

bool ExchangeWatch::Finish() {
    if (!watcher) {
        return stopped;
    }
    std::thread idle;
    {
        std::lock_guard lock(WatchMutex());
        stopped = entry->stopped;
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
    return stopped;
}
