#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/shape_source.h"

namespace engine::physics {

class Rigidbody;
class PhysicsWorld;

/// Base of the colliders. A collider on an object below a Rigidbody (or beside it) becomes part of that
/// body's compound shape and reports it as AttachedRigidbody(); one without a body is static. A trigger
/// detects overlaps but pushes nothing; it still belongs to its body and moves with it.
///
/// Fields may be changed at any time; the shape is rebuilt at the next physics step. The collider's
/// layer is its object's layer, read at every step.
class Collider : public Component, public ShapeSource {
public:
    Collider();
    ~Collider() override;

    /// Offset of the shape in the object's local space (scaled with the object).
    Vec3 center{0};
    bool isTrigger = false;

    /// The body this collider belongs to, null for a static collider or while inactive.
    Rigidbody* AttachedRigidbody() const;
    /// The point of this collider nearest to `point` (world space); `point` itself when it is inside.
    /// Without a built shape (inactive collider) answers the shape's centre.
    Vec3 ClosestPoint(Vec3 point) const;
    /// World-space centre of the shape.
    Vec3 WorldCenter() const;

    /// Creation order among colliders; contacts are delivered in this order.
    std::uint64_t Serial() const { return _serial; }

    // ShapeSource
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    bool IsSolidShape() const override { return !isTrigger && IsActiveAndEnabled(); }

    void OnEnabled() override;
    void OnDisabled() override;

    // --- internal, for the physics world and bodies --------------------------------------------
    /// Builds the Bullet shape from the current fields and the object's scale.
    void BuildShape();
    btCollisionShape* Shape() const { return _shape.get(); }
    btCollisionObject* OwnObject() const { return _object.get(); }
    /// Whether the fields or scale differ from what the shape was built with.
    bool NeedsRebuild() const;
    /// Shape frame in world space (object position + scaled centre, object rotation).
    btTransform WorldFrame() const;
    int CachedLayer() const { return _layer; }
    std::uint32_t CachedCollideMask() const { return _collideMask; }
    /// Reads the object's layer (done at every step, so a layer change counts from the next one).
    void RefreshLayer();
    /// Current Bullet frame of the shape (follows the body between transform syncs).
    btTransform SimulationFrame() const;

protected:
    /// The shape at the given world scale, without the centre offset. Bad sizes are warned about and
    /// replaced by the smallest size.
    virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) = 0;
    /// The surface relative to the shape frame, at the given scale (winding is fixed by the caller).
    virtual void AppendLocalSurface(std::vector<Vec3>& vertices, std::vector<int>& indices, Vec3 scale) const = 0;
    /// A value that changes whenever a shape field changes (compared to rebuild lazily).
    virtual std::uint64_t ShapeKey() const = 0;
    /// FNV-1a over raw bytes, for ShapeKey.
    static std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 1469598103934665603ull);
    /// The point of the shape nearest to `local` (shape frame, world scale); `local` when inside.
    /// The default works on the triangulated surface (exact for hulls).
    virtual Vec3 LocalClosestPoint(Vec3 local, Vec3 scale) const;
    /// Logs the bad-size warning naming this object.
    void WarnBadSize(const char* typeName, const char* what) const;

    static constexpr float kMinSize = 0.001f;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class ContactTracker;

    std::unique_ptr<btCollisionShape> _shape;
    std::unique_ptr<btCollisionObject> _object;  // static or trigger object (solids of a body have none)
    Rigidbody* _body = nullptr;
    btTransform _localInBody = btTransform::getIdentity();  // frame relative to the body's Bullet frame
    btTransform _followedBodyFrame;  // body frame the own object was last placed from
    bool _following = false;         // _followedBodyFrame is valid
    std::uint64_t _builtKey = 0;
    Vec3 _builtScale{1};
    bool _builtTrigger = false;
    int _layer = 0;
    std::uint32_t _collideMask = 0xFFFFFFFFu;
    std::uint64_t _syncedVersion = 0;
    std::uint64_t _serial = 0;
    bool _registered = false;
    int _openContacts = 0;  // open pairs of the contact tracker with this collider (never fewer)
    int _riderIndex = -1;   // place among the world's riders (own object on a body), or -1
};

}  // namespace engine::physics
