#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"

namespace Vortanix {

/// The garage's price list: entry i is the price of going from car level i to i + 1, so the number of
/// entries is the highest car level. Read from a scene or template file, a list that is empty, holds a
/// price that is not above 0 or one that is not above the price before it gets an error line naming the
/// file and the entry. Prices that are not above 0 are dropped (a price of 0 would level the car up
/// without end); an order that does not rise is kept as authored.
class LevelUpCosts : public engine::detail::CustomJsonField {
public:
    LevelUpCosts() = default;
    LevelUpCosts(std::vector<float> values) : prices(std::move(values)) {}

    std::vector<float> prices;

    std::size_t size() const { return prices.size(); }
    bool empty() const { return prices.empty(); }
    float operator[](std::size_t level) const { return prices[level]; }

    /// What is wrong with `values` ("" when nothing): "the list is empty", "entry i (p) is not above 0", or
    /// "entry i (p) is not above entry i-1 (q)"; the first fault found.
    static std::string Fault(const std::vector<float>& values);

    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx);
    nlohmann::json WriteJson() const { return prices; }
};

}  // namespace Vortanix
