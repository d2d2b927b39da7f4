#include "game/economy/analytics/social_event_sender.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"

namespace Vortanix {

void SocialEventSender::Init() {
    if (_initialized) {
        _world.Service<engine::services::Analytics>().Send("app_activated");
        return;
    }
    InitCallback(_world.Service<engine::services::Analytics>().Initialize());
}

void SocialEventSender::InitCallback(bool success) {
    if (!success) {
        engine::Log::Info("Failed to Initialize the social SDK");
        return;
    }
    _initialized = true;
    _world.Service<engine::services::Analytics>().Send("app_activated");
}

void SocialEventSender::OnHideApp(bool isGameShown) { _world.GetTime().SetTimeScale(isGameShown ? 1.f : 0.f); }

void SocialEventSender::Send(const std::string& header, const std::string& label) {
    if (!_initialized) {
        Init();
        return;
    }
    _world.Service<engine::services::Analytics>().Send(
        "app_event", {{"eventName", header}, {"parameters", {{"header", header}, {"label", label}}}});
}

}  // namespace Vortanix
