#include "platform/thread_runner.h"

#include <thread>
#include <utility>

namespace platform {

ThreadRunner::ThreadRunner(std::size_t stackBytes, std::chrono::milliseconds idleWait,
                           std::chrono::microseconds spinWait)
    : stackBytes(stackBytes), idleWait(idleWait), spinWait(spinWait) {}

ThreadRunner::~ThreadRunner() {
    Finish();
}

Outcome<void> ThreadRunner::Run(Work work, Unstarted unstarted) {
    std::condition_variable* toWake = nullptr;
    try {
        std::lock_guard lock(mutex);
        if (!managerRunning) {
            // The one thread the caller starts itself, once.
            const Outcome<ThreadHandle> started = StartThread(stackBytes, &RunManager, this);
            if (!started) {
                return started.failure();
            }
            manager = started.value();
            managerRunning = true;
        }
        jobs.push_back(Job{std::move(work), std::move(unstarted)});
        workQueued.store(true, std::memory_order_release);
        // The thread awake takes the first job unwoken. An idle thread woken
        // here is still counted idle until it takes a job, so each job queued
        // while there are enough of them wakes another.
        const std::size_t awake = spinning ? 1 : 0;
        if (jobs.size() > awake + idle) {
            toWake = &managerWanted;
        } else if (jobs.size() > awake) {
            toWake = &workWaiting;
        }
    } catch (...) {
        return Fail("out of memory");
    }
    // Woken once the lock is free, so that the woken thread need not wait
    // for it, nor this one wake it a second time on release.
    if (toWake != nullptr) {
        toWake->notify_one();
    }
    return {};
}

void ThreadRunner::Finish() {
    {
        std::lock_guard lock(mutex);
        if (!managerRunning) {
            return;
        }
        finishing = true;
        workQueued.store(true, std::memory_order_release);  // ends a thread's wait awake
        workWaiting.notify_all();
        managerWanted.notify_one();
    }
    JoinThread(manager);
    std::lock_guard lock(mutex);
    managerRunning = false;
}

std::size_t ThreadRunner::ThreadCount() const {
    std::lock_guard lock(mutex);
    return workers.size();
}

std::size_t ThreadRunner::MissingThreads() const {
    const std::size_t coming = idle + starting + (spinning ? 1 : 0);
    return jobs.size() > coming ? jobs.size() - coming : 0;
}

void ThreadRunner::RunWorker(void* worker) {
    Worker& self = *static_cast<Worker*>(worker);
    self.runner->WorkerLoop(self);
}

void ThreadRunner::RunManager(void* runner) {
    static_cast<ThreadRunner*>(runner)->ManagerLoop();
}

void ThreadRunner::WorkerLoop(Worker& worker) {
    std::unique_lock lock(mutex);
    --starting;
    for (;;) {
        if (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            workQueued.store(!jobs.empty(), std::memory_order_relaxed);
            lock.unlock();
            try {
                job.work();
            } catch (...) {
                // Nothing escapes a thread: it has no caller to go to.
            }
            job = Job{};  // what the work held goes before the lock is taken again
            lock.lock();
            continue;
        }
        if (finishing) {
            break;
        }
        if (!spinning && spinWait.count() > 0 && SpinForWork(lock)) {
            continue;
        }
        ++idle;
        const bool more =
            workWaiting.wait_for(lock, idleWait, [this] { return !jobs.empty() || finishing; });
        --idle;
        if (!more) {
            break;
        }
    }
    // The runner's own thread joins this one; until the lock is released it
    // cannot even look at the record.
    worker.ended = true;
    ++endedWorkers;
    managerWanted.notify_one();
}

bool ThreadRunner::SpinForWork(std::unique_lock<std::mutex>& lock) {
    spinning = true;
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + spinWait;
    while (!workQueued.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < until) {
        // Gives way to every thread that has work, the game's among them.
        std::this_thread::yield();
    }
    lock.lock();
    spinning = false;
    return !jobs.empty() || finishing;
}

void ThreadRunner::ManagerLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
        managerWanted.wait(lock, [this] {
            return MissingThreads() > 0 || endedWorkers > 0 || (finishing && workers.empty());
        });
        if (finishing && workers.empty() && jobs.empty()) {
            return;
        }
        // Moved out whole, without allocating, and joined without the lock.
        std::list<Worker> toJoin;
        for (auto it = workers.begin(); endedWorkers > 0 && it != workers.end();) {
            const auto next = std::next(it);
            if (it->ended) {
                toJoin.splice(toJoin.end(), workers, it);
                --endedWorkers;
            }
            it = next;
        }
        const std::size_t missing = MissingThreads();
        starting += missing;
        lock.unlock();
        for (const Worker& worker : toJoin) {
            JoinThread(worker.handle);
        }
        toJoin.clear();
        StartWorkers(missing);
        lock.lock();
    }
}

void ThreadRunner::StartWorkers(std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        std::string whyNot = "out of memory";
        bool listed = false;
        try {
            Worker* worker = nullptr;
            {
                std::lock_guard lock(mutex);
                worker = &workers.emplace_back(Worker{this});
                listed = true;
            }
            const Outcome<ThreadHandle> started = StartThread(stackBytes, &RunWorker, worker);
            if (started) {
                std::lock_guard lock(mutex);
                worker->handle = started.value();
                continue;
            }
            whyNot = started.reason();
        } catch (...) {
        }
        Job lost;
        {
            std::lock_guard lock(mutex);
            // Only this thread adds or removes records, so the one that got
            // no thread is still the last.
            if (listed) {
                workers.pop_back();
            }
            --starting;
            // A thread that became idle meanwhile may take it after all.
            if (MissingThreads() == 0) {
                continue;
            }
            lost = std::move(jobs.back());
            jobs.pop_back();
            workQueued.store(!jobs.empty(), std::memory_order_relaxed);
        }
        try {
            if (lost.unstarted) {
                lost.unstarted(whyNot);
            }
        } catch (...) {
        }
    }
}

}  // namespace platform
