#pragma once
// The main scene's screens built in code on a 1080 x 1920 screen (canvas scale 1): a session with one
// level, and each screen with one part and the buttons the tests tap.
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_data.h"
#include "game/core/level_manager.h"
#include "game/screens/custom_ui.h"
#include "game/screens/end_ui_controller.h"
#include "game/screens/in_game_ui_controller.h"
#include "game/screens/start_ui_controller.h"
#include "game/screens/tutorial_ui_controller.h"
#include "game/screens/ui_manager.h"
#include "tests/support/test_world.h"

namespace vxtest {

struct ScreensFixture {
    TestWorld tw;
    engine::input::InputSystem& input = tw.world.Service<engine::input::InputSystem>();
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;
    Managers::LevelManager* levels = nullptr;
    UI::UIManager* manager = nullptr;
    Core::UI::StartUIController* start = nullptr;
    UI::InGameUIController* inGame = nullptr;
    UI::TutorialUIController* tutorial = nullptr;
    UI::EndUIController* end = nullptr;
    CustomUI* pause = nullptr;
    engine::SceneObject* winPanel = nullptr;
    engine::SceneObject* failPanel = nullptr;
    engine::SceneObject* pauseMenu = nullptr;
    engine::ui::Button* pauseButton = nullptr;

    // Screen points (pixels, lower left origin) of what the tests tap.
    static constexpr engine::Vec2 kEmpty{540, 600};
    static constexpr engine::Vec2 kMoneyPill{100, 1800};
    static constexpr engine::Vec2 kPauseButton{1030, 1890};
    static constexpr engine::Vec2 kPanelButton{540, 650};

    explicit ScreensFixture(bool hasTutorial = false) {
        actions = tw.CreateWith<Managers::ActionManager>("ActionManager");
        tw.CreateWith<engine::input::TouchInput>("TouchInput");
        core = tw.CreateWith<Managers::CoreManager>("CoreManager");
        core->autoStart = false;
        tw.CreateWith<Core::Managers::GameManager>("GameManager");
        auto level = std::make_shared<LevelData>();
        level->name = "level";
        level->hasTutorial = hasTutorial;
        levels = tw.CreateWith<Managers::LevelManager>("LevelManager");
        levels->Levels = {level};

        engine::SceneObject& ui = tw.Create("UI");
        ui.AddComponent<engine::ui::Canvas>();
        manager = ui.AddComponent<UI::UIManager>();

        start = Screen<Core::UI::StartUIController>("StartScreen");
        Pill(*start->uiObjects.front(), {0, 0.9f}, {0.3f, 1});  // catches touches: tapping it does not start
        inGame = Screen<UI::InGameUIController>("InGameScreen");
        tutorial = Screen<UI::TutorialUIController>("TutorialScreen");
        end = Screen<UI::EndUIController>("EndScreen");
        winPanel = &Panel(end->Owner(), "WinPanel", [this] { end->NextLevel(); });
        failPanel = &Panel(end->Owner(), "FailPanel", [this] { end->RestartLevel(); });
        end->winPanel.Reset(winPanel);
        end->failPanel.Reset(failPanel);
        pause = Screen<CustomUI>("PauseScreen");
        pauseMenu = pause->uiObjects.front().Get();
        pause->_pauseMenu.Reset(&Pill(*pauseMenu, {0, 0}, {1, 1}));
        engine::SceneObject& buttonObject = tw.Create("PauseButton", &pause->Owner());
        pauseButton = &Pill(buttonObject, {0.9f, 0.95f}, {1, 1});
        pause->_pauseButton.Reset(pauseButton);
        tw.Step(3);  // the screens initialise, then the level loads
    }

    engine::Connection Count(engine::Event<>& event, int& count) {
        return event.Connect([&count] { ++count; });
    }

    void Tap(engine::Vec2 p) {
        input.InjectFingerDown(0, p);
        tw.Step();
        input.InjectFingerUp(0);
        tw.Step();
    }

private:
    static engine::ui::RectTransform& Stretch(engine::SceneObject& o, engine::Vec2 min, engine::Vec2 max) {
        auto* rt = o.GetComponent<engine::ui::RectTransform>();
        if (!rt) rt = o.AddComponent<engine::ui::RectTransform>();
        rt->SetAnchors(min, max);
        rt->sizeDelta = {0, 0};
        return *rt;
    }

    template <class T>
    T* Screen(const std::string& name) {
        engine::SceneObject& o = tw.Create(name, &manager->Owner());
        Stretch(o, {0, 0}, {1, 1});
        T* screen = o.AddComponent<T>();
        engine::SceneObject& part = tw.Create(name + "Part", &o);
        Stretch(part, {0, 0}, {1, 1});
        screen->uiObjects.emplace_back(&part);
        return screen;
    }

    // A button that catches touches over its rectangle (anchors as fractions of its parent).
    engine::ui::Button& Pill(engine::SceneObject& o, engine::Vec2 min, engine::Vec2 max) {
        Stretch(o, min, max);
        o.AddComponent<engine::ui::Image>();
        return *o.AddComponent<engine::ui::Button>();
    }

    engine::SceneObject& Panel(engine::SceneObject& parent, const std::string& name, std::function<void()> onClick) {
        engine::SceneObject& panel = tw.Create(name, &parent);
        Stretch(panel, {0, 0}, {1, 1});
        engine::SceneObject& button = tw.Create(name + "Button", &panel);
        _clicks.push_back(Pill(button, {0.3f, 0.3f}, {0.7f, 0.4f}).Click.Connect(std::move(onClick)));
        return panel;
    }

    std::vector<engine::ScopedConnection> _clicks;
};

}  // namespace vxtest
