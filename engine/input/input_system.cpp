#include "engine/input/input_system.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"

namespace engine::input {

namespace {

std::string KeyName(const std::string& key) {
    std::string out = key;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

enum class Kind { Down, Move, Up, Key, Focus };

struct Pending {
    Kind kind;
    int index = 0;
    Vec2 position{0};
    std::string key;
    bool down = false;
};

}  // namespace

struct InputSystem::Impl {
    std::vector<Pending> queue;
    std::vector<std::function<bool()>> feeders;
    std::set<std::string> held, pressed, released;
    std::vector<double> downTimes;  // parallel to _fingers: unscaled time of the down
    std::vector<Ref<TouchInput>> touchComponents;
};

InputSystem::InputSystem(World& world) : _world(world), _impl(new Impl) {
    _phase = world.InputPhase.Connect([this] { OnInputPhase(); });
}

InputSystem::~InputSystem() { delete _impl; }

bool InputSystem::KeyHeld(const std::string& key) const { return _impl->held.count(KeyName(key)) != 0; }
bool InputSystem::KeyPressed(const std::string& key) const { return _impl->pressed.count(KeyName(key)) != 0; }
bool InputSystem::KeyReleased(const std::string& key) const { return _impl->released.count(KeyName(key)) != 0; }

void InputSystem::InjectFingerDown(int index, Vec2 p) { _impl->queue.push_back({Kind::Down, index, p, {}, true}); }
void InputSystem::InjectFingerMove(int index, Vec2 p) { _impl->queue.push_back({Kind::Move, index, p, {}, false}); }
void InputSystem::InjectFingerUp(int index) { _impl->queue.push_back({Kind::Up, index, {}, {}, false}); }
void InputSystem::InjectKey(const std::string& key, bool down) {
    _impl->queue.push_back({Kind::Key, 0, {}, KeyName(key), down});
}

void InputSystem::InjectFocus(bool focused) { _impl->queue.push_back({Kind::Focus, 0, {}, {}, focused}); }

void InputSystem::AddFeeder(std::function<bool()> feeder) { _impl->feeders.push_back(std::move(feeder)); }

void InputSystem::RegisterTouchComponent(TouchInput& component) { _impl->touchComponents.emplace_back(&component); }

void InputSystem::UnregisterTouchComponent(TouchInput& component) {
    std::erase_if(_impl->touchComponents, [&](const Ref<TouchInput>& r) { return !r || r.Get() == &component; });
}

TouchInput* InputSystem::ActiveTouchComponent() const {
    for (auto& r : _impl->touchComponents)
        if (r && r->IsActiveAndEnabled()) return r.Get();
    return nullptr;
}

bool InputSystem::GateOpen() const {
    bool anyExists = std::any_of(_impl->touchComponents.begin(), _impl->touchComponents.end(),
                                 [](const Ref<TouchInput>& r) { return static_cast<bool>(r); });
    if (!anyExists) return !requireTouchComponent;
    return ActiveTouchComponent() != nullptr;
}

bool InputSystem::OverUi(Vec2 p) const { return overUiTest && overUiTest(p); }

void InputSystem::OnInputPhase() {
    Impl& s = *_impl;
    // Feeders may add feeders or inject while running; iterate by index over a stable count.
    for (std::size_t i = 0; i < s.feeders.size();) {
        auto feeder = s.feeders[i];
        if (feeder())
            ++i;
        else
            s.feeders.erase(s.feeders.begin() + static_cast<std::ptrdiff_t>(i));
    }

    s.pressed.clear();
    s.released.clear();
    for (Finger& f : _fingers) f.lastScreenPosition = f.screenPosition;

    const double now = _world.GetTime().RealTime();
    std::vector<Finger> wentDown, wentUp;
    std::vector<bool> focusChanges;
    std::vector<Pending> queue;
    queue.swap(s.queue);
    auto find = [&](int index) {
        return std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.index == index; });
    };
    for (const Pending& e : queue) {
        Applied.Raise(AppliedInput{static_cast<AppliedInput::Kind>(static_cast<int>(e.kind)), e.index, e.position,
                                   e.key, e.down});
        switch (e.kind) {
            case Kind::Down: {
                auto it = find(e.index);
                if (it != _fingers.end()) {  // a second down of a finger already down is a move
                    it->screenPosition = e.position;
                    break;
                }
                Finger f;
                f.index = e.index;
                f.screenPosition = f.lastScreenPosition = f.startScreenPosition = e.position;
                f.startedOverGui = f.isOverGui = OverUi(e.position);
                _fingers.push_back(f);
                s.downTimes.push_back(now);
                wentDown.push_back(f);
                break;
            }
            case Kind::Move: {
                auto it = find(e.index);
                if (it != _fingers.end()) it->screenPosition = e.position;
                break;
            }
            case Kind::Up: {
                auto it = find(e.index);
                if (it == _fingers.end()) break;
                auto n = it - _fingers.begin();
                it->age = static_cast<float>(now - s.downTimes[static_cast<std::size_t>(n)]);
                it->isOverGui = OverUi(it->screenPosition);
                wentUp.push_back(*it);
                _fingers.erase(it);
                s.downTimes.erase(s.downTimes.begin() + n);
                break;
            }
            case Kind::Key:
                if (e.down && s.held.insert(e.key).second) s.pressed.insert(e.key);
                if (!e.down && s.held.erase(e.key)) s.released.insert(e.key);
                break;
            case Kind::Focus:
                // A repeated state (two losses in a row) is no change.
                if (e.down != _hasFocus) {
                    _hasFocus = e.down;
                    focusChanges.push_back(e.down);
                }
                break;
        }
    }
    for (std::size_t i = 0; i < _fingers.size(); ++i) {
        _fingers[i].age = static_cast<float>(now - s.downTimes[i]);
        _fingers[i].isOverGui = OverUi(_fingers[i].screenPosition);
    }
    // A finger that went down this frame reports its latest position and over-UI state.
    for (Finger& d : wentDown) {
        auto it = find(d.index);
        if (it != _fingers.end()) {
            bool started = d.startedOverGui;
            d = *it;
            d.startedOverGui = started;
        }
    }

    for (const Finger& f : wentDown) RawFingerDown.Raise(f);
    for (const Finger& f : wentUp) RawFingerUp.Raise(f);
    for (bool focused : focusChanges) FocusChanged.Raise(focused);
    if (!GateOpen()) return;
    for (const Finger& f : wentDown) FingerDown.Raise(f);
    // A copy: listeners may inject or read fingers while we raise.
    std::vector<Finger> current = _fingers;
    for (const Finger& f : current) FingerUpdate.Raise(f);
    for (const Finger& f : wentUp) FingerUp.Raise(f);
}

}  // namespace engine::input
