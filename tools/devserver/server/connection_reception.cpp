#include "tools/devserver/server/connection_reception.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace kestrove::devserver {

ConnectionReception::ConnectionReception(Answer answer, SSL_CTX* tls, const ConnectionTimes& times,
                                         std::size_t workers)
    : answer_(std::move(answer)), tls_(tls), times_(times) {
    receiver_ = std::thread([this] { Receive(); });
    for (std::size_t i = 0; i < workers; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
}

ConnectionReception::~ConnectionReception() {
    Stop();
}

void ConnectionReception::Admit(socket_t sock) {
    std::unique_ptr<ReceivedConnection> connection;
    try {
        connection = std::make_unique<ReceivedConnection>(sock, tls_, times_);
    } catch (const std::exception&) {
        return;  // no TLS session for it (out of memory): the socket is already closed
    }
    Hand(std::move(connection));
}

void ConnectionReception::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !receiver_.joinable()) {
            return;
        }
        stopping_ = true;
    }
    wake_.Wake();
    readySignal_.notify_all();
    if (receiver_.joinable()) {
        receiver_.join();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
}

void ConnectionReception::Hand(std::unique_ptr<ReceivedConnection> connection) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;  // closed as it goes
        }
        handed_.push_back(std::move(connection));
    }
    wake_.Wake();
}

bool ConnectionReception::KeepsWaiting(std::unique_ptr<ReceivedConnection>& connection,
                                       SteadyClock::time_point now) {
    if (connection->IsClosing()) {
        return !connection->Discard(now);
    }
    switch (connection->TakeArrived(now)) {
        case ReceivedConnection::Arrival::Waiting:
            return true;
        case ReceivedConnection::Arrival::Ended:
            return false;
        case ReceivedConnection::Arrival::Arrived:
            break;
    }
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(connection));
    }
    readySignal_.notify_one();
    return false;
}

void ConnectionReception::Receive() {
    std::vector<pollfd> polled;
    for (;;) {
        wake_.Drain();
        std::vector<std::unique_ptr<ReceivedConnection>> handed;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            handed.swap(handed_);
        }
        SteadyClock::time_point now = SteadyClock::now();
        // A connection handed over may have its request already, in the socket
        // or buffered by its TLS session where poll() does not see it.
        for (std::unique_ptr<ReceivedConnection>& connection : handed) {
            if (KeepsWaiting(connection, now)) {
                waiting_.push_back(std::move(connection));
            }
        }

        polled.assign(1, pollfd{wake_.Handle(), POLLIN, 0});
        SteadyClock::time_point soonest = SteadyClock::time_point::max();
        for (const std::unique_ptr<ReceivedConnection>& connection : waiting_) {
            polled.push_back(pollfd{connection->Socket(), connection->WaitingFor(), 0});
            soonest = std::min(soonest, connection->Deadline());
        }
        int timeout = -1;
        if (soonest != SteadyClock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - now).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        PollSockets(polled.data(), polled.size(), timeout);

        now = SteadyClock::now();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            std::unique_ptr<ReceivedConnection>& connection = waiting_[i];
            const bool untouched = polled[i + 1].revents == 0 && now < connection->Deadline();
            if (untouched || KeepsWaiting(connection, now)) {
                waiting_[kept++] = std::move(connection);
            }
        }
        waiting_.resize(kept);
    }
    // Stopping: nobody waits for these any more.
    waiting_.clear();
    std::lock_guard lock(mutex_);
    handed_.clear();
}

void ConnectionReception::Work() {
    for (;;) {
        std::unique_ptr<ReceivedConnection> connection;
        {
            std::unique_lock lock(mutex_);
            readySignal_.wait(lock, [this] { return !ready_.empty() || stopping_; });
            // Requests that have come in are answered even when stopping.
            if (ready_.empty()) {
                return;
            }
            connection = std::move(ready_.front());
            ready_.pop_front();
        }
        const bool keep = answer_(*connection);
        const SteadyClock::time_point now = SteadyClock::now();
        if (keep) {
            connection->AwaitNextRequest(now);
        } else {
            connection->BeginClosing(now);
            if (connection->Discard(now)) {
                continue;  // the client had closed its side already
            }
        }
        Hand(std::move(connection));
    }
}

}  // namespace kestrove::devserver
