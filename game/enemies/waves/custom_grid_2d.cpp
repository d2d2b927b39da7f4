/*
 * Turns a cell index into a point on a centred grid. The index is split into row and column, those
 * give the cell's centre in local space, and the object's transform carries it into the world.
 */
#include "game/enemies/waves/custom_grid_2d.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace Vortanix::WaveLogic {

void CustomGrid2D::OnCreated() {
    // Each factor is clamped separately, since two negative dimensions would multiply to a
    // positive count.
    cells.assign(static_cast<std::size_t>(std::max(0, numberOfRow) * std::max(0, numberOfColumn)), false);
}

engine::Vec3 CustomGrid2D::CalculateLocalPosition(int index) const {
    if (numberOfColumn <= 0) return engine::Vec3(0);
    // Floor division, so a negative index keeps counting backwards instead of folding onto row 0.
    int row = index / numberOfColumn;
    int column = index % numberOfColumn;
    // With 3 columns, index -1 divides to row 0, column -1, and is corrected to row -1, column 2.
    if (column < 0) {
        column += numberOfColumn;
        --row;
    }
    return CalculateLocalPosition(row, column);
}

engine::Vec3 CustomGrid2D::CalculateLocalPosition(int row, int column) const {
    if (numberOfColumn <= 0 || numberOfRow <= 0) return engine::Vec3(0);
    const float width = bounds.x / static_cast<float>(numberOfColumn);
    const float depth = bounds.y / static_cast<float>(numberOfRow);
    // With a width of 4 and 3 columns, the centres lie at about -1.33, 0 and 1.33.
    return {width * static_cast<float>(column) + width / 2 - bounds.x / 2, 0,
            depth * static_cast<float>(row) + depth / 2 - bounds.y / 2};
}

engine::Vec3 CustomGrid2D::CalculateWorldPosition(int index) const {
    return GetTransform().TransformPoint(CalculateLocalPosition(index));
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::CustomGrid2D, "Vortanix.WaveLogic.CustomGrid2D") {
    using C = Vortanix::WaveLogic::CustomGrid2D;
    t.Field("bounds", &C::bounds).Field("numberOfRow", &C::numberOfRow).Field("numberOfColumn", &C::numberOfColumn);
    t.Field("numberOfFilledCells", &C::numberOfFilledCells);
}
