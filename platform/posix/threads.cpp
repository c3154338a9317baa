/*
 * Starts and joins POSIX threads. The body and its argument reach the new thread in a heap record,
 * which the starter owns until pthread_create succeeds and the new thread owns afterwards. One
 * error code runs through the setup, so the first failure skips the later steps and becomes the
 * reason returned.
 */
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "platform/posix/system_message.h"
#include "platform/threads.h"

namespace platform {
namespace {

struct Start {
    ThreadBody body;
    void* argument;
};

void* RunStart(void* start) {
    const Start copy = *static_cast<Start*>(start);
    // Freed before the body runs, so the record does not outlive a body that never returns here.
    delete static_cast<Start*>(start);
    copy.body(copy.argument);
    return nullptr;
}

}  // namespace

Outcome<ThreadHandle> StartSystemThread(std::size_t stackBytes, ThreadBody body, void* argument) {
    pthread_attr_t attributes;
    int failure = pthread_attr_init(&attributes);
    if (failure == 0) {
        failure = pthread_attr_setstacksize(
            &attributes, std::max(stackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN)));
        Start* start = failure == 0 ? new (std::nothrow) Start{body, argument} : nullptr;
        pthread_t started{};
        if (failure == 0 && start == nullptr) {
            failure = ENOMEM;
        } else if (failure == 0) {
            failure = pthread_create(&started, &attributes, &RunStart, start);
            // No thread exists to run RunStart, so the record is still this function's to free.
            if (failure != 0) {
                delete start;
            }
        }
        pthread_attr_destroy(&attributes);
        if (failure == 0) {
            return static_cast<ThreadHandle>(started);
        }
    }
    return Fail(SystemMessage(failure));
}

void JoinThread(ThreadHandle thread) {
    pthread_join(static_cast<pthread_t>(thread), nullptr);
}

}  // namespace platform
