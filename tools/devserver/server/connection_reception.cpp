/*
 * Moves each connection round a loop of queues, with one unique_ptr owning it at every step. Admit
 * puts it in handed_, the receiver thread takes it into waiting_ and reads until a request or a
 * refusal is due, and ready_ passes it to a worker. Once answered, it goes back through handed_,
 * to wait for another request or for its close to finish. The queues between threads are under
 * mutex_; waiting_ and its byte count need no lock, as only the receiver touches them.
 */
#include "tools/devserver/server/connection_reception.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <stdexcept>

#include "tools/devserver/base/byte_budgets.h"

namespace kestrove::devserver {

namespace {

// Refusals for want of room free this much more than they must, so that they
// come in batches rather than one for each read.
constexpr std::size_t kFreedAtOnce = kMostWaitingHeadBytes / 8;

// Serves both budgets: `doing` completes the sentence the client reads. The status is 503 because
// the shortage passes as other requests finish.
HeadRefusal NoRoom(const char* doing, std::size_t budget) {
    return {HeadRefusal::Cause::Budget, 503,
            std::string("the service is ") + doing + " more at once than the " +
                std::to_string(budget) + " bytes it keeps for them; try again in a moment"};
}

}  // namespace

// The threads start in the body, when every member they use has been built. At least one worker is
// needed, or nothing would ever leave ready_.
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

// The two figures are read one after the other, not as one snapshot. The first is as of the end of
// the receiver's last round, the second is current.
ConnectionReception::Holding ConnectionReception::Held() const {
    return {waitingBytesShown_.load(), answeringBytes_.load()};
}

void ConnectionReception::Stop() {
    {
        // Set under the mutex, so that a worker between testing its condition and going to sleep
        // cannot miss the notification below. A later call, such as the destructor's, finds the
        // receiver joined and returns.
        std::lock_guard lock(mutex_);
        if (stopping_ && !receiver_.joinable()) {
            return;
        }
        stopping_ = true;
    }
    // The receiver may be in a poll without a time limit, which only this ends.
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

// True leaves the connection with the caller, to be kept in waiting_. False means it has either
// moved to ready_, leaving the pointer null, or is finished and closes when the caller drops it.
bool ConnectionReception::KeepsWaiting(std::unique_ptr<ReceivedConnection>& connection,
                                       SteadyClock::time_point now) {
    if (connection->IsClosing()) {
        return !connection->Discard(now);
    }
    const std::size_t held = connection->HeldBytes();
    // The min keeps the unsigned subtraction from wrapping, as handed connections are counted
    // without a check. With a budget of 800, 750 held leaves room for 50, and 820 held leaves 0
    // rather than a huge number.
    const std::size_t room = kMostWaitingHeadBytes - std::min(waitingBytes_, kMostWaitingHeadBytes);
    const ReceivedConnection::Arrival arrival = connection->TakeArrived(now, room);
    // Adds only the change. Should the connection hold less than before, the difference wraps and
    // the sum wraps back, so 300 falling to 200 takes off 100.
    waitingBytes_ += connection->HeldBytes() - held;
    switch (arrival) {
        case ReceivedConnection::Arrival::Waiting:
            return true;
        case ReceivedConnection::Arrival::Ended:
            waitingBytes_ -= connection->HeldBytes();
            return false;
        case ReceivedConnection::Arrival::Arrived:
            // A small request needs no room of the budget: workers are few.
            if (const std::uint64_t bytes = connection->RequestBytes();
                bytes > kSmallRequestBytes) {
                // Reserves in the shared total first, then notes the amount on the connection,
                // from which Work gives it back. Without room the request still goes to a worker,
                // but as a refusal.
                if (HoldAnsweringBytes(static_cast<std::size_t>(bytes))) {
                    connection->HoldAnsweringBytes(static_cast<std::size_t>(bytes));
                } else {
                    connection->Refuse(NoRoom("answering large requests", kMostAnsweringBytes));
                }
            }
            break;
        case ReceivedConnection::Arrival::Refused:
            break;
    }
    // Has to come before ToWorker: after it the pointer is null and a worker may be using the
    // connection.
    waitingBytes_ -= connection->HeldBytes();
    ToWorker(std::move(connection));
    return false;
}

void ConnectionReception::ToWorker(std::unique_ptr<ReceivedConnection> connection) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(connection));
    }
    readySignal_.notify_one();
}

// Workers lower the total meanwhile. If one does so between the load and the exchange, the
// exchange fails, puts the new total in `held`, and the limit is tested again. With a limit of
// 1000 and 700 held, 300 more fits exactly and 400 is turned down.
bool ConnectionReception::HoldAnsweringBytes(std::size_t bytes) {
    std::size_t held = answeringBytes_.load();
    do {
        if (held + bytes > kMostAnsweringBytes) {
            return false;
        }
    } while (!answeringBytes_.compare_exchange_weak(held, held + bytes));
    return true;
}

void ConnectionReception::RefuseLargestHeads() {
    // The largest heads go first: an ordinary request, a small head, is
    // refused only once no larger one is left.
    std::vector<std::size_t> order(waiting_.size());
    // Sorts indexes, so the waiting connections keep their own order.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return waiting_[a]->HeldBytes() > waiting_[b]->HeldBytes();
    });
    // With a budget of 800 this is 700. Heads of 400, 250 and 150 fill it; refusing the 400 leaves
    // 400, and the other two stay.
    const std::size_t wanted = kMostWaitingHeadBytes - kFreedAtOnce;
    for (const std::size_t index : order) {
        std::unique_ptr<ReceivedConnection>& connection = waiting_[index];
        // A head of 0 bytes means that all after it are empty too, and refusing them would free
        // nothing.
        if (waitingBytes_ <= wanted || connection->HeldBytes() == 0) {
            break;
        }
        waitingBytes_ -= connection->HeldBytes();
        connection->Refuse(NoRoom("receiving request heads", kMostWaitingHeadBytes));
        ToWorker(std::move(connection));
    }
    std::erase(waiting_, nullptr);
}

void ConnectionReception::Receive() {
    std::vector<pollfd> polled;
    for (;;) {
        // Drained before handed_ is taken. A connection handed over after the swap then leaves the
        // signal set and the poll returns at once; draining later could swallow that signal and
        // leave the connection unseen.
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
            // Counted in full first, because KeepsWaiting adds only changes and takes off the
            // whole when the connection leaves.
            waitingBytes_ += connection->HeldBytes();
            if (KeepsWaiting(connection, now)) {
                waiting_.push_back(std::move(connection));
            }
        }
        // Those that ended close now, not after the wait below, which may be long.
        handed.clear();

        // The wake signal has slot 0, so waiting_[i] is polled[i + 1] below. waiting_ must not
        // change between here and that loop.
        polled.assign(1, pollfd{wake_.Handle(), POLLIN, 0});
        SteadyClock::time_point soonest = SteadyClock::time_point::max();
        for (const std::unique_ptr<ReceivedConnection>& connection : waiting_) {
            polled.push_back(pollfd{connection->Socket(), connection->WaitingFor(), 0});
            // One that waits for room goes on as soon as there is some.
            soonest = std::min(soonest, connection->WantsRoom() ? now : connection->Deadline());
        }
        int timeout = -1;
        if (soonest != SteadyClock::time_point::max()) {
            // Rounded up: 0.4 ms left waits 1 ms, where 0 would spin until the deadline. One
            // already past gives a negative number, clamped to 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - now).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        PollSockets(polled.data(), polled.size(), timeout);

        // Read again, as the wait may have used up some deadlines.
        now = SteadyClock::now();
        std::size_t kept = 0;
        bool wantRoom = false;
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            std::unique_ptr<ReceivedConnection>& connection = waiting_[i];
            // Any event counts, errors and hang-ups included, so that KeepsWaiting gets to see
            // them.
            const bool untouched = polled[i + 1].revents == 0 && now < connection->Deadline() &&
                                   !connection->WantsRoom();
            if (untouched || KeepsWaiting(connection, now)) {
                wantRoom = wantRoom || connection->WantsRoom();
                // Closes the gaps in place: if B of A, B, C is done, C moves to slot 1 and the
                // resize drops the rest. Moving a unique_ptr onto itself keeps it.
                waiting_[kept++] = std::move(connection);
            }
        }
        waiting_.resize(kept);
        // Only after the resize, since the sort looks into every entry and those handed to a
        // worker are null until then.
        if (wantRoom) {
            RefuseLargestHeads();
        }
        waitingBytesShown_ = waitingBytes_;
    }
    // Stopping: nobody waits for these any more.
    waiting_.clear();
    // Takes what Hand queued before stopping_ was set; anything later it turns away itself.
    std::lock_guard lock(mutex_);
    handed_.clear();
}

void ConnectionReception::Work() {
    for (;;) {
        std::unique_ptr<ReceivedConnection> connection;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before sleeping and after each wake, so an early
            // notification or a spurious wake does no harm.
            readySignal_.wait(lock, [this] { return !ready_.empty() || stopping_; });
            // Requests that have come in are answered even when stopping.
            if (ready_.empty()) {
                return;
            }
            connection = std::move(ready_.front());
            ready_.pop_front();
        }
        // Runs without the lock, so answers go on side by side. It must not throw: nothing here
        // catches, and an exception leaving a thread ends the process.
        const bool keep = answer_(*connection);
        // Given back before the connection moves on, so that the next large request can have the
        // room while this client is idle or closing.
        answeringBytes_ -= connection->ReleaseAnsweringBytes();
        const SteadyClock::time_point now = SteadyClock::now();
        if (keep) {
            connection->AwaitNextRequest(now);
        } else {
            // Waiting for the client to finish is left to the receiver, through Hand, so that a
            // slow close does not occupy a worker.
            connection->BeginClosing(now);
            if (connection->Discard(now)) {
                continue;  // the client had closed its side already
            }
        }
        Hand(std::move(connection));
    }
}

}  // namespace kestrove::devserver
