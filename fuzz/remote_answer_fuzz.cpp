// The remote-configuration answer as it comes over HTTP: a loopback server answers the fetch with the
// input (as a 200), the client takes it or falls back, and what it keeps in the data folder must read
// back, on the next launch without a network, as the configuration it used.
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "engine/core/pending_work.h"
#include "engine/services/remote_config_client.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"

namespace {

// One server for the whole run; it answers every request with the current input.
class Server {
public:
    Server() {
        _server.Post("/rc", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            res.set_content(_answer, "application/json");
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    void Answer(std::string_view body) {
        std::lock_guard lock(_mutex);
        _answer.assign(body);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/rc"; }

private:
    httplib::Server _server;
    std::thread _thread;
    std::mutex _mutex;
    std::string _answer;
    int _port = -1;
};

engine::services::ConfigOrigin Fetch(engine::World& world, const std::string& url) {
    auto& client = world.Service<engine::services::RemoteConfigClient>();
    client.SetUrl(url);
    client.FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
    world.Service<engine::PendingWork>().WaitUntilIdle();
    vxfuzz::StepFrames(world, 1);
    return client.Origin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server* server = new Server;  // left running at exit: its thread outlives the harness
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.ClearData();
    server->Answer(vxfuzz::AsText(data, size));

    nlohmann::ordered_json used;
    {
        engine::World world;
        vxfuzz::PrepareWorld(world);
        if (Fetch(world, server->Url()) != engine::services::ConfigOrigin::Remote) return 0;
        used = world.Service<engine::services::RemoteConfigClient>().Config();
    }
    engine::World nextLaunch;
    vxfuzz::PrepareWorld(nextLaunch);
    if (Fetch(nextLaunch, "") != engine::services::ConfigOrigin::Cached ||
        nextLaunch.Service<engine::services::RemoteConfigClient>().Config() != used)
        vxfuzz::Fail("the kept answer did not read back as the configuration it was");
    return 0;
}
