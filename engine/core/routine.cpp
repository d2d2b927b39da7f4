#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {
World& CurrentWorld() { return *World::Current(); }
}  // namespace

void RoutineHandle::Stop() {
    if (_state) _state->stopRequested = true;
}

bool RoutineHandle::Running() const { return _state && !_state->done && !_state->stopRequested; }

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine failed: ") + e.what());
    } catch (...) {
        Log::Error("A routine failed with an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    kind = WaitKind::Frame;
    afterTick = CurrentWorld().GetTime().FrameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextPhysicsStep) {
    kind = WaitKind::PhysicsStep;
    afterTick = CurrentWorld().PhysicsStepCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    const Time& t = CurrentWorld().GetTime();
    kind = WaitKind::GameSeconds;
    until = t.GameTimeExact() + w.seconds;
    afterTick = t.FrameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    const Time& t = CurrentWorld().GetTime();
    kind = WaitKind::RealSeconds;
    until = t.RealTime() + w.seconds;
    afterTick = t.FrameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    kind = WaitKind::Condition;
    condition = std::move(w.condition);
    afterTick = CurrentWorld().GetTime().FrameCount() - 1;  // may already hold in this frame's pass
    return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine child) {
    RoutineHandle h = owner ? CurrentWorld().StartRoutine(*owner, std::move(child)) : RoutineHandle();
    kind = WaitKind::Condition;
    condition = [h] { return !h.Running(); };
    afterTick = CurrentWorld().GetTime().FrameCount() - 1;
    return {};
}

}  // namespace engine
