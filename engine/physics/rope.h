#pragma once
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/component_spec_list.h"

namespace engine::physics {

class PhysicsWorld;
class Rigidbody;

/// A rope of `segmentCount` links simulated in the physics world: each link a capsule body, tied to
/// its neighbours by ball joints, the first tied at `startAnchor` of `startBody`, the last at
/// `endAnchor` of `endBody` when one is set (a second attachment, or a body that hangs from the
/// rope), else hanging free. The rope makes its links as children of its object when it starts
/// (each link has a "Visual" child scaled so that a shape one unit across and one unit tall spans
/// the link with its rounded ends, carrying the components of `segmentVisual`), and takes them
/// down when it stops.
///
/// Links never collide with each other, nor with the start and end bodies; with `collideSegments`
/// they collide with everything else as the rope object's layer says. After every step the give in
/// the joints is taken out: the links are set end to end again, reaching from the start anchor for
/// the end body, so the path from the start anchor to the end stays within about one per cent of
/// `length` however hard the start body turns. A dynamic end body is only dragged when the rope is
/// taut (farther than `length` from the start anchor); a slack rope's light links settle onto it.
///
/// The bodies the rope moves (its links, and a dynamic end body) keep their world pose when their
/// parents move, so a hanging body may sit below a moving car in the hierarchy and be hidden with
/// it; the rope object itself should be unscaled. Fields are read when the rope starts (OnEnabled);
/// a bad one is an error line naming the object and the field, and the rope stays off.
class Rope : public Component {
public:
    Ref<Rigidbody> startBody;
    /// The tie on the start body, in its object's local space.
    Vec3 startAnchor{0};
    /// Optional: the body tied to the far end (dynamic ones are moved to the rope's end when it starts).
    Ref<Rigidbody> endBody;
    /// The tie on the end body, in its object's local space.
    Vec3 endAnchor{0};
    /// World units from the start anchor to the end. [Limits: > 0]
    float length = 2;
    /// [Limits: 1..64]
    int segmentCount = 8;
    /// World units. [Limits: > 0]
    float segmentRadius = 0.05f;
    /// Kilograms per link. [Limits: > 0]
    float segmentMass = 0.2f;
    /// Resistance to bending: the share of the bend between neighbouring links (and between the first
    /// link and the start body, from how it was laid out) taken out each step; 0 is a limp rope, 1 as
    /// straight as the joints allow. Worked on velocities, so no value makes it unstable; it smooths
    /// kinks, but does not hold a long rope out level against gravity. [Limits: 0..1]
    float stiffness = 0;
    /// Damping of the bend between neighbouring links (1/s). [Limits: 0..50]
    float damping = 0.5f;
    /// Linear and angular drag of each link (as Rigidbody::drag).
    float drag = 0.1f;
    /// Solver iterations for the rope's joints (0: the world's default).
    int solverIterations = 20;
    bool collideSegments = true;
    /// The way the rope is laid out from the start anchor when it starts, in the start body's local
    /// space, when no end body says otherwise (a free end; down by default).
    Vec3 layDirection{0, -1, 0};
    /// Components on each link's "Visual" child (its looks: a renderer of a capsule or cylinder).
    ComponentSpecList segmentVisual;

    /// Whether the rope is simulated right now (started, and its fields were good).
    bool IsRunning() const { return !_links.empty(); }
    /// The link bodies from the start to the end (empty while off).
    std::vector<Rigidbody*> Segments() const;
    /// World positions along the rope: the start anchor, the joint between each pair of links, and
    /// the end of the last link (segmentCount + 1 points; empty while off).
    std::vector<Vec3> Points() const;
    /// World length of the path from the start anchor through the links to the end anchor (or the
    /// free end); 0 while off.
    float PathLength() const;
    /// World position of the rope's far end.
    Vec3 EndPosition() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    struct Link {
        Ref<SceneObject> object;
        Rigidbody* body = nullptr;
        Vec3 heldLocalPosition{0};
        Quat heldLocalRotation{1, 0, 0, 0};
    };
    bool FieldsAreGood() const;
    float LinkLength() const { return length / static_cast<float>(segmentCount); }
    Vec3 StartAnchorWorld() const;
    Vec3 EndAnchorWorld() const;
    std::vector<Vec3> LayOut(bool& moveEndBody) const;
    void MakeLinks(const std::vector<Vec3>& nodes);
    void TakeDownLinks();
    bool EndBodyIsCarried() const;
    // Every step: hold, bend, tie, then after the step hold and pull back.
    void BeforeStep();
    void AfterStep();
    void RestoreHeldPoses();
    void RememberHeldPoses();
    void ApplyBending();
    void PullBack();
    // The Bullet joints, made when every body exists and again when one is rebuilt.
    bool JointsCurrent() const;
    void BuildJoints();
    void TakeDownJoints();
    void IgnoreCollisions();
    std::vector<Rigidbody*> TiedBodies() const;

    PhysicsWorld* _world = nullptr;
    std::vector<Link> _links;
    std::vector<std::unique_ptr<btTypedConstraint>> _joints;
    std::vector<std::pair<const Rigidbody*, int>> _builtGenerations;  // bodies the joints were made on
    Vec3 _startRestUp{0, 1, 0};  // the first link's axis as laid out, in the start body's frame
    Vec3 _endHeldLocalPosition{0};
    Quat _endHeldLocalRotation{1, 0, 0, 0};
    ScopedConnection _before, _after, _removing;
};

}  // namespace engine::physics
