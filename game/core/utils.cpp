#include "game/core/utils.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/services/atomic_file.h"
#include "game/core/string_record_format.h"

namespace Helpers {

Utils* Utils::Request() {
    if (!_instance) {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        engine::SceneObject& o = world->CreateObject("quillo_miscellaneous");
        _instance.Reset(o.AddComponent<Utils>());
        world->KeepAcrossLoads(o);
    }
    return _instance.Get();
}

std::string Utils::SaveFilePath(const std::string& fileName) { return engine::Paths::DataFolder() + "/" + fileName + ".txt"; }

bool Utils::SaveJson(const std::string& fileName, const nlohmann::json& json) {
    // A name that climbs out of the data folder or names a folder is refused: save files live in it.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName == "." || fileName == "..") {
        engine::Log::Error("Save file name is not allowed: " + fileName);
        return false;
    }
    const std::string path = SaveFilePath(fileName);
    if (!engine::services::WriteFileAtomically(path, StringRecordFormat::Encode(json.dump()))) {
        engine::Log::Error("Could not write the save file " + path);
        return false;
    }
    return true;
}

std::optional<nlohmann::json> Utils::LoadJson(const std::string& fileName, std::string* outPath) {
    const std::string path = SaveFilePath(fileName);
    if (outPath) *outPath = path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Log::Error("File not found in " + path);
        return std::nullopt;
    }
    auto bytes = engine::services::ReadWholeFile(path);
    std::optional<std::string> text = bytes ? StringRecordFormat::Decode(*bytes) : std::nullopt;
    nlohmann::json json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!json.is_object()) {
        // Kept aside so the fresh record the caller saves next does not overwrite what may be recovered.
        std::string kept = engine::services::MoveAside(path);
        engine::Log::Error("Save file " + path + " is not in the save format" +
                           (kept.empty() ? std::string() : "; kept as " + kept));
        return std::nullopt;
    }
    return json;
}

engine::SceneObject* Utils::FindChildWithTag(engine::Transform& parent, const std::string& tag) {
    for (engine::Transform* child : parent.Children()) {
        if (child->Owner().CompareTag(tag)) return &child->Owner();
        if (engine::SceneObject* found = FindChildWithTag(*child, tag)) return found;
    }
    return nullptr;
}

engine::Vec3 Utils::RandomPointInBounds(engine::Vec3 min, engine::Vec3 max) {
    return {engine::Random::Range(min.x, max.x), engine::Random::Range(min.y, max.y), engine::Random::Range(min.z, max.z)};
}

engine::Color Utils::RandomColor() {
    float r = engine::Random::Value(), g = engine::Random::Value(), b = engine::Random::Value();
    return {r, g, b, 1};
}

float Utils::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return angle < min ? min : (angle > max ? max : angle);
}

float Utils::Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

engine::Vec3 Utils::GetRandomPointBetween(engine::Vec3 min, engine::Vec3 max) {
    return min + (max - min) * engine::Random::Value();
}

engine::Vec3 Utils::GetRandomPointBetween(engine::Vec3 min, engine::Vec3 max, float minPadding, float maxPadding) {
    engine::Vec3 from = min + (max - min) * minPadding;
    engine::Vec3 to = max + (min - max) * maxPadding;
    return GetRandomPointBetween(from, to);
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::Utils, "Helpers.Utils") {}
