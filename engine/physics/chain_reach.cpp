#include "engine/physics/chain_reach.h"

namespace engine::physics {

void ReachChain(std::vector<Vec3>& p, float linkLength, const Vec3* target, int passes) {
    if (p.size() < 2) return;
    const std::size_t n = p.size() - 1;
    Vec3 along = math::NormalizeOrZero((target ? *target : p[n]) - p[0]);
    if (glm::dot(along, along) == 0) along = -math::Up;
    // Where a point lies on top of the one it follows, it goes the chain's general way.
    auto follow = [&](Vec3 from, Vec3 toward, Vec3 fallback) {
        const Vec3 d = math::NormalizeOrZero(toward - from);
        return from + (glm::dot(d, d) > 0 ? d : fallback) * linkLength;
    };
    if (target && glm::distance(p[0], *target) >= linkLength * static_cast<float>(n)) {
        for (std::size_t k = 1; k <= n; ++k) p[k] = p[0] + along * (linkLength * static_cast<float>(k));
        return;
    }
    const Vec3 root = p[0];
    for (int pass = 0; pass < (target ? passes : 1); ++pass) {
        if (target) {
            p[n] = *target;
            for (std::size_t k = n; k-- > 0;) p[k] = follow(p[k + 1], p[k], -along);
        }
        p[0] = root;
        for (std::size_t k = 1; k <= n; ++k) p[k] = follow(p[k - 1], p[k], along);
    }
}

}  // namespace engine::physics
