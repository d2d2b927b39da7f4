#pragma once
#include <string>

namespace engine {
class World;
}

namespace engine::render {

/// The rendering settings of the project's quality level in force (project.json "qualityLevels",
/// ordered cheapest first). A level may set "particleScale" (share of the particles that systems emit
/// over time, 0..1), "shadows" (blob shadows drawn) and "outlines" (outline passes drawn); what a
/// level leaves out stays at its richest (1, true, true). Made with the project's
/// "defaultQualityLevel" in force; without project settings every setting is at its richest.
/// One per world: World::Service<RenderQuality>().
class RenderQuality {
public:
    explicit RenderQuality(World& world);

    /// Puts the project's quality level `index` in force. False, with an error line and nothing
    /// changed, when the project has no level of that index.
    bool SetLevel(int index);
    /// Index of the level in force; -1 when none was applied (no project levels).
    int Level() const { return _level; }
    /// Name of the level in force ("" when none).
    const std::string& LevelName() const { return _name; }
    int LevelCount() const;

    float ParticleScale() const { return _particleScale; }
    bool Shadows() const { return _shadows; }
    bool Outlines() const { return _outlines; }

private:
    World& _world;
    int _level = -1;
    std::string _name;
    float _particleScale = 1;
    bool _shadows = true;
    bool _outlines = true;
};

}  // namespace engine::render
