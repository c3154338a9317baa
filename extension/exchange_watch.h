// The deadline of one exchange. The HTTP clients' time-outs apply to each step
// (300 s to connect, 5 s for each read or write), so a service that sends a
// byte every few seconds could hold a request, and the destructor that joins
// its thread, for as long as it liked. While an exchange runs, its watch calls
// its stop function once the deadline has passed; the transport then ends the
// exchange as a failure.
//
// One thread watches every exchange of the process. It runs while any exchange
// is watched, and the exchange whose end leaves it idle joins it, so no thread
// of the watch outlives the last request: nothing is left running when the
// module is unloaded.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>

class ExchangeWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Runs on the watch's thread and must return at once.
    using StopFunction = std::function<void()>;

    // Watching begins at once. Should no thread be available for the watch,
    // the exchange runs without a deadline, as it would have without the watch.
    ExchangeWatch(Clock::time_point deadline, StopFunction stop);
    ~ExchangeWatch();
    ExchangeWatch(const ExchangeWatch&) = delete;
    ExchangeWatch& operator=(const ExchangeWatch&) = delete;

    // Ends the watch: once it returns, the stop function is not running and
    // never runs again. True when it ran, that is when the deadline passed
    // before the exchange ended. Later calls return the same.
    bool Finish();

    struct Watcher;
    struct Entry {
        Clock::time_point deadline;
        StopFunction stop;
        bool stopped = false;
    };

private:
    std::shared_ptr<Watcher> watcher;  // null once finished, or when nothing watches
    std::list<Entry> own;              // the entry while it is not in the watcher's list
    std::list<Entry>::iterator entry;
    bool stopped = false;
};
