// Where accepted connections wait for their requests. One thread watches
// every connection that has no whole request head yet (a new one, one kept
// open between requests, one whose client is slow or quiet, one whose head is
// megabytes long) and closes those that overrun their time; a worker is taken
// only once a whole head has come in and passed its checks, or to answer a
// refusal. So idle and slow clients, however many and whatever their heads,
// never hold the workers that answer the others.
//
// What the requests hold is kept within two budgets (base/byte_budgets.h):
// the heads still coming in together, past which the largest of them are
// refused, so that a small head always finds room; and the large requests
// being answered together, past which another is refused before a worker
// takes it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/devserver/server/connection_sockets.h"
#include "tools/devserver/server/received_connection.h"

namespace kestrove::devserver {

class ConnectionReception {
public:
    // Answers one request of the connection on a worker; false when the
    // connection is to be closed rather than kept for another request.
    using Answer = std::function<bool(ReceivedConnection&)>;

    // `tls` (may be null: plain HTTP) must outlive the reception.
    ConnectionReception(Answer answer, SSL_CTX* tls, const ConnectionTimes& times,
                        std::size_t workers);
    ~ConnectionReception();  // Stop()
    ConnectionReception(const ConnectionReception&) = delete;
    ConnectionReception& operator=(const ConnectionReception&) = delete;

    // Takes a newly accepted socket; any thread.
    void Admit(socket_t sock);
    // What requests hold of the two budgets now; any thread.
    struct Holding {
        std::size_t waitingHeadBytes = 0;
        std::size_t answeringBytes = 0;
    };
    Holding Held() const;
    // Closes the connections that wait, answers the requests that have come
    // in and ends the threads. Any thread but the reception's own threads.
    void Stop();

private:
    void Hand(std::unique_ptr<ReceivedConnection> connection);
    void Receive();
    // Carries a connection of the reception on: to a worker, closed, or waiting on.
    bool KeepsWaiting(std::unique_ptr<ReceivedConnection>& connection, SteadyClock::time_point now);
    void ToWorker(std::unique_ptr<ReceivedConnection> connection);
    // Refuses the largest heads in waiting_ until their budget has room again.
    void RefuseLargestHeads();
    bool HoldAnsweringBytes(std::size_t bytes);
    void Work();

    const Answer answer_;
    SSL_CTX* const tls_;
    const ConnectionTimes times_;
    WakeSignal wake_;

    std::mutex mutex_;  // guards handed_, ready_ and stopping_
    std::condition_variable readySignal_;
    std::vector<std::unique_ptr<ReceivedConnection>> handed_;  // for the reception's thread
    std::deque<std::unique_ptr<ReceivedConnection>> ready_;    // for a worker
    bool stopping_ = false;

    std::vector<std::unique_ptr<ReceivedConnection>> waiting_;  // the reception thread's own
    std::size_t waitingBytes_ = 0;  // the reception thread's own: what waiting_ holds
    std::atomic<std::size_t> waitingBytesShown_ = 0;  // the same, for Held()
    std::atomic<std::size_t> answeringBytes_ = 0;
    std::thread receiver_;
    std::vector<std::thread> workers_;
};

}  // namespace kestrove::devserver
