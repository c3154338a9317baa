// Request threads and the hand-over of their answers to the main thread. The
// answer queue is the only state the two sides share; the main thread never
// waits for it.
#include <deque>
#include <exception>
#include <utility>

#include "extension/extension.h"
#include "platform/threads.h"

namespace {

// The stack each request thread reserves. The deepest path of a request
// (composing, signing, the HTTP client's exchange with its name lookup and
// sockets, reading a file) uses about 40 KB natively and about 70 KB under
// Wine; the rest is margin. The default would reserve 8 MB (Linux) or 1 MB
// (Windows) per request in flight, which a 32-bit game's 2 GB exhaust at about
// two thousand requests.
constexpr std::size_t kRequestStackBytes = 256 * 1024;

struct ThreadWork {
    std::function<void()> work;
    std::function<void()> ended;  // its last touch of the object
    std::shared_ptr<std::atomic<bool>> finished;
};

void RunThreadWork(void* argument) {
    const std::unique_ptr<ThreadWork> work(static_cast<ThreadWork*>(argument));
    try {
        work->work();
    } catch (...) {
        // Nothing escapes a request thread: it has no caller to go to.
    }
    work->finished->store(true, std::memory_order_release);
    work->ended();
}

}  // namespace

platform::Outcome<void> Extension::StartThread(std::function<void()> work) {
    try {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        auto ended = [this] {
            std::lock_guard lock(runningMutex);
            --requestsRunning;
            requestEnded.notify_all();
        };
        auto thread = std::make_unique<ThreadWork>(ThreadWork{std::move(work), ended, finished});
        // The slot is made first: once a thread runs, nothing may fail before
        // it is listed to be joined.
        threads.emplace_back();
        threads.back().finished = std::move(finished);
        {
            std::lock_guard lock(runningMutex);
            ++requestsRunning;
        }
        platform::Outcome<platform::ThreadHandle> started =
            platform::StartThread(kRequestStackBytes, &RunThreadWork, thread.get());
        if (started) {
            threads.back().thread = started.value();
            thread.release();  // the thread owns it now
            return {};
        }
        ended();
        threads.pop_back();
        return started.failure();
    } catch (...) {
        return platform::Fail("out of memory");
    }
}

void Extension::PostResponse(std::unique_ptr<ApiResponse> response, std::int32_t conditionId) {
    if (!response)
        return;
    response->trigger = true;
    response->conditionId = conditionId;
    std::lock_guard lock(queueMutex);
    responseQueue.push_back(std::move(response));
}

void Extension::ReapFinishedThreads() {
    for (auto it = threads.begin(); it != threads.end();) {
        if (!it->finished->load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        // The worker is done; this only waits for the thread to exit.
        platform::JoinThread(it->thread);
        it = threads.erase(it);
    }
}

std::int32_t Extension::DeliverResponses() {
    std::deque<std::unique_ptr<ApiResponse>> queued;
    try {
        ReapFinishedThreads();
        // Taken out whole: the answers queued now, each delivered below in
        // queue order. A worker that finishes meanwhile appends to the emptied
        // queue, for the next frame.
        std::unique_lock lock(queueMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return 0;  // a worker is appending; next frame
        queued.swap(responseQueue);
    } catch (...) {
        return 0;
    }
    std::deque<std::unique_ptr<ApiResponse>> unstarted;
    unstarted.swap(unstartedAnswers);
    // The lock is not held while the game's events run, so an event that
    // destroys the object can join every worker; the watch tells this
    // delivery that it did.
    DeliveryWatch watch{false, deliveryWatch};
    deliveryWatch = &watch;
    try {
        for (auto* answers : {&unstarted, &queued}) {
            while (!answers->empty()) {
                currentResponse = std::move(answers->front());
                answers->pop_front();
                if (!currentResponse->trigger)
                    continue;
                bridge.GenerateEvent(currentResponse->conditionId);
                if (watch.destroyed)
                    return 0;  // an event destroyed the object: touch nothing of it
            }
        }
    } catch (...) {
        if (watch.destroyed)
            return 0;
    }
    deliveryWatch = watch.outer;
    return 0;
}

// Conditions 0 to 30 are triggered: the runtime evaluates one only while
// delivery generates it for an answer that has just become current, so it is
// always true; the game's events then read that answer. Evaluating one of them
// is also what raises condition 31, once per evaluation.
bool Extension::RequestFinished() {
    bridge.GenerateEvent(ConditionNumber(Condition::AnyRequestFinished));
    return true;
}

// Raised only from RequestFinished, that is only when an answer has come.
bool Extension::AnyRequestFinished() {
    return true;
}
