#include "game/core/utils.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/services/atomic_file.h"
#include "game/core/string_record_format.h"

namespace Helpers {

namespace {
/// Equal once both are narrowed to float; values beyond the float range are compared as they are.
bool SameAsFloats(double a, double b) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::abs(a) > kLargest || std::abs(b) > kLargest) return a == b;
    return static_cast<float>(a) == static_cast<float>(b);
}
}  // namespace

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
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        engine::Log::Error("Could not write the save file " + path + ": a folder of that name is in the way");
        return false;
    }
    // A text that is not UTF-8 (a cut character, bytes of another encoding) would make the writer throw
    // out of the save; such bytes are written as U+FFFD instead.
    const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    errno = 0;
    if (!engine::services::WriteFileAtomically(path, StringRecordFormat::Encode(text))) {
        const int cause = errno;
        engine::Log::Error("Could not write the save file " + path +
                           (cause ? ": " + std::string(std::strerror(cause)) : std::string()));
        return false;
    }
    return true;
}

std::optional<nlohmann::json> Utils::LoadJson(const std::string& fileName, std::string* outPath) {
    namespace fs = std::filesystem;
    const std::string path = SaveFilePath(fileName);
    if (outPath) *outPath = path;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        engine::Log::Error("File not found in " + path);
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        // Left where it is: nothing this game wrote, and a save to that path is refused with its own line.
        engine::Log::Error("Save file " + path + (fs::is_directory(status) ? " is a folder" : " is not a regular file") +
                           ", not a save file");
        return std::nullopt;
    }
    auto bytes = engine::services::ReadWholeFile(path);
    if (!bytes) {
        KeepAside(path, "it could not be read");
        return std::nullopt;
    }
    std::optional<std::string> text = StringRecordFormat::Decode(*bytes);
    if (!text) {
        KeepAside(path, "the record stream around the text is damaged or missing");
        return std::nullopt;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {  // also a number beyond a double's range (out_of_range)
        std::string what = e.what();  // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        if (auto bracket = what.find("] "); bracket != std::string::npos) what = what.substr(bracket + 2);
        KeepAside(path, "its text is not JSON: " + what);
        return std::nullopt;
    }
    if (!json.is_object()) {
        KeepAside(path, std::string("its JSON is ") + json.type_name() + ", not an object");
        return std::nullopt;
    }
    return json;
}

void Utils::KeepAside(const std::string& path, const std::string& cause) {
    // Kept so the fresh record the caller saves next does not overwrite what may be recovered.
    const std::string kept = engine::services::MoveAside(path);
    engine::Log::Error("Save file " + path + " is not in the save format: " + cause +
                       (kept.empty() ? std::string("; it could not be moved aside") : "; kept as " + kept));
}

std::string Utils::Misfit(const nlohmann::json& saved, const nlohmann::json& readBack, const std::string& at) {
    const std::string where = at.empty() ? "/" : at;
    auto dump = [](const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
    if (readBack.is_null()) return "";  // written as nothing (a reference): nothing to compare with
    if (saved.is_number() && readBack.is_number()) {
        // Float fields hold floats: the text of a double need only come back to the same float.
        const bool same = saved.is_number_float() || readBack.is_number_float()
                              ? SameAsFloats(saved.get<double>(), readBack.get<double>())
                              : saved == readBack;
        return same ? "" : where + ": " + dump(saved) + " does not fit its field (read as " + dump(readBack) + ")";
    }
    if (saved.type() != readBack.type())
        return where + ": expected " + readBack.type_name() + ", found " + saved.type_name() + " " + dump(saved);
    if (saved.is_object()) {
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            auto back = readBack.find(it.key());
            if (back == readBack.end()) continue;
            if (std::string m = Misfit(it.value(), *back, at + "/" + it.key()); !m.empty()) return m;
        }
        return "";
    }
    if (saved.is_array()) {
        if (saved.size() != readBack.size())
            return where + ": " + std::to_string(saved.size()) + " entries do not fit its field";
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (std::string m = Misfit(saved[i], readBack[i], at + "/" + std::to_string(i)); !m.empty()) return m;
        return "";
    }
    return saved == readBack ? "" : where + ": " + dump(saved) + " does not fit its field";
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
