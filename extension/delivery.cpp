// Request threads and the hand-over of their answers to the main thread. The
// answer queue is the only state the two sides share; the main thread never
// waits for it.
#include <exception>
#include <utility>

#include "extension/extension.h"
#include "sdk/diagnostics.h"

void Extension::StartThread(std::function<void()> work) {
    try {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        // The slot is made first: once a thread runs, it must end up in the
        // list to be joined, and nothing may fail after it has started.
        threads.emplace_back();
        try {
            threads.back().finished = finished;
            threads.back().thread = std::thread([work = std::move(work), finished] {
                try {
                    work();
                } catch (...) {
                    // Nothing escapes a request thread: it has no caller to go to.
                }
                finished->store(true, std::memory_order_release);
            });
        } catch (...) {
            threads.pop_back();
            throw;
        }
    } catch (const std::exception& error) {
        Edif::DebugLog(Edif::kLogWarning,
                       "KestroveGameAPI: could not start a request thread (%s); "
                       "the request was not sent.\n",
                       error.what());
    } catch (...) {
        Edif::DebugLog(Edif::kLogWarning,
                       "KestroveGameAPI: could not start a request thread; "
                       "the request was not sent.\n");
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
        if (!it->finished || !it->finished->load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        try {
            // The worker is done; this only waits for the thread to exit.
            if (it->thread.joinable())
                it->thread.join();
        } catch (...) {
            ++it;
            continue;
        }
        it = threads.erase(it);
    }
}

std::int32_t Extension::DeliverResponses() {
    try {
        ReapFinishedThreads();
        std::unique_lock lock(queueMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return 0;  // a worker is appending; next frame
        // The lock stays held while the game's events run, so an answer that
        // finishes meanwhile waits for the next frame.
        while (!responseQueue.empty()) {
            currentResponse = std::move(responseQueue.front());
            responseQueue.pop_front();
            if (currentResponse->trigger)
                bridge.GenerateEvent(currentResponse->conditionId);
        }
    } catch (...) {
    }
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
