#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct SlotState {
    bool connected = true;
};
}  // namespace detail

/// Handle to one listener of an Event. Disconnecting is safe after the event is gone.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> state) : _state(std::move(state)) {}
    void Disconnect() {
        if (auto s = _state.lock()) s->connected = false;
        _state.reset();
    }
    bool Connected() const {
        auto s = _state.lock();
        return s && s->connected;
    }

private:
    std::weak_ptr<detail::SlotState> _state;
};

/// Disconnects on destruction; for members of components that must not outlive their listeners.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : _c(std::move(c)) {}
    ScopedConnection(ScopedConnection&& o) noexcept : _c(std::move(o._c)) { o._c = {}; }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            _c.Disconnect();
            _c = std::move(o._c);
            o._c = {};
        }
        return *this;
    }
    ~ScopedConnection() { _c.Disconnect(); }
    void Disconnect() { _c.Disconnect(); }
    bool Connected() const { return _c.Connected(); }

private:
    Connection _c;
};

/// Multicast callback list. Raising calls listeners in connection order. Listeners may connect or
/// disconnect (themselves or others) while the event is being raised: a listener added during a raise
/// is first called by the next raise, and one removed during a raise is not called after its removal.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Connect(Listener listener) {
        Compact();
        auto slot = std::make_shared<Slot>();
        slot->fn = std::move(listener);
        slot->state = std::make_shared<detail::SlotState>();
        _slots.push_back(slot);
        return Connection(slot->state);
    }

    void Raise(Args... args) {
        if (_slots.empty()) return;
        ++_raising;
        // While raising, the list only grows (Compact waits), so the listeners connected before the
        // raise are the first `count`, each alive where it stands; removed ones are skipped. By index:
        // a listener that connects another may move the list.
        const std::size_t count = _slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = *_slots[i];
            if (slot.state->connected) slot.fn(args...);
        }
        --_raising;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    void DisconnectAll() {
        for (auto& s : _slots) s->state->connected = false;
        Compact();
    }

    /// Number of connected listeners.
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (auto& s : _slots) n += s->state->connected ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        Listener fn;
        std::shared_ptr<detail::SlotState> state;
    };

    void Compact() {
        if (_raising) return;
        std::erase_if(_slots, [](const std::shared_ptr<Slot>& s) { return !s->state->connected; });
    }

    std::vector<std::shared_ptr<Slot>> _slots;
    int _raising = 0;
};

}  // namespace engine
