#pragma once
#include <string>

namespace engine {
class World;
}

namespace Vortanix {

/// The social channel of the analytics service: initialised on demand, then told that the app is
/// active, and the carrier of custom app events. One per world: World::Service<SocialEventSender>().
class SocialEventSender {
public:
    explicit SocialEventSender(engine::World& world) : _world(world) {}

    bool IsInitialized() const { return _initialized; }
    /// Tells the channel the app is active when it is initialised, else initialises it (InitCallback
    /// reports the outcome).
    void Init();
    /// The initialisation's outcome: the app is reported active, or an information line says it failed.
    void InitCallback(bool success);
    /// While the channel's own interface covers the game the game is paused (time scale 0), then runs on.
    void OnHideApp(bool isGameShown);
    /// An app event named `header` with the parameters "header" and "label". Before initialisation it
    /// starts the initialisation and the event is dropped.
    void Send(const std::string& header, const std::string& label);

private:
    engine::World& _world;
    bool _initialized = false;
};

}  // namespace Vortanix
