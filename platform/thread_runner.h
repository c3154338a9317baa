// Runs each piece of work handed to it at once, on a thread of its own while
// it runs, without the caller ever starting or joining a thread itself.
//
// Starting a thread and joining one (whose stack the system then unmaps) each
// cost the calling thread a good fraction of a millisecond; a game's main
// thread that hands over a thousand requests in a frame cannot afford either.
// Run() only queues the work and wakes a thread: an idle one when there is
// one, otherwise the runner's own thread, which starts as many threads as
// there is work waiting and joins those that have ended. A thread that has
// finished its work waits a short while for more before it ends, so a game
// that sends request after request reuses its threads.
//
// Waking a sleeping thread is itself the dearest part of Run(): on a virtual
// machine the system's wake costs about what starting a thread does. So one
// thread that has just finished its work stays awake, yielding the processor,
// for `spinWait` before it sleeps; work handed over meanwhile is its own
// without any wake. A game that answers an event with the next request pays
// no wake; one that sends a request now and then pays one.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "platform/outcome.h"
#include "platform/threads.h"

namespace platform {

class ThreadRunner {
public:
    using Work = std::function<void()>;
    // Told, on the runner's own thread, why no thread could be started for a
    // piece of work that will therefore never run.
    using Unstarted = std::function<void(const std::string& reason)>;

    // Every thread reserves `stackBytes`; one without work waits `idleWait`
    // for more before it ends, the first `spinWait` of it awake (one thread
    // at a time).
    ThreadRunner(std::size_t stackBytes, std::chrono::milliseconds idleWait,
                 std::chrono::microseconds spinWait = std::chrono::microseconds{0});
    // Same as Finish().
    ~ThreadRunner();
    ThreadRunner(const ThreadRunner&) = delete;
    ThreadRunner& operator=(const ThreadRunner&) = delete;

    // Hands `work` over and returns; it starts at once (no other work ever
    // waits for it, nor it for other work), unless no thread can be started
    // for it, which `unstarted` is then told. The first call starts the
    // runner's own thread; should that fail, nothing is handed over and the
    // system's reason comes back. Never throws.
    Outcome<void> Run(Work work, Unstarted unstarted);

    // Waits for every piece of work handed over to end (also those no thread
    // had started yet, which start now), then joins every thread. Run() must
    // not be called afterwards.
    void Finish();

    // Threads started for work and not yet joined.
    std::size_t ThreadCount() const;

private:
    struct Job {
        Work work;
        Unstarted unstarted;
    };
    struct Worker {
        ThreadRunner* runner;
        ThreadHandle handle = 0;  // set by the runner's own thread once started
        bool ended = false;
    };

    static void RunWorker(void* worker);
    static void RunManager(void* runner);
    void WorkerLoop(Worker& worker);
    void ManagerLoop();
    // Threads still to start for the jobs waiting; mutex held.
    std::size_t MissingThreads() const;
    // Stays awake for spinWait unless work comes sooner; true if it did. Mutex
    // held on entry and on return.
    bool SpinForWork(std::unique_lock<std::mutex>& lock);
    // Starts threads for `count` jobs; those it cannot start lose a job each.
    void StartWorkers(std::size_t count);

    const std::size_t stackBytes;
    const std::chrono::milliseconds idleWait;
    const std::chrono::microseconds spinWait;

    mutable std::mutex mutex;               // guards every field below
    std::condition_variable workWaiting;    // idle threads wait on it
    std::condition_variable managerWanted;  // the runner's own thread waits on it
    std::deque<Job> jobs;                   // handed over, not yet taken
    std::list<Worker> workers;              // started, not yet joined
    std::size_t endedWorkers = 0;           // of those, ended and waiting to be joined
    std::size_t starting = 0;               // being started, not yet looking for work
    std::size_t idle = 0;                   // waiting for work, asleep
    bool spinning = false;                  // a thread waits for work awake
    std::atomic<bool> workQueued{false};    // !jobs.empty() || finishing, for the thread awake
    bool managerRunning = false;
    ThreadHandle manager = 0;
    bool finishing = false;
};

}  // namespace platform
