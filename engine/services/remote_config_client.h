#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"

namespace engine {
class World;
}

namespace engine::services {

/// Where the configuration in force came from.
enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };

/// What a fetch hands to its listeners (on the main thread).
struct ConfigResponse {
    ConfigOrigin requestOrigin = ConfigOrigin::Default;
    /// HTTP status of the fetch, 0 when no request was made or the transport failed.
    long status = 0;
    /// Why the fetch did not give fresh values (empty when it did, or when no URL is set).
    std::string failure;
};

/// The remote-configuration client. A fetch POSTs {"environment", "user", "app"} as JSON to the
/// configured URL on a worker thread (libcurl, 5 s timeout). A 200 answer whose body is a JSON object
/// becomes the configuration (origin Remote) and is kept, replaced atomically, in the data folder;
/// otherwise the kept answer is used (origin Cached), else the built-in defaults from the assets
/// (origin Default). Answers over 8 MB are cut off. A failed fetch logs the URL and the cause: an
/// error for an unusable answer, a warning for a missing network or an HTTP error status. Results are
/// delivered on the main thread through FetchCompleted, at the start of a frame; while a request is in
/// flight it counts as PendingWork, so a driver on the simulated clock can wait for it. The
/// configuration is read and changed on the main thread only.
/// One per world: World::Service<RemoteConfigClient>().
class RemoteConfigClient {
public:
    /// Kept answer, in the data folder.
    static constexpr const char* kCacheFile = "remote_config_cache.json";
    /// Built-in defaults, under the assets folder (a JSON object of keys).
    static constexpr const char* kDefaultsAsset = "resources/remote_config_defaults.json";

    explicit RemoteConfigClient(World& world);
    /// Stops and joins every worker (a running transfer is aborted).
    ~RemoteConfigClient();
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    /// Raised on the main thread once per fetch, after the configuration was replaced.
    Event<const ConfigResponse&> FetchCompleted;

    void SetEnvironmentId(std::string id) { _environmentId = std::move(id); }
    const std::string& EnvironmentId() const { return _environmentId; }

    /// Endpoint to use; when never set: the launch option "remote-config", else the project's
    /// remoteConfigUrl. Empty: no request is made. Only http:// and https:// URLs are fetched.
    void SetUrl(std::string url) { _url = std::move(url); _urlSet = true; }
    std::string Url() const;
    /// Whole-transfer timeout. [Limits: > 0] 5 s unless changed (tests shorten it).
    void SetTimeout(std::chrono::milliseconds timeout) { if (timeout.count() > 0) _timeout = timeout; }

    /// Starts a fetch with the two attribute records (JSON objects). Never blocks on the network.
    void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes);
    /// Whether a worker is still running.
    bool Busy() const;

    // --- the configuration in force (main thread) --------------------------------------------------
    bool HasKey(const std::string& key) const;
    /// Typed reads: the value converted to the type, else `fallback` (absent key or unreadable value).
    /// Numbers read as int must be whole and in range; text holding a number is read as that number;
    /// bools read "true"/"false" texts too.
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    /// JSON text of the value: a text value as it stands (services send JSON as text), other values
    /// serialised; `fallback` when absent.
    std::string GetJson(const std::string& key, const std::string& fallback = "{}") const;
    /// Keys in the order the configuration lists them.
    std::vector<std::string> GetKeys() const;
    /// The value in text form: texts as they stand, other values as JSON; empty when absent or null.
    std::string GetRawValue(const std::string& key) const;
    const nlohmann::ordered_json& Config() const { return _config; }
    ConfigOrigin Origin() const { return _origin; }

private:
    struct Result {
        std::string url;  // empty when no request was made
        long status = 0;
        std::string failure;
        bool badAnswer = false;  // the server answered, but with something unusable
        nlohmann::ordered_json config;  // an object when the fetch succeeded
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static Result Fetch(const std::string& url, const std::string& body, std::chrono::milliseconds timeout,
                        const std::atomic<bool>& stop);
    void Deliver(Result result, const std::string& cachePath);
    bool LoadCache(const std::string& cachePath);
    void LoadDefaults();
    void ReapWorkers();
    const nlohmann::ordered_json* Find(const std::string& key) const;

    World& _world;
    std::string _environmentId;
    std::string _url;
    bool _urlSet = false;
    std::chrono::milliseconds _timeout{5000};
    nlohmann::ordered_json _config = nlohmann::ordered_json::object();
    ConfigOrigin _origin = ConfigOrigin::Default;
    std::vector<Worker> _workers;
    std::atomic<bool> _stopping{false};
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace engine::services
