#include "engine/input/input_script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/json_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine::input {

namespace {

struct ScriptEvent {
    double t = 0;
    std::string type;
    int finger = 0;
    bool hasPosition = false;
    Vec2 position{0};
    std::string key;
    std::string target;    ///< tap: the UI element's object name, instead of a position
    double timeout = 0;    ///< tap by name: seconds to keep looking for the element
    bool focused = true;
};

// Checks one line of the script; an error line names the file, the event and the fault.
bool ReadEvent(const nlohmann::json& j, const std::string& path, std::size_t i, ScriptEvent& out) {
    auto fail = [&](const std::string& why) {
        Log::Error(fmt::format("{}: events[{}]: {}", path, i, why));
        return false;
    };
    if (!j.is_object()) return fail("expected an object");
    if (!j.contains("t") || !j["t"].is_number()) return fail("\"t\" must be a number");
    out.t = j["t"].get<double>();
    if (!std::isfinite(out.t)) return fail(fmt::format("\"t\" must be finite, not {}", j["t"].dump()));
    if (!j.contains("type") || !j["type"].is_string()) return fail("\"type\" must be a text");
    out.type = j["type"].get<std::string>();
    if (j.contains("finger")) {
        const nlohmann::json& f = j["finger"];
        if (!f.is_number_integer()) return fail("\"finger\" must be an integer");
        const bool fits = f.is_number_unsigned() ? f.get<unsigned long long>() <= INT_MAX
                                                 : f.get<long long>() >= INT_MIN && f.get<long long>() <= INT_MAX;
        if (!fits) return fail(fmt::format("\"finger\" {} does not fit a finger index", f.dump()));
        out.finger = f.get<int>();
    }
    bool hasX = j.contains("x") && j["x"].is_number();
    bool hasY = j.contains("y") && j["y"].is_number();
    if ((j.contains("x") && !hasX) || (j.contains("y") && !hasY)) return fail("\"x\" and \"y\" must be numbers");
    for (const char* axis : {"x", "y"}) {
        if (!j.contains(axis)) continue;
        // A huge or infinite position would turn every finger delta, and what follows it, into NaN.
        const double v = j[axis].get<double>();
        if (!(std::abs(v) <= kMaxScriptCoordinate))
            return fail(fmt::format("\"{}\" {} is not a screen position (at most {} pixels from the origin)", axis,
                                    j[axis].dump(), kMaxScriptCoordinate));
    }
    out.hasPosition = hasX && hasY;
    if (out.hasPosition) out.position = {static_cast<float>(j["x"].get<double>()), static_cast<float>(j["y"].get<double>())};
    if (out.type == "down" || out.type == "move") {
        if (!out.hasPosition) return fail("\"" + out.type + "\" needs \"x\" and \"y\"");
    } else if (out.type == "up") {
        if (hasX != hasY) return fail("\"up\" takes both \"x\" and \"y\" or neither");
    } else if (out.type == "tap") {
        if (j.contains("target")) {
            if (!j["target"].is_string() || j["target"].get<std::string>().empty())
                return fail("\"target\" must be the name of a UI element");
            out.target = j["target"].get<std::string>();
        } else if (!out.hasPosition) {
            return fail("\"tap\" needs \"x\" and \"y\" or a \"target\"");
        }
        if (j.contains("timeout")) {
            if (!j["timeout"].is_number() || !(j["timeout"].get<double>() >= 0) ||
                !std::isfinite(j["timeout"].get<double>()))
                return fail("\"timeout\" must be a number of seconds, 0 or more");
            out.timeout = j["timeout"].get<double>();
        }
    } else if (out.type == "key") {
        if (!j.contains("key") || !j["key"].is_string() || j["key"].get<std::string>().empty())
            return fail("\"key\" needs a key name");
        out.key = j["key"].get<std::string>();
    } else if (out.type == "focus") {
        if (!j.contains("focused") || !j["focused"].is_boolean()) return fail("\"focus\" needs \"focused\": true or false");
        out.focused = j["focused"].get<bool>();
    } else {
        return fail("unknown type \"" + out.type + "\"");
    }
    return true;
}

// Plays the events whose time has come at each input phase, on the unscaled clock as a person's hand
// would: a script that pauses the game (time scale 0) still reaches its later events. A key event is a
// press: down at its time, up at the next frame.
struct ScriptPlayer {
    InputSystem* input;
    World* world;
    std::vector<ScriptEvent> events;
    std::size_t next = 0;
    std::string path;
    std::vector<std::string> keysToRelease;
    std::vector<int> fingersToRelease;
    std::vector<std::size_t> waitingTaps;  // taps by name whose element has not shown yet

    bool Feed() {
        for (auto& k : keysToRelease) input->InjectKey(k, false);
        keysToRelease.clear();
        for (int f : fingersToRelease) input->InjectFingerUp(f);
        fingersToRelease.clear();
        const double now = world->GetTime().RealTime();
        RetryWaitingTaps(now);
        while (next < events.size() && events[next].t <= now + 1e-6) {
            const std::size_t index = next++;
            const ScriptEvent& e = events[index];
            if (e.type == "tap") {
                if (!TryTap(e)) {
                    if (e.timeout > 0)
                        waitingTaps.push_back(index);
                    else
                        ReportMissing(e);
                }
            } else if (e.type == "down") {
                input->InjectFingerDown(e.finger, e.position);
            } else if (e.type == "move") {
                input->InjectFingerMove(e.finger, e.position);
            } else if (e.type == "up") {
                if (e.hasPosition) input->InjectFingerMove(e.finger, e.position);
                input->InjectFingerUp(e.finger);
            } else if (e.type == "key") {
                input->InjectKey(e.key, true);
                keysToRelease.push_back(e.key);
            } else if (e.type == "focus") {
                input->InjectFocus(e.focused);
            }
        }
        return next < events.size() || !keysToRelease.empty() || !fingersToRelease.empty() || !waitingTaps.empty();
    }

    // A tap is a press: down at its point now, up at the next frame.
    bool TryTap(const ScriptEvent& e) {
        std::optional<Vec2> point;
        if (e.target.empty())
            point = e.position;
        else if (input->locateUiElement)
            point = input->locateUiElement(e.target);
        if (!point) return false;
        input->InjectFingerDown(e.finger, *point);
        fingersToRelease.push_back(e.finger);
        return true;
    }

    void RetryWaitingTaps(double now) {
        std::erase_if(waitingTaps, [&](std::size_t index) {
            const ScriptEvent& e = events[index];
            if (TryTap(e)) return true;
            if (now < e.t + e.timeout - 1e-6) return false;
            ReportMissing(e);
            return true;
        });
    }

    void ReportMissing(const ScriptEvent& e) const {
        Log::Error(fmt::format("{}: tap at {:.2f} s: no UI element named '{}' is on screen", path, e.t, e.target));
    }
};

// A script made on another screen (a recording from a window) plays at the same places relative to
// this screen.
void ScaleToScreen(const nlohmann::json& doc, const std::string& path, Vec2 screen, std::vector<ScriptEvent>& events) {
    if (!doc.contains("screen")) return;
    const nlohmann::json& size = doc["screen"];
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number() ||
        !(size[0].get<double>() >= 1) || !(size[1].get<double>() >= 1) || size[0].get<double>() > kMaxScriptCoordinate ||
        size[1].get<double>() > kMaxScriptCoordinate) {
        Log::Error(path + ": screen: expected [width, height] in pixels; positions are played as they are");
        return;
    }
    const Vec2 recorded{static_cast<float>(size[0].get<double>()), static_cast<float>(size[1].get<double>())};
    if (recorded == screen) return;
    Log::Info(fmt::format("{}: recorded on a {}x{} screen; positions scaled to {}x{}", path, recorded.x, recorded.y,
                          screen.x, screen.y));
    const Vec2 factor = screen / recorded;
    for (ScriptEvent& e : events)
        if (e.hasPosition) e.position *= factor;
}

}  // namespace

bool PlayInputScript(World& world, const std::string& path) {
    if (!std::ifstream(path)) {
        Log::Error(path + ": cannot read the input script");
        return false;
    }
    JsonFileResult read = ReadJsonFile(path);
    if (!read.ok) {
        Log::Error(fmt::format("{}: {}: the input script is not valid JSON: {}", path, read.path, read.error));
        return false;
    }
    const nlohmann::json& doc = read.value;
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        Log::Error(path + ": the input script needs an \"events\" array");
        return false;
    }
    auto player = std::make_shared<ScriptPlayer>();
    player->input = &world.Service<InputSystem>();
    player->world = &world;
    player->path = path;
    const auto& list = doc["events"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        ScriptEvent e;
        if (ReadEvent(list[i], path, i, e)) player->events.push_back(std::move(e));
    }
    ScaleToScreen(doc, path, player->input->ScreenSize(), player->events);
    std::stable_sort(player->events.begin(), player->events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    player->input->AddFeeder([player] { return player->Feed(); });
    return true;
}

}  // namespace engine::input
