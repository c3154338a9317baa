// Where accepted connections wait for their requests. One thread watches
// every connection that has no whole request head yet (a new one, one kept
// open between requests, one whose client is slow or quiet) and closes those
// that overrun their time; a worker is taken only once a head has come in. So
// idle and slow clients, however many, cost a socket each and never hold the
// workers that answer the others.
#pragma once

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
    // Closes the connections that wait, answers the requests that have come
    // in and ends the threads. Any thread but the reception's own threads.
    void Stop();

private:
    void Hand(std::unique_ptr<ReceivedConnection> connection);
    void Receive();
    // Carries a connection of the reception on: to a worker, closed, or waiting on.
    bool KeepsWaiting(std::unique_ptr<ReceivedConnection>& connection, SteadyClock::time_point now);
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
    std::thread receiver_;
    std::vector<std::thread> workers_;
};

}  // namespace kestrove::devserver
