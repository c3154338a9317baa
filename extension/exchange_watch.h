// The deadline of one exchange, and the stop of every exchange of an object at
// its destruction. The HTTP clients' time-outs apply to each step (300 s to
// connect, 5 s for each read or write), so a service that sends a byte every
// few seconds could hold a request, and the destructor that waits for its
// thread, for as long as it liked. While an exchange runs, its watch calls its
// stop function once the deadline has passed, or as soon as the exchange's
// group is stopped; the transport then ends the exchange as a failure.
//
// One thread watches every exchange of the process. Starting and joining it
// for each exchange would cost a request more than the exchange itself on a
// loopback, so once idle it waits a while (kWatchLinger) for the next one
// before it ends, as long as an object that can send one exists. The end of
// the last object's group, or of the last exchange when none exists, joins
// it: nothing is left running when the module is unloaded.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "platform/outcome.h"

class ExchangeWatch;

// How long the watch's thread, idle, waits for the next exchange.
inline constexpr std::chrono::seconds kWatchLinger{2};

// The exchanges of one object, which its destruction stops together.
class ExchangeGroup {
public:
    // The watch's thread may wait for the next exchange while a group exists;
    // the last group's end joins it.
    ExchangeGroup();
    ~ExchangeGroup();
    ExchangeGroup(const ExchangeGroup&) = delete;
    ExchangeGroup& operator=(const ExchangeGroup&) = delete;

    // Stops every exchange of the group that is being watched, and every one
    // that is watched from now on, as soon as its watch begins. Returns once
    // each stop function has run.
    void StopAll();

private:
    friend class ExchangeWatch;
    bool stopped = false;  // guarded by the watches' lock
};

class ExchangeWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Runs on the watch's thread, or on the thread that stops the group, and
    // must return at once.
    using StopFunction = std::function<void()>;

    // Watching begins at once. Should no thread be available for the watch,
    // the exchange runs without a deadline, and its group cannot stop it, as
    // it would have run without the watch.
    ExchangeWatch(Clock::time_point deadline, StopFunction stop, ExchangeGroup* group = nullptr);
    ~ExchangeWatch();
    ExchangeWatch(const ExchangeWatch&) = delete;
    ExchangeWatch& operator=(const ExchangeWatch&) = delete;

    // Ends the watch: once it returns, the stop function is not running and
    // never runs again. Says why it ran, when it did: DeadlineExceeded when the
    // deadline passed before the exchange ended, Cancelled when the group was
    // stopped first. Later calls return the same.
    std::optional<platform::Failure::Code> Finish();
    // Whether the watch's thread runs: while an exchange is watched, and
    // for a while after, while a group exists.
    static bool ThreadRunning();
    // True when the watch was stopped as it began (its group had been
    // stopped): the exchange is not to start at all.
    bool StoppedAtOnce() const { return stoppedAtOnce; }

    struct Watcher;
    struct Entry {
        Clock::time_point deadline;
        StopFunction stop;
        ExchangeGroup* group = nullptr;
        std::optional<platform::Failure::Code> stoppedBy;
    };

private:
    std::shared_ptr<Watcher> watcher;  // null once finished, or when nothing watches
    std::list<Entry> own;              // the entry while it is not in the watcher's list
    std::list<Entry>::iterator entry;
    std::optional<platform::Failure::Code> stoppedBy;
    bool stoppedAtOnce = false;
};
