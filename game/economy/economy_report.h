#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace Vortanix {

/// The run's pick-up tally and the `economy` member of the run report: `gameMoney` ("main_money"),
/// `totalMoney` ("TotalMoney"), `collected` (coins, health packs and magnets picked up this run) and
/// `consumablesUsed` (the use log's guids in order). One per world, made by the first economy component.
class EconomyReport {
public:
    enum class Kind { Coin, HealthPack, Magnet };

    explicit EconomyReport(engine::World& world);
    static EconomyReport& Of(engine::World& world);

    void Count(Kind kind);
    int Collected(Kind kind) const;
    nlohmann::json Summary() const;

private:
    engine::World& _world;
    int _coins = 0;
    int _healthPacks = 0;
    int _magnets = 0;
};

}  // namespace Vortanix
