#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;

/// What a suspended routine waits for.
enum class WaitKind { None, Frame, PhysicsStep, GameSeconds, RealSeconds, Condition };

struct NextFrame {};
struct NextPhysicsStep {};
/// Waits this many seconds of game time (slowed by the time scale).
struct WaitSeconds {
    float seconds;
};
/// Waits this many seconds of unscaled time.
struct WaitRealSeconds {
    float seconds;
};
/// Waits until the condition holds; checked once a frame after the per-frame hooks.
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine;

namespace detail {
struct RoutineState;
}

/// Handle to a started routine. Stopping is safe after the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : _state(std::move(s)) {}
    void Stop();
    bool Running() const;

private:
    std::shared_ptr<detail::RoutineState> _state;
};

/// A C++20 coroutine owned by a component: `Routine Blink() { co_await WaitSeconds{1}; ... }`, started
/// with Component::StartRoutine. It runs at once up to its first wait. Routines of a component end when
/// its object is deactivated or destroyed. A routine may `co_await` another Routine, which runs as a
/// child under the same owner and resumes the parent when it ends.
class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0;
        std::int64_t afterTick = 0;
        std::function<bool()> condition;
        Component* owner = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(NextPhysicsStep);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(Routine child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(o._h) { o._h = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = o._h;
            o._h = {};
        }
        return *this;
    }
    ~Routine() {
        if (_h) _h.destroy();
    }
    Handle Release() {
        Handle h = _h;
        _h = {};
        return h;
    }

private:
    Handle _h;
};

namespace detail {
struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
    std::uint64_t id = 0;
};
}  // namespace detail

}  // namespace engine
