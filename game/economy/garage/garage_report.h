#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace Vortanix {

/// The `garage` member of the run report: `carLevel` and `deposited` (from the store), `nextPrice`
/// (null at the maximum level or without a garage), `offersShown` (offers opened this run) and
/// `picked` (the guids picked from them, in order). One per world, made by the garage or its screen.
class GarageReport {
public:
    explicit GarageReport(engine::World& world);
    static GarageReport& Of(engine::World& world);

    void CountOffer() { ++_offersShown; }
    void CountPick(const std::string& guid) { _picked.push_back(guid); }
    int OffersShown() const { return _offersShown; }
    const std::vector<std::string>& Picked() const { return _picked; }
    nlohmann::json Summary() const;

private:
    engine::World& _world;
    int _offersShown = 0;
    std::vector<std::string> _picked;
};

}  // namespace Vortanix
