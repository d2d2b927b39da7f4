#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Helpers {

/// Static helpers of the framework; one shared instance exists on request.
class Utils : public engine::Component {
public:
    /// The shared instance: made on an object "quillo_miscellaneous", kept across scene loads.
    static Utils* Request();

    /// Writes `record` (a registered record type) as JSON into the save file "<data folder>/<fileName>.txt",
    /// replacing the earlier file atomically. Bytes of its texts that are not UTF-8 are written as
    /// U+FFFD. False after an error line naming the file and the cause when it could not be written;
    /// the file on disk is then as it was.
    template <class T>
    static bool SaveSerializable(const std::string& fileName, const T& record) {
        return SaveJson(fileName, engine::WriteValue(record));
    }
    /// The record read from the save file, or none: "File not found in <path>" when absent; an error
    /// line naming the file and the cause when it is a folder, or when it is not in the save format
    /// or a member does not fit its field, which is then moved aside as "<path>.unreadable" (kept,
    /// never overwritten by the fresh record the caller saves next).
    template <class T>
    static std::optional<T> LoadSerializable(const std::string& fileName) {
        std::string path;
        auto json = LoadJson(fileName, &path);
        if (!json) return std::nullopt;
        T record{};
        engine::FieldContext ctx;
        ctx.file = path;
        engine::ReadValue(*json, record, ctx);
        // A member that the record could not take keeps its field's default: a partial record. Writing
        // the record back shows it, whatever the field's type and the reader's rules.
        if (std::string misfit = Misfit(*json, engine::WriteValue(record), ""); !misfit.empty()) {
            KeepAside(path, misfit);
            return std::nullopt;
        }
        return record;
    }
    static bool SaveJson(const std::string& fileName, const nlohmann::json& json);
    /// The JSON object of a save file (see LoadSerializable); `path` receives the file's path.
    static std::optional<nlohmann::json> LoadJson(const std::string& fileName, std::string* path = nullptr);
    static std::string SaveFilePath(const std::string& fileName);

    /// First descendant with that tag, depth first in child order; null when none.
    static engine::SceneObject* FindChildWithTag(engine::Transform& parent, const std::string& tag);
    /// A point with each coordinate uniformly random between the box's minimum and maximum.
    static engine::Vec3 RandomPointInBounds(engine::Vec3 min, engine::Vec3 max);
    /// Red, green and blue uniformly random in 0..1, alpha 1.
    static engine::Color RandomColor();
    /// Folds once into -360..360, then clamps to min..max (degrees).
    static float ClampAngle(float angle, float min, float max);
    static float Remap(float value, float from1, float to1, float from2, float to2);
    /// A random point on the segment min..max (one shared t for all axes).
    static engine::Vec3 GetRandomPointBetween(engine::Vec3 min, engine::Vec3 max);
    /// The same on the segment shortened by minPadding at the min end and maxPadding at the max end
    /// (fractions of its length).
    static engine::Vec3 GetRandomPointBetween(engine::Vec3 min, engine::Vec3 max, float minPadding, float maxPadding);

private:
    /// "<JSON path>: <why>" for the first member of `saved` that `readBack` (the record read from it,
    /// written again) does not hold as it was; empty when every member the record knows came through.
    /// Members the record does not know are not compared.
    static std::string Misfit(const nlohmann::json& saved, const nlohmann::json& readBack, const std::string& at);
    /// Moves an unreadable save file aside, with an error line naming it, the cause and where it is kept.
    static void KeepAside(const std::string& path, const std::string& cause);

    static inline engine::Ref<Utils> _instance;
};

}  // namespace Helpers
