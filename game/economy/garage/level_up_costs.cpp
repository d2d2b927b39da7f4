#include "game/economy/garage/level_up_costs.h"

#include <cmath>

#include <fmt/format.h>

namespace Vortanix {

std::string LevelUpCosts::Fault(const std::vector<float>& values) {
    if (values.empty()) return "the list is empty";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!(values[i] > 0) || !std::isfinite(values[i]))
            return fmt::format("entry {} ({}) is not above 0", i, values[i]);
        if (i > 0 && !(values[i] > values[i - 1]))
            return fmt::format("entry {} ({}) is not above entry {} ({})", i, values[i], i - 1, values[i - 1]);
    }
    return {};
}

void LevelUpCosts::ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) {
    std::vector<float> read;
    engine::ReadValue(j, read, ctx);
    const std::string fault = Fault(read);
    if (!fault.empty()) ctx.Error(fault + "; the prices must be above 0 and rising");
    prices.clear();
    for (float p : read)
        if (p > 0 && std::isfinite(p)) prices.push_back(p);
}

}  // namespace Vortanix
