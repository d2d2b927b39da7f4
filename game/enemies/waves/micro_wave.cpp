/*
 * Reads one micro-wave entry from JSON and checks that it can be spawned. ReadJson notes where the
 * entry came from, settles the enemy type, fills the registered fields and then tests the count
 * and the template. The first check to fail after that reports an error and sets `skipped`, which
 * makes the planned count zero. WriteJson gives back the registered fields plus the type.
 */
#include "game/enemies/waves/micro_wave.h"

#include <filesystem>

#include "engine/core/paths.h"
#include "engine/core/type_registry.h"

namespace Vortanix::WaveLogic {

namespace {

/// The enemy kind of a micro-wave entry: 0 / "Car" or 1 / "Human". False (after an error line) for
/// anything else.
bool ReadType(const nlohmann::json& j, EnemyType& out, const engine::FieldContext& ctx) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "Car" || name == "Human") {
            out = name == "Car" ? EnemyType::Car : EnemyType::Human;
            return true;
        }
        ctx.Error("unknown enemy type \"" + name + "\" (Car or Human); this micro-wave is skipped");
        return false;
    }
    if (j.is_number_integer()) {
        const long long value = j.get<long long>();
        // Compared as a wide integer before the cast, so an out-of-range number never becomes an
        // EnemyType.
        if (value == EnemyType::Car || value == EnemyType::Human) {
            out = static_cast<EnemyType>(value);
            return true;
        }
        ctx.Error("unknown enemy type " + std::to_string(value) + " (0 Car, 1 Human); this micro-wave is skipped");
        return false;
    }
    ctx.Error("expected an enemy type (0 Car, 1 Human); this micro-wave is skipped");
    return false;
}

bool TemplateFileExists(const std::string& path) {
    std::error_code ec;
    // The error-code overload does not throw; a path that cannot be examined counts as not found.
    return std::filesystem::is_regular_file(engine::Paths::Asset(path), ec);
}

}  // namespace

void MicroWave::ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) {
    namedAt = (ctx.file.empty() ? std::string("<data>") : ctx.file) + ": " + (ctx.path.empty() ? "/" : ctx.path);
    // Cleared first, so reading into a used object does not keep an earlier fault.
    skipped = false;
    if (!j.is_object()) {
        ctx.Error("expected a micro-wave (an object); it is skipped");
        skipped = true;
        return;
    }
    // The type comes before the template check, which depends on it. An entry without the key
    // keeps the type it already had, Human in a new object.
    if (auto it = j.find("type"); it != j.end() && !ReadType(*it, type, ctx.At("type"))) skipped = true;
    // The fields are filled even when the type was bad; only the checks below are left out.
    engine::TypeRegistry::ReadFields(*engine::TypeRegistry::Find<MicroWave>(), this, j, ctx);
    if (skipped) return;
    if (count < 0) {
        ctx.At("count").Error("a count below zero (" + std::to_string(count) + "); this micro-wave is skipped");
        skipped = true;
        return;
    }
    // Only the template of the kind spawned has to be there; the other record may stay empty.
    const engine::FieldContext at = ctx.At(IsCar() ? "carData" : "humanData").At("template");
    if (Template().Empty()) {
        at.Error("no template; this micro-wave is skipped");
        skipped = true;
    } else if (!TemplateFileExists(Template().path)) {
        at.Error("the template " + Template().path + " was not found; this micro-wave is skipped");
        skipped = true;
    }
}

nlohmann::json MicroWave::WriteJson() const {
    nlohmann::json j = engine::TypeRegistry::WriteFields(*engine::TypeRegistry::Find<MicroWave>(), this);
    // Written as a number, a form ReadType accepts back.
    j["type"] = static_cast<int>(type);
    return j;
}

}  // namespace Vortanix::WaveLogic

// "type" is read by ReadJson itself: the registry keeps that key for the kind of a file's object.
ENGINE_TYPE(Vortanix::WaveLogic::MicroWave, "Vortanix.WaveLogic.MicroWave") {
    using R = Vortanix::WaveLogic::MicroWave;
    t.Field("spawnPointIndex", &R::spawnPointIndex).Field("count", &R::count);
    t.Field("humanData", &R::humanData).Field("carData", &R::carData);
}
