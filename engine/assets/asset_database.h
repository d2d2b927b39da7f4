#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/project_settings.h"

namespace engine {

class World;
struct TypeInfo;

/// Content by path (relative to the assets folder): the project settings, data assets (one JSON file
/// each, "type" naming its registered class), templates' and scenes' JSON, and other asset kinds that
/// modules register loaders for (textures, fonts...). Assets are shared and read-only; each is loaded
/// once. A missing or broken file is an error line naming the file and the JSON path of the fault, and
/// the load answers null; a failed file is reported once and answers null from then on. Paths that
/// leave the assets folder (absolute, or with "..") are refused. One per world:
/// World::Service<AssetDatabase>().
class AssetDatabase {
public:
    explicit AssetDatabase(World& world);

    /// Data assets may name other data assets up to this many deep; a longer chain is an error line
    /// naming the file, and its last link is left out.
    static constexpr int kMaxNesting = 256;

    /// assets/project.json, read at construction (defaults when missing or broken, with an error line).
    const ProjectSettings& Project() const { return _project; }

    /// A data asset by path ("data/levels/level1.json"); null when missing, broken or not a T.
    template <class T>
    std::shared_ptr<const T> Load(const std::string& path) {
        return std::static_pointer_cast<const T>(LoadAny(path, std::type_index(typeid(T))));
    }
    /// A data asset by name under resources/ ("QuilloSettings" -> resources/QuilloSettings.json).
    template <class T>
    std::shared_ptr<const T> LoadResource(const std::string& name) {
        return Load<T>("resources/" + name + ".json");
    }
    /// Every data asset of type T (or derived) in a folder of resources/ ("Consumables/Weapons") and its
    /// sub-folders, in path order; files of other types are skipped quietly, broken ones with an error.
    template <class T>
    std::vector<std::shared_ptr<const T>> LoadAllResources(const std::string& folder) {
        std::vector<std::shared_ptr<const T>> out;
        for (auto& a : LoadAllAny("resources/" + folder, std::type_index(typeid(T))))
            out.push_back(std::static_pointer_cast<const T>(a));
        return out;
    }

    /// A data asset of whatever record type its "type" names; null after an error line when it cannot be read.
    std::shared_ptr<const void> LoadAnyRecord(const std::string& path);
    /// Loads any registered kind: data assets of registered record types, or kinds with a loader.
    std::shared_ptr<const void> LoadAny(const std::string& path, std::type_index type);
    std::vector<std::shared_ptr<const void>> LoadAllAny(const std::string& folder, std::type_index type);

    /// Registers the loader of a non-JSON asset kind; it gets the full file path and answers null on failure.
    template <class T>
    void RegisterLoader(std::function<std::shared_ptr<T>(const std::string& fullPath)> loader) {
        _loaders[std::type_index(typeid(T))] = [loader](const std::string& p) -> std::shared_ptr<const void> {
            return loader(p);
        };
    }

    /// Parsed JSON of a file (scenes, templates); null after an error line when missing or broken.
    std::shared_ptr<const nlohmann::json> Json(const std::string& path);

    /// Full path of an asset.
    std::string FullPath(const std::string& path) const;
    /// Forgets every cached asset (the next load reads the files again).
    void Clear();

private:
    struct Record {
        std::shared_ptr<void> object;  ///< the record as its own type; null when the file failed
        const TypeInfo* type = nullptr;
    };
    void LoadProject();
    /// The data asset at `path` (loaded once); when `requested` is given and the file's type is not one,
    /// answers null, with an error line unless `quietOnOtherType`.
    std::shared_ptr<const void> LoadRecord(const std::string& path, const TypeInfo* requested,
                                           bool quietOnOtherType);
    /// Reads and fills the record of one file (the assets it names load on the way).
    Record ReadRecord(const std::string& path);
    /// The record as `requested` (see LoadRecord).
    std::shared_ptr<const void> Answer(const Record& rec, const std::string& path, const TypeInfo* requested,
                                       bool quietOnOtherType);
    std::unordered_map<std::string, Record> _records;  // key: path
    std::vector<std::string> _loading;                 // data assets being read (cycle guard)
    std::size_t _nestingRefusals = 0;                  // assets refused for nesting too deep, ever
    World& _world;
    ProjectSettings _project;
    std::recursive_mutex _mutex;
    std::unordered_map<std::string, std::shared_ptr<const void>> _assets;  // key: path + type
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> _json;
    std::unordered_map<std::type_index, std::function<std::shared_ptr<const void>(const std::string&)>> _loaders;
};

}  // namespace engine
