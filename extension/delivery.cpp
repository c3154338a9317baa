// Request threads and the hand-over of their answers to the main thread. The
// answer queue is the only state the two sides share; the main thread never
// waits for it.
#include <deque>
#include <mutex>
#include <utility>

#include "extension/extension.h"

platform::Outcome<void> Extension::StartThread(
    std::function<void()> work, std::function<void(const std::string& reason)> unstarted) {
    // Counted from the hand-over, so that destruction waits for work that has
    // no thread yet as well.
    auto ended = [this] {
        std::lock_guard lock(runningMutex);
        --requestsRunning;
        requestEnded.notify_all();
    };
    {
        std::lock_guard lock(runningMutex);
        ++requestsRunning;
    }
    platform::Outcome<void> handed = platform::Fail("out of memory");
    try {
        handed = runner.Run(
            [work = std::move(work), ended] {
                try {
                    work();
                } catch (...) {
                    // Nothing escapes a request thread: it has no caller to go to.
                }
                ended();
            },
            [unstarted = std::move(unstarted), ended](const std::string& reason) {
                try {
                    if (unstarted)
                        unstarted(reason);
                } catch (...) {
                }
                ended();
            });
    } catch (...) {
    }
    if (!handed)
        ended();
    return handed;
}

void Extension::PostResponse(std::unique_ptr<ApiResponse> response, std::int32_t conditionId) {
    if (!response)
        return;
    response->trigger = true;
    response->conditionId = conditionId;
    std::lock_guard lock(queueMutex);
    responseQueue.push_back(std::move(response));
}

std::int32_t Extension::DeliverResponses() {
    std::deque<std::unique_ptr<ApiResponse>> queued;
    try {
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
