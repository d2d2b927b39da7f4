#include "engine/assets/asset_database.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/assets/json_file.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

constexpr const char* kProjectFile = "project.json";

void ProjectError(const std::string& path, const std::string& what) {
    Log::Error(fmt::format("{}: {}: {}", kProjectFile, path, what));
}

void ReadStrings(const nlohmann::json& j, const std::string& path, std::vector<std::string>& out) {
    if (!j.is_array()) return ProjectError(path, "expected an array of texts");
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (j[i].is_string())
            out.push_back(j[i].get<std::string>());
        else
            ProjectError(fmt::format("{}/{}", path, i), "expected a text");
    }
}

// "layers": {"0": "Default", "8": "Outsider", ...}: layer number -> name.
void ReadLayers(const nlohmann::json& j, std::vector<std::string>& out) {
    if (!j.is_object()) return ProjectError("/layers", "expected an object of layer number -> name");
    out.assign(Layers::Count, "");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string path = "/layers/" + it.key();
        int index = -1;
        try {
            std::size_t used = 0;
            index = std::stoi(it.key(), &used);
            if (used != it.key().size()) index = -1;
        } catch (const std::exception&) {
            index = -1;
        }
        if (index < 0 || index >= Layers::Count) {
            ProjectError(path, "layer number must be 0..31");
            continue;
        }
        if (!it.value().is_string()) {
            ProjectError(path, "expected a layer name");
            continue;
        }
        out[index] = it.value().get<std::string>();
    }
    if (out[0].empty()) out[0] = "Default";
    while (!out.empty() && out.back().empty()) out.pop_back();
}

void ReadIgnoredPairs(const nlohmann::json& j, ProjectSettings& p) {
    if (!j.is_array()) return ProjectError("/ignoredCollisions", "expected an array of [layer, layer] pairs");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& pair = j[i];
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            ProjectError(fmt::format("/ignoredCollisions/{}", i), "expected two layer names");
            continue;
        }
        p.ignoredLayerPairs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
}

void ReadQualityLevels(const nlohmann::json& j, ProjectSettings& p) {
    if (!j.is_array()) return ProjectError("/qualityLevels", "expected an array of levels");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& level = j[i];
        if (!level.is_object() || !level.contains("name") || !level["name"].is_string()) {
            ProjectError(fmt::format("/qualityLevels/{}", i), "expected an object with a \"name\"");
            continue;
        }
        p.qualityLevels.push_back({level["name"].get<std::string>(), level});
    }
}

template <class V>
void ReadScalar(const nlohmann::json& root, const char* key, V& out, bool (nlohmann::json::*check)() const noexcept,
                const char* expected) {
    if (!root.contains(key)) return;
    const auto& v = root[key];
    if ((v.*check)())
        out = v.get<V>();
    else
        ProjectError(std::string("/") + key, expected);
}

// Applies names, collision matrix and tags to the engine-wide layer table.
void ApplyLayers(const ProjectSettings& p) {
    Layers::Reset();
    for (int i = 0; i < static_cast<int>(p.layers.size()); ++i)
        if (!p.layers[i].empty()) Layers::SetName(i, p.layers[i]);
    for (std::size_t i = 0; i < p.ignoredLayerPairs.size(); ++i) {
        const auto& [a, b] = p.ignoredLayerPairs[i];
        int la = Layers::NameToLayer(a), lb = Layers::NameToLayer(b);
        if (la < 0 || lb < 0) {
            ProjectError(fmt::format("/ignoredCollisions/{}", i), "unknown layer '" + (la < 0 ? a : b) + "'");
            continue;
        }
        Layers::SetCollide(la, lb, false);
    }
    std::vector<std::string> tags = p.tags;
    if (std::find(tags.begin(), tags.end(), "Untagged") == tags.end()) tags.insert(tags.begin(), "Untagged");
    Layers::SetTags(std::move(tags));
}

// Content names other files; a path that climbs out of the assets folder (or starts at the root)
// is refused so a data file can never make the game read elsewhere.
bool InsideAssets(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

bool CheckPath(const std::string& path) {
    if (InsideAssets(path)) return true;
    Log::Error(fmt::format("{}: /: asset paths must stay inside the assets folder", path));
    return false;
}

std::string CacheKey(const std::string& path, std::type_index type) { return path + "|" + type.name(); }

// Moves a record pointer from its own type up to `target` (a base), for shared pointers of the base.
void* UpcastTo(const TypeInfo& from, const TypeInfo& target, void* p) {
    for (const TypeInfo* t = &from; t; t = t->Base()) {
        if (t == &target) return p;
        if (!t->Base()) break;
        p = t->toBase(p);
    }
    return nullptr;
}

}  // namespace

AssetDatabase::AssetDatabase(World& world) : _world(world) { LoadProject(); }

void AssetDatabase::LoadProject() {
    _project = ProjectSettings{};
    auto j = Json(kProjectFile);
    if (j && !j->is_object()) {
        ProjectError("/", "expected an object");
        j = nullptr;
    }
    if (j) {
        const auto& root = *j;
        _project.raw = root;
        if (root.contains("tags")) ReadStrings(root["tags"], "/tags", _project.tags);
        if (root.contains("layers")) ReadLayers(root["layers"], _project.layers);
        if (root.contains("ignoredCollisions")) ReadIgnoredPairs(root["ignoredCollisions"], _project);
        if (root.contains("qualityLevels")) ReadQualityLevels(root["qualityLevels"], _project);
        ReadScalar(root, "defaultQualityLevel", _project.defaultQualityLevel, &nlohmann::json::is_number_integer,
                   "expected an integer");
        if (root.contains("buildScenes")) ReadStrings(root["buildScenes"], "/buildScenes", _project.buildScenes);
        if (root.contains("referenceResolution")) {
            const auto& r = root["referenceResolution"];
            if (r.is_array() && r.size() == 2 && r[0].is_number() && r[1].is_number() && r[0].get<float>() > 0 &&
                r[1].get<float>() > 0)
                _project.referenceResolution = Vec2(r[0].get<float>(), r[1].get<float>());
            else
                ProjectError("/referenceResolution", "expected [width, height], both above 0");
        }
        ReadScalar(root, "remoteConfigUrl", _project.remoteConfigUrl, &nlohmann::json::is_string, "expected a text");
        ReadScalar(root, "appVersion", _project.appVersion, &nlohmann::json::is_string, "expected a text");
    }
    if (_project.tags.empty()) _project.tags = {"Untagged"};
    if (_project.layers.empty()) _project.layers = {"Default"};
    if (!_project.qualityLevels.empty() &&
        (_project.defaultQualityLevel < 0 || _project.defaultQualityLevel >= static_cast<int>(_project.qualityLevels.size()))) {
        ProjectError("/defaultQualityLevel", "no quality level has that index; using the last");
        _project.defaultQualityLevel = static_cast<int>(_project.qualityLevels.size()) - 1;
    }
    ApplyLayers(_project);
}

std::string AssetDatabase::FullPath(const std::string& path) const { return Paths::Asset(path); }

std::shared_ptr<const nlohmann::json> AssetDatabase::Json(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (auto it = _json.find(path); it != _json.end()) return it->second;
    if (!CheckPath(path)) return nullptr;
    JsonFileResult r = ReadJsonFile(FullPath(path));
    std::shared_ptr<const nlohmann::json> value;
    if (r.ok)
        value = std::make_shared<const nlohmann::json>(std::move(r.value));
    else
        Log::Error(fmt::format("{}: {}: {}", path, r.path, r.error));
    // Failures are remembered too: a missing file is reported once, not on every spawn.
    _json[path] = value;
    return value;
}

std::shared_ptr<const void> AssetDatabase::LoadAny(const std::string& path, std::type_index type) {
    std::lock_guard lock(_mutex);
    if (auto loader = _loaders.find(type); loader != _loaders.end()) {
        const std::string key = CacheKey(path, type);
        if (auto it = _assets.find(key); it != _assets.end()) return it->second;
        if (!CheckPath(path)) return nullptr;
        std::shared_ptr<const void> asset;
        try {
            asset = loader->second(FullPath(path));
        } catch (const std::exception& e) {
            Log::Error(fmt::format("{}: /: {}", path, e.what()));
        }
        if (!asset) Log::Error(fmt::format("{}: /: could not be loaded", path));
        _assets[key] = asset;
        return asset;
    }
    const TypeInfo* requested = TypeRegistry::Find(type);
    if (!requested) {
        Log::Error(fmt::format("{}: /: no loader for assets of type {}", path, type.name()));
        return nullptr;
    }
    return LoadRecord(path, requested, false);
}

std::shared_ptr<const void> AssetDatabase::LoadAnyRecord(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (!CheckPath(path)) return nullptr;
    return LoadRecord(path, nullptr, false);
}

std::shared_ptr<const void> AssetDatabase::LoadRecord(const std::string& path, const TypeInfo* requested,
                                                       bool quietOnOtherType) {
    auto it = _records.find(path);
    if (it != _records.end()) return Answer(it->second, path, requested, quietOnOtherType);
    if (std::find(_loading.begin(), _loading.end(), path) != _loading.end()) {
        Log::Error(fmt::format("{}: /: refers to itself through other assets", path));
        return nullptr;
    }
    // Each asset read here may name another; a chain of them is content, so its depth is bounded.
    if (_loading.size() >= static_cast<std::size_t>(kMaxNesting)) {
        Log::Error(fmt::format("{}: /: data assets refer to one another more than {} deep", path, kMaxNesting));
        ++_nestingRefusals;
        return nullptr;
    }
    const std::size_t refusalsBefore = _nestingRefusals;
    Record rec = ReadRecord(path);
    // An asset cut short by the bound was read deep in another's chain; on its own it may load whole,
    // so only the outermost asset of the chain keeps that result.
    if (_nestingRefusals != refusalsBefore && !_loading.empty()) return Answer(rec, path, requested, quietOnOtherType);
    it = _records.emplace(path, std::move(rec)).first;
    return Answer(it->second, path, requested, quietOnOtherType);
}

AssetDatabase::Record AssetDatabase::ReadRecord(const std::string& path) {
    Record rec;
    auto j = Json(path);
    if (!j) return rec;
    if (!j->is_object()) {
        Log::Error(fmt::format("{}: /: expected an object with a \"type\"", path));
        return rec;
    }
    if (!j->contains("type") || !(*j)["type"].is_string()) {
        Log::Error(fmt::format("{}: /type: expected the name of a data asset type", path));
        return rec;
    }
    const std::string typeName = (*j)["type"].get<std::string>();
    const TypeInfo* actual = TypeRegistry::Find(typeName);
    if (!actual) {
        Log::Error(fmt::format("{}: /type: unknown type '{}'", path, typeName));
        return rec;
    }
    if (!actual->createRecord) {
        Log::Error(fmt::format("{}: /type: '{}' is not a data asset type", path, typeName));
        return rec;
    }
    rec.type = actual;
    rec.object = actual->createRecord();
    FieldContext ctx;
    ctx.file = path;
    ctx.loadAsset = [this](const std::string& p, std::type_index t) { return LoadAny(p, t); };
    _loading.push_back(path);
    TypeRegistry::ReadFields(*actual, rec.object.get(), *j, ctx);
    _loading.pop_back();
    return rec;
}

std::shared_ptr<const void> AssetDatabase::Answer(const Record& rec, const std::string& path, const TypeInfo* requested,
                                                  bool quietOnOtherType) {
    if (!rec.object) return nullptr;
    if (!requested) return rec.object;
    void* p = UpcastTo(*rec.type, *requested, rec.object.get());
    if (!p) {
        if (!quietOnOtherType)
            Log::Error(fmt::format("{}: /type: '{}' is not a {}", path, rec.type->name, requested->name));
        return nullptr;
    }
    return std::shared_ptr<const void>(rec.object, p);
}

std::vector<std::shared_ptr<const void>> AssetDatabase::LoadAllAny(const std::string& folder, std::type_index type) {
    std::lock_guard lock(_mutex);
    std::vector<std::shared_ptr<const void>> out;
    const TypeInfo* requested = TypeRegistry::Find(type);
    if (!requested) {
        Log::Error(fmt::format("{}: /: no data asset type {} is registered", folder, type.name()));
        return out;
    }
    if (!CheckPath(folder)) return out;
    namespace fs = std::filesystem;
    const fs::path root = FullPath(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        Log::Error(fmt::format("{}: /: folder not found", folder));
        return out;
    }
    // Sub-folders count too; paths sort as text so the order is the same on every machine.
    std::vector<std::string> files;
    for (auto entry = fs::recursive_directory_iterator(root, ec); !ec && entry != fs::recursive_directory_iterator();
         entry.increment(ec)) {
        if (entry->is_regular_file() && entry->path().extension() == ".json")
            files.push_back(fs::relative(entry->path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files)
        if (auto a = LoadRecord(folder + "/" + f, requested, true)) out.push_back(std::move(a));
    return out;
}

void AssetDatabase::Clear() {
    std::lock_guard lock(_mutex);
    _assets.clear();
    _json.clear();
    _records.clear();
}

}  // namespace engine
