#include "engine/services/remote_config_client.h"

#include <cmath>
#include <limits>
#include <mutex>

#include <curl/curl.h>

#include "engine/assets/asset_database.h"
#include "engine/core/launch_options.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/pending_work.h"
#include "engine/core/world.h"
#include "engine/services/atomic_file.h"

namespace engine::services {

namespace {

using ojson = nlohmann::ordered_json;

void InitCurlOnce() {
    // curl_global_init is not thread-safe; run it once, on the thread that makes the first client.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Configurations are small; a runaway answer is cut off rather than filling memory.
constexpr std::size_t kMaxAnswerBytes = 8u << 20;

struct Answer {
    std::string body;
    bool tooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    if (answer->body.size() + size * count > kMaxAnswerBytes) {
        answer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    answer->body.append(data, size * count);
    return size * count;
}

/// Parses `text` into `out` when it holds a JSON object; otherwise answers why not (with the line and
/// column of a syntax error), leaving `out` as it was.
std::string ParseObject(const std::string& text, ojson& out) {
    ojson parsed;
    try {
        parsed = ojson::parse(text);
    } catch (const ojson::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 1: ...": the part after the id.
        // A number beyond a double's range is an out_of_range error, not a parse_error.
        std::string what = e.what();
        if (auto id = what.find("] "); id != std::string::npos) what = what.substr(id + 2);
        return what;
    }
    if (!parsed.is_object()) return std::string("a JSON ") + parsed.type_name() + ", not an object";
    out = std::move(parsed);
    return {};
}

int AbortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

std::optional<double> NumberFromText(const std::string& s) {
    if (s.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> AsNumber(const ojson& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return NumberFromText(v.get<std::string>());
    return std::nullopt;
}

}  // namespace

RemoteConfigClient::RemoteConfigClient(World& world) : _world(world) { InitCurlOnce(); }

RemoteConfigClient::~RemoteConfigClient() {
    *_alive = false;
    _stopping = true;
    for (Worker& w : _workers)
        if (w.thread.joinable()) w.thread.join();
}

std::string RemoteConfigClient::Url() const {
    if (_urlSet) return _url;
    if (auto* options = _world.FindService<LaunchOptions>(); options && options->Has("remote-config"))
        return options->Get("remote-config");
    return _world.Service<AssetDatabase>().Project().remoteConfigUrl;
}

bool RemoteConfigClient::Busy() const {
    for (const Worker& w : _workers)
        if (!w.done->load()) return true;
    return false;
}

void RemoteConfigClient::ReapWorkers() {
    std::erase_if(_workers, [](Worker& w) {
        if (!w.done->load()) return false;
        w.thread.join();
        return true;
    });
}

void RemoteConfigClient::FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) {
    ReapWorkers();
    const std::string cachePath = Paths::Data(kCacheFile);
    const std::string url = Url();
    std::weak_ptr<bool> alive = _alive;
    // Without a request the answer still arrives on a later frame, as a fetched one would.
    auto answerLocally = [&] {
        _world.PostToMainThread([this, alive, cachePath] {
            if (auto a = alive.lock(); a && *a) Deliver(Result{}, cachePath);
        });
    };
    if (url.empty()) {
        answerLocally();
        return;
    }
    if (!IsHttpUrl(url)) {
        Log::Error("Remote config URL is not http(s), not fetched: " + url);
        answerLocally();
        return;
    }

    nlohmann::json body = {{"environment", _environmentId}, {"user", userAttributes}, {"app", appAttributes}};
    auto done = std::make_shared<std::atomic<bool>>(false);
    Worker worker;
    worker.done = done;
    World* world = &_world;
    const std::atomic<bool>* stop = &_stopping;  // the client joins its workers before it goes
    auto timeout = _timeout;
    // The transfer ends within its timeout; keeping the answer on disk and queueing it take a moment more.
    auto pending = _world.Service<PendingWork>().Begin(timeout + std::chrono::seconds(1));
    worker.thread = std::thread([this, world, alive, url, payload = body.dump(), timeout, stop, done, cachePath,
                                 pending = std::move(pending)]() mutable {
        Result result = Fetch(url, payload, timeout, *stop);
        if (result.config.is_object() && !WriteFileAtomically(cachePath, result.config.dump(2)))
            result.failure = "could not keep the answer in " + cachePath;  // still used this session
        world->PostToMainThread([this, alive, cachePath, result = std::move(result)]() mutable {
            if (auto a = alive.lock(); a && *a) Deliver(std::move(result), cachePath);
        });
        pending.Release();  // after queueing, so the frame that follows a wait delivers the answer
        done->store(true);
    });
    _workers.push_back(std::move(worker));
}

RemoteConfigClient::Result RemoteConfigClient::Fetch(const std::string& url, const std::string& body,
                                                     std::chrono::milliseconds timeout, const std::atomic<bool>& stop) {
    Result result;
    result.url = url;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.failure = "could not start a transfer";
        return result;
    }
    Answer answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM on a worker thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop));
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (answer.tooLarge) {
        result.failure = "the answer is larger than the " + std::to_string(kMaxAnswerBytes >> 20) + " MB limit";
        result.badAnswer = true;
    } else if (code != CURLE_OK) {
        result.failure = std::string("request failed: ") + curl_easy_strerror(code);
    } else if (result.status != 200) {
        result.failure = "answered with status " + std::to_string(result.status);
    } else if (std::string why = ParseObject(answer.body, result.config); !why.empty()) {
        result.failure = "the answer is not a JSON object: " + why;
        result.badAnswer = true;
    }
    return result;
}

void RemoteConfigClient::Deliver(Result result, const std::string& cachePath) {
    ConfigResponse response;
    response.status = result.status;
    response.failure = result.failure;
    const std::string where = "Remote config " + result.url + ": ";
    if (result.config.is_object()) {
        if (!result.failure.empty()) Log::Warning(where + result.failure);
        response.failure.clear();
        _config = std::move(result.config);
        _origin = ConfigOrigin::Remote;
    } else {
        if (!result.failure.empty()) {
            // A broken answer is bad input; a missing network is not.
            if (result.badAnswer)
                Log::Error(where + result.failure);
            else
                Log::Warning(where + result.failure);
        }
        if (LoadCache(cachePath)) {
            _origin = ConfigOrigin::Cached;
        } else {
            LoadDefaults();
            _origin = ConfigOrigin::Default;
        }
    }
    response.requestOrigin = _origin;
    FetchCompleted.Raise(response);
}

bool RemoteConfigClient::LoadCache(const std::string& cachePath) {
    auto text = ReadWholeFile(cachePath);
    if (!text) return false;
    if (std::string why = ParseObject(*text, _config); !why.empty()) {
        std::string kept = MoveAside(cachePath);
        Log::Error("Remote config cache " + cachePath + " is unreadable (" + why + ")" +
                   (kept.empty() ? std::string() : "; kept as " + kept));
        return false;
    }
    return true;
}

void RemoteConfigClient::LoadDefaults() {
    const std::string path = Paths::Asset(kDefaultsAsset);
    _config = ojson::object();
    auto text = ReadWholeFile(path);
    if (!text) return;  // no defaults shipped: every read falls back to the caller's default
    if (std::string why = ParseObject(*text, _config); !why.empty())
        Log::Error("Remote config defaults " + path + " are unusable: " + why);
}

const nlohmann::ordered_json* RemoteConfigClient::Find(const std::string& key) const {
    auto it = _config.find(key);
    return it == _config.end() ? nullptr : &*it;
}

bool RemoteConfigClient::HasKey(const std::string& key) const { return Find(key) != nullptr; }

int RemoteConfigClient::GetInt(const std::string& key, int fallback) const {
    const ojson* v = Find(key);
    if (!v) return fallback;
    auto n = AsNumber(*v);
    if (!n || std::trunc(*n) != *n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*n);
}

float RemoteConfigClient::GetFloat(const std::string& key, float fallback) const {
    const ojson* v = Find(key);
    if (!v) return fallback;
    auto n = AsNumber(*v);
    return n ? static_cast<float>(*n) : fallback;
}

bool RemoteConfigClient::GetBool(const std::string& key, bool fallback) const {
    const ojson* v = Find(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (s == "true" || s == "True") return true;
        if (s == "false" || s == "False") return false;
    }
    return fallback;
}

std::string RemoteConfigClient::GetString(const std::string& key, const std::string& fallback) const {
    const ojson* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

std::string RemoteConfigClient::GetJson(const std::string& key, const std::string& fallback) const {
    const ojson* v = Find(key);
    if (!v || v->is_null()) return fallback;
    return v->is_string() ? v->get<std::string>() : v->dump();
}

std::vector<std::string> RemoteConfigClient::GetKeys() const {
    std::vector<std::string> keys;
    for (auto it = _config.begin(); it != _config.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::string RemoteConfigClient::GetRawValue(const std::string& key) const {
    const ojson* v = Find(key);
    if (!v || v->is_null()) return {};
    return v->is_string() ? v->get<std::string>() : v->dump();
}

}  // namespace engine::services
