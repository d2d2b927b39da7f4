#pragma once

#include <iosfwd>

namespace engine {
class World;
}

namespace vxapp {

/// Loads every content file under the assets folder the way the game would (the project, each scene
/// and template built and thrown away before any of its hooks run, every data asset, animator
/// controller, clip and material), checks that every file a JSON text names ("*.png", "*.json") exists,
/// and writes each fault as "file: JSON path: what is wrong" to `out`. Answers the number of faults.
int CheckContent(engine::World& world, std::ostream& out);

}  // namespace vxapp
