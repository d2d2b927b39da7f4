#include "game/economy/tutorial/tutorial_controller.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "game/core/core_manager.h"
#include "game/economy/garage/garage_controller.h"
#include "game/economy/tutorial/custom_tutorial_ui.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/waves/custom_grid_2d.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/car_joystick_binder.h"
#include "game/vehicle/car_parts.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"

namespace Vortanix {

namespace {

/// How far the car must move from where it stood when the steering came back to count as steered.
constexpr float kFirstMoveDistance = 1;

CarJoystickBinder* Binder() {
    PlayerController* player = PlayerController::Instance();
    return player ? player->Owner().GetComponent<CarJoystickBinder>() : nullptr;
}

engine::Vec3 CarPosition() {
    PlayerController* player = PlayerController::Instance();
    return player ? player->Owner().GetTransform().Position() : engine::Vec3(0);
}

void ShowSwipeHint(bool show) {
    if (auto* ui = CustomTutorialUI::Instance()) ui->ActivateSwipeTutorial(show);
}

void ShowArrow(bool show) {
    if (auto* arrow = Rampex::CarArrow::Instance()) arrow->SetArrowActive(show);
}

/// People walk with an animator; cars have none and are only held by their navigation agent.
void SetAnimationSpeed(Enemy& enemy, float speed) {
    if (auto* animator = enemy.Owner().GetComponentInChildren<engine::animation::Animator>(true))
        animator->speed = speed;
}

/// Frozen: no walk cycle and off the crowd, or walking again.
void SetMoving(Enemy& enemy, bool moving) {
    SetAnimationSpeed(enemy, moving ? 1.f : 0.f);
    if (auto* agent = enemy.NavigationAgent()) agent->SetEnabled(moving);
}

}  // namespace

void TutorialController::ClearTutorialData() { PersistantData::Clear(); }

void TutorialController::OnCreated() {
    if (!RegisterInstance()) return;
    Register(this);
}

void TutorialController::OnFirstFrame() {
    if (PersistantData::GetData().TutorialDone) {
        Owner().SetActive(false);
        return;
    }
    _waveSpawner.Reset(WaveLogic::WaveSpawner::Instance());
    if (_waveSpawner) StartRoutine(TutorialRoutine());
}

void TutorialController::OnDestroyed() {
    // Left in the middle (the level replaced): the record stays unset, so it starts again next time.
    _isTutorialActive = false;
    _frozenKilled.clear();
    if (Current() == this) Register(nullptr);
}

engine::Routine TutorialController::TutorialRoutine() {
    _isTutorialActive = true;
    OnTutorialStarted.Raise();
    _coreManager.Reset(Managers::CoreManager::Instance());
    // The waits' conditions capture only `this` and plain values: g++ 12 destroys a non-trivial capture
    // of a lambda made inside a co_await expression twice.
    co_await engine::WaitUntil{[this] { return !_coreManager || _coreManager->IsGameStarted(); }};

    if (auto* binder = Binder()) binder->UnbindInput();
    co_await engine::WaitUntil{[this] { return !_waveSpawner || _waveSpawner->TotalActiveEnemies() > 0; }};

    std::vector<engine::Ref<Enemy>> frozen;
    if (_waveSpawner)
        for (Enemy* enemy : _waveSpawner->ActiveEnemies()) frozen.emplace_back(enemy);
    FreezeInFormation(frozen);
    ShowSwipeHint(true);
    co_await engine::WaitSeconds{minimumSwirlTutorialTime};

    if (auto* binder = Binder()) binder->BindInput();
    const engine::Vec3 start = CarPosition();
    co_await engine::WaitUntil{[start] { return glm::length(CarPosition() - start) >= kFirstMoveDistance; }};

    // The player has steered: the hint has said what it had to say.
    ShowSwipeHint(false);
    Release(frozen);
    co_await engine::WaitUntil{[] { return IsMoneyEnoughOrAtTop(); }};

    ShowArrow(true);
    co_await engine::WaitUntil{[] { return CarHasWeapon(); }};

    ShowArrow(false);
    if (auto* garage = GarageController::Instance(); garage && garage->newUpgradeAvailableNotification)
        garage->newUpgradeAvailableNotification->SetActive(false);
    if (auto* ui = CustomTutorialUI::Instance()) ui->ActivateSurviveMessage();
    PersistantData record = PersistantData::GetData();
    record.TutorialDone = true;
    record.Save();
    // Listeners still find the tutorial in place; deactivating ends this routine after its last line.
    _isTutorialActive = false;
    TutorialEnded.Raise();
    Owner().SetActive(false);
}

void TutorialController::FreezeInFormation(const std::vector<engine::Ref<Enemy>>& enemies) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        Enemy* enemy = enemies[i].Get();
        if (!enemy) continue;
        if (placementGrid) {
            const engine::Vec3 cell = placementGrid->CalculateWorldPosition(static_cast<int>(i));
            engine::Transform& t = enemy->Owner().GetTransform();
            t.SetPosition(cell);
            if (auto* body = enemy->Owner().GetComponent<engine::physics::Rigidbody>()) body->SetVelocity(engine::Vec3(0));
        }
        enemy->MoveDummy(false);
        if (auto* agent = enemy->NavigationAgent()) agent->ResetPath();
        SetMoving(*enemy, false);
        if (HealthController* health = enemy->Health())
            _frozenKilled.emplace_back(health->OnKilled.Connect([ref = enemies[i]] {
                if (ref) SetAnimationSpeed(*ref, 1);
            }));
    }
}

void TutorialController::Release(const std::vector<engine::Ref<Enemy>>& enemies) {
    _frozenKilled.clear();
    for (const auto& enemy : enemies)
        if (enemy && !enemy->IsDead()) SetMoving(*enemy, true);
}

bool TutorialController::IsMoneyEnoughOrAtTop() {
    GarageController* garage = GarageController::Instance();
    Managers::CoreManager* core = Managers::CoreManager::Instance();
    if (!garage || !core) return false;
    if (garage->IsMaxLevel()) return true;
    // Money arrives as float sums of coin values: a hair below the price is the price.
    const float price = garage->NextPrice() - garage->DepositedMoney();
    return core->GameMoney() >= price - 1e-4f * std::max(1.f, price);
}

bool TutorialController::CarHasWeapon() {
    PlayerController* player = PlayerController::Instance();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    return rig && !rig->activeGuns.empty();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::TutorialController, "Vortanix.TutorialController") {
    using C = Vortanix::TutorialController;
    t.Field("minimumSwirlTutorialTime", &C::minimumSwirlTutorialTime).Field("placementGrid", &C::placementGrid);
    t.Event("OnTutorialStarted", &C::OnTutorialStarted).Event("TutorialEnded", &C::TutorialEnded);
    t.Operation("ClearTutorialData", &C::ClearTutorialData);
}
