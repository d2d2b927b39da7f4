#include "game/core/debug/stats_manager.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/action_manager.h"
#include "game/core/debug/debug_aids.h"

namespace Core::UI {

engine::ui::Text& DebugText(engine::Component& owner, bool alignRight) {
    engine::SceneObject& o = owner.Owner();
    if (auto* text = o.GetComponent<engine::ui::Text>()) return *text;
    auto* rect = o.GetComponent<engine::ui::RectTransform>();
    if (!rect) rect = o.AddComponent<engine::ui::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {-20, -20};
    auto* text = o.AddComponent<engine::ui::Text>();
    text->alignment = alignRight ? engine::ui::TextAlignment::Right : engine::ui::TextAlignment::Left;
    text->verticalAlignment = engine::ui::VerticalAlignment::Bottom;
    text->fontSize = 9;
    text->raycastTarget = false;
    return *text;
}

void StatsManager::OnFirstFrame() {
    if (!DebugAidsEnabled(GetWorld())) {
        GetWorld().DestroyNow(Owner());
        return;
    }
    StartRoutine(StartUp());
}

engine::Routine StatsManager::StartUp() {
    co_await engine::NextFrame{};
    _text.Reset(&DebugText(*this, true));
    Collect();
    // The level's components (the player's car, its weapons) come and go with each level loaded.
    if (auto* actions = Managers::ActionManager::Instance())
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { Collect(); });
    _collected = true;
}

void StatsManager::Collect() {
    _allStats.clear();
    _owners.clear();
    GetWorld().ForEachObject([this](engine::SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.Components()) {
            if (c->IsDestroyed() || !c->Enabled()) continue;
            if (auto* stats = dynamic_cast<Core::Interfaces::IStats*>(c.get())) {
                _allStats.push_back(stats);
                _owners.emplace_back(c.get());
            }
        }
    });
}

void StatsManager::Compose(const std::vector<Core::Interfaces::IStats*>& stats, std::string& out) {
    out.clear();
    for (auto* s : stats) {
        std::string block = s->GetStats();
        if (block.empty()) continue;
        out += block;
        out += kSeparator;
    }
}

void StatsManager::OnFrame() {
    if (!_collected) return;
    // A collected component that is gone (its level was replaced) is dropped, never asked.
    for (std::size_t i = _owners.size(); i-- > 0;)
        if (!_owners[i]) {
            _owners.erase(_owners.begin() + static_cast<std::ptrdiff_t>(i));
            _allStats.erase(_allStats.begin() + static_cast<std::ptrdiff_t>(i));
        }
    Compose(_allStats, _shown);
    if (_text) _text->SetText(_shown);
}

}  // namespace Core::UI

ENGINE_TYPE(Core::UI::StatsManager, "Core.UI.StatsManager") {}
