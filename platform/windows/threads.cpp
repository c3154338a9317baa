#include <windows.h>

#include <process.h>

#include <new>
#include <string>

#include "platform/threads.h"
#include "platform/windows/system_message.h"

namespace platform {
namespace {

struct Start {
    ThreadBody body;
    void* argument;
};

unsigned __stdcall RunStart(void* start) {
    const Start copy = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    copy.body(copy.argument);
    return 0;
}

}  // namespace

Outcome<ThreadHandle> StartSystemThread(std::size_t stackBytes, ThreadBody body, void* argument) {
    Start* start = new (std::nothrow) Start{body, argument};
    if (start == nullptr) {
        return Fail(SystemMessage(ERROR_NOT_ENOUGH_MEMORY));
    }
    // A reservation, not a commitment: only the pages the thread touches are
    // committed, and the reservation is what a 32-bit process runs out of.
    const std::uintptr_t started =
        _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &RunStart, start,
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (started == 0) {
        const DWORD code = GetLastError();
        delete start;
        return Fail(SystemMessage(code != 0 ? code : ERROR_NOT_ENOUGH_MEMORY));
    }
    return static_cast<ThreadHandle>(started);
}

void JoinThread(ThreadHandle thread) {
    const HANDLE handle = reinterpret_cast<HANDLE>(thread);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

}  // namespace platform
