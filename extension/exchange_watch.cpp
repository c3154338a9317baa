#include "extension/exchange_watch.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

struct ExchangeWatch::Watcher {
    ~Watcher();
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

// Groups in existence; while there are any, an idle watcher lingers.
std::size_t liveGroups = 0;

// Takes the current watcher away, told to end, when it holds no entry (or
// has ended by itself). Lock held; the caller lets it go without the lock,
// which joins its thread.
std::shared_ptr<ExchangeWatch::Watcher> TakeIdleWatcher() {
    std::shared_ptr<ExchangeWatch::Watcher>& current = CurrentWatcher();
    if (!current || !current->entries.empty()) {
        return nullptr;
    }
    current->ending = true;
    current->changed.notify_one();
    return std::move(current);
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

// The watcher's thread uses it to the end: its last owner ends and joins the
// thread, outside the lock. That is whoever took it away idle, or, when the
// process ends or the module is unloaded with an object alive, the statics.
ExchangeWatch::Watcher::~Watcher() {
    if (!thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(WatchMutex());
        ending = true;
        changed.notify_one();
    }
    try {
        thread.join();
    } catch (...) {
    }
}

ExchangeGroup::ExchangeGroup() {
    std::lock_guard lock(WatchMutex());
    ++liveGroups;
}

ExchangeGroup::~ExchangeGroup() {
    std::shared_ptr<ExchangeWatch::Watcher> idle;
    {
        std::lock_guard lock(WatchMutex());
        if (--liveGroups == 0) {
            idle = TakeIdleWatcher();
        }
    }
}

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
        if (entries.empty()) {
            // Idle: the next exchange, or the end of the last group, comes
            // soon or this thread ends. Whoever starts the next watcher or
            // ends the last group joins it.
            wakeAt = Clock::time_point::max();  // so that the next entry wakes it
            if (!changed.wait_for(lock, kWatchLinger,
                                  [this] { return ending || !entries.empty(); })) {
                ending = true;
            }
            continue;
        }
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
    std::shared_ptr<Watcher> ended;
    try {
        // Everything that can fail comes before the entry is handed over.
        own.push_back(Entry{deadline, std::move(stop), group, std::nullopt});
        std::lock_guard lock(WatchMutex());
        std::shared_ptr<Watcher>& current = CurrentWatcher();
        if (current && current->ending) {
            // It waited for this exchange too long and ended.
            ended = TakeIdleWatcher();
        }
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

bool ExchangeWatch::ThreadRunning() {
    std::lock_guard lock(WatchMutex());
    return CurrentWatcher() && !CurrentWatcher()->ending;
}

std::optional<platform::Failure::Code> ExchangeWatch::Finish() {
    if (!watcher) {
        return stoppedBy;
    }
    std::shared_ptr<Watcher> idle;
    {
        std::lock_guard lock(WatchMutex());
        stoppedBy = entry->stoppedBy;
        own.splice(own.end(), watcher->entries, entry);
        if (watcher->entries.empty()) {
            if (liveGroups == 0) {
                // No object can send another exchange: the last one ends it.
                idle = TakeIdleWatcher();
            } else {
                watcher->changed.notify_one();  // now idle, it lingers
            }
        }
    }
    watcher.reset();
    return stoppedBy;
}
