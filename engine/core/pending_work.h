#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

class World;

/// Asynchronous work that the game waits on (a network fetch on a worker thread), counted so that a
/// loop driver on the simulated clock can wait for it before the next frame. Then a result arrives at
/// the same frame however long the work took in real time, as a slow or fast network would otherwise
/// decide. Work is begun on the main thread; its ticket may be released on any thread.
/// One per world: World::Service<PendingWork>().
class PendingWork {
    using Clock = std::chrono::steady_clock;
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::uint64_t, Clock::time_point> deadlines;  // id -> when waiting for it stops
        std::uint64_t nextId = 1;
    };

public:
    /// Held by whoever does the work; releasing it (or destroying it) ends the work. Release it only
    /// after the result is queued for the main thread (World::PostToMainThread), so the frame after the
    /// wait delivers it.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept : _state(std::move(other._state)), _id(other._id) {}
        Ticket& operator=(Ticket&& other) noexcept {
            if (this != &other) {
                Release();
                _state = std::move(other._state);
                _id = other._id;
            }
            return *this;
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() { Release(); }

        /// Ends the work; does nothing the second time. Safe from any thread.
        void Release() {
            if (!_state) return;
            {
                std::lock_guard lock(_state->mutex);
                _state->deadlines.erase(_id);
            }
            _state->changed.notify_all();
            _state.reset();
        }

    private:
        friend class PendingWork;
        Ticket(std::shared_ptr<State> state, std::uint64_t id) : _state(std::move(state)), _id(id) {}
        std::shared_ptr<State> _state;  // shared: a worker may outlive the world's services
        std::uint64_t _id = 0;
    };

    explicit PendingWork(World&) {}

    /// Starts counting one piece of work that ends within `atMost` of real time (its own timeout);
    /// waiting for it stops then even if the ticket is still held. [Limits: atMost >= 0]
    Ticket Begin(std::chrono::milliseconds atMost) {
        std::lock_guard lock(_state->mutex);
        const std::uint64_t id = _state->nextId++;
        _state->deadlines[id] = Clock::now() + std::max(atMost, std::chrono::milliseconds(0));
        return Ticket(_state, id);
    }

    /// Pieces of work whose tickets are still held (overdue ones included).
    std::size_t Count() const {
        std::lock_guard lock(_state->mutex);
        return _state->deadlines.size();
    }

    /// Blocks (sleeping) until no work is pending or every pending piece is past its deadline. Answers
    /// whether nothing is pending. Returns at once when nothing is.
    bool WaitUntilIdle() const {
        std::unique_lock lock(_state->mutex);
        for (;;) {
            if (_state->deadlines.empty()) return true;
            Clock::time_point latest = Clock::time_point::min();
            for (const auto& [id, at] : _state->deadlines) latest = std::max(latest, at);
            if (Clock::now() >= latest) return false;
            _state->changed.wait_until(lock, latest);
        }
    }

private:
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace engine
