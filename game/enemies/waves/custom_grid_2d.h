#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Vortanix::WaveLogic {

/// A small grid of spawn cells on its object's local x-z plane, centred on the object. Cell `index`
/// runs along the columns (local x) first, then the rows (local z); indices past the last cell carry
/// on in further rows beyond the grid's edge at positive local z.
class CustomGrid2D : public engine::Component {
public:
    /// Width along local x, depth along local z, in local units.
    engine::Vec2 bounds{4, 4};
    /// Rows along local z. [Limits: >= 1 for a grid with cells]
    int numberOfRow = 3;
    /// Columns along local x. [Limits: >= 1 for a grid with cells]
    int numberOfColumn = 3;
    /// Occupancy of each cell; rows x columns, all free, made at creation.
    std::vector<bool> cells;
    /// Compared with the cell count to tell a full grid (nothing changes it at run time).
    int numberOfFilledCells = 0;

    /// `numberOfFilledCells` equals the number of cells (so a grid without cells is always full).
    bool IsFilled() const { return numberOfFilledCells == static_cast<int>(cells.size()); }
    int TotalNumberOfCells() const { return numberOfRow * numberOfColumn; }

    /// Centre of cell `index` in the grid's local space (y = 0). The grid's origin when it has no
    /// columns or rows.
    engine::Vec3 CalculateLocalPosition(int index) const;
    engine::Vec3 CalculateLocalPosition(int row, int column) const;
    /// The local position through the grid object's position, rotation and scale.
    engine::Vec3 CalculateWorldPosition(int index) const;

    void OnCreated() override;
};

}  // namespace Vortanix::WaveLogic
