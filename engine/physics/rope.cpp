#include "engine/physics/rope.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/chain_reach.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {
namespace {

constexpr int kMaxSegments = 64;
constexpr float kMaxDamping = 50;  // all of the relative turn taken out in one 0.02 s step
constexpr float kGapTolerance = 1e-4f;
// Reaching passes per step: a long chain needs more to settle before the start body moves on.
constexpr int kBasePasses = 8;
// The end body is only held back when the rope is stretched by more than this share of its length.
constexpr float kEndSlack = 0.01f;

/// Points at equal distances along a polyline, `count` + 1 of them from its start to its end.
std::vector<Vec3> Resample(const std::vector<Vec3>& line, int count) {
    float total = 0;
    for (std::size_t i = 1; i < line.size(); ++i) total += glm::distance(line[i - 1], line[i]);
    std::vector<Vec3> out;
    out.reserve(static_cast<std::size_t>(count) + 1);
    std::size_t piece = 1;
    float walked = 0;  // length of the pieces before `piece`
    for (int k = 0; k <= count; ++k) {
        const float at = total * static_cast<float>(k) / static_cast<float>(count);
        while (piece + 1 < line.size() && walked + glm::distance(line[piece - 1], line[piece]) < at) {
            walked += glm::distance(line[piece - 1], line[piece]);
            ++piece;
        }
        const float span = glm::distance(line[piece - 1], line[piece]);
        const float t = span > 0 ? math::Clamp01((at - walked) / span) : 0.f;
        out.push_back(glm::mix(line[piece - 1], line[piece], t));
    }
    return out;
}

/// Any unit vector square to `v`.
Vec3 Perpendicular(Vec3 v) {
    Vec3 p = glm::cross(v, math::Right);
    if (glm::dot(p, p) < 1e-6f) p = glm::cross(v, math::Forward);
    return glm::normalize(p);
}

/// The point of a body where `anchor` (its object's local space) sits, in the Bullet body's frame.
btVector3 PivotInBody(const Rigidbody& body, Vec3 anchor) {
    const Transform& t = body.GetTransform();
    const Vec3 offset = t.TransformPoint(anchor) - t.TransformPoint(body.CenterOfMass());
    return ToBt(glm::inverse(t.Rotation()) * offset);
}

/// Places a body in the scene and in the simulation at once, so neither undoes the other.
void Place(Rigidbody& body, Vec3 position, Quat rotation) {
    body.GetTransform().SetPositionAndRotation(position, rotation);
    if (btRigidBody* native = body.Native()) {
        const btTransform frame = MakeBtTransform(body.GetTransform().TransformPoint(body.CenterOfMass()), rotation);
        native->setWorldTransform(frame);
        native->setInterpolationWorldTransform(frame);
    }
}

}  // namespace

// --- fields --------------------------------------------------------------------------------------

bool Rope::FieldsAreGood() const {
    const std::string who = "Rope on \"" + Owner().Name() + "\": ";
    auto bad = [&](const std::string& what) {
        Log::Error(who + what + "; the rope stays off");
        return false;
    };
    if (segmentCount < 1 || segmentCount > kMaxSegments)
        return bad(fmt::format("segmentCount is {}, must be 1 to {}", segmentCount, kMaxSegments));
    if (!(length > 0)) return bad(fmt::format("length is {}, must be above 0", length));
    if (!(segmentRadius > 0)) return bad(fmt::format("segmentRadius is {}, must be above 0", segmentRadius));
    if (!(segmentMass > 0)) return bad(fmt::format("segmentMass is {}, must be above 0", segmentMass));
    if (!(stiffness >= 0 && stiffness <= 1)) return bad(fmt::format("stiffness is {}, must be 0 to 1", stiffness));
    if (!(damping >= 0 && damping <= kMaxDamping))
        return bad(fmt::format("damping is {}, must be 0 to {}", damping, kMaxDamping));
    if (!startBody) return bad("startBody is not set");
    if (endBody == startBody) return bad("endBody is the start body");
    return true;
}

// --- starting and stopping -----------------------------------------------------------------------

void Rope::OnEnabled() {
    if (!FieldsAreGood()) return;
    _world = &PhysicsWorld::Of(GetWorld());
    bool moveEndBody = false;
    const std::vector<Vec3> nodes = LayOut(moveEndBody);
    if (moveEndBody) {
        Transform& t = endBody->GetTransform();
        t.SetPosition(t.Position() + (nodes.back() - EndAnchorWorld()));
    }
    if (endBody && !endBody->IsKinematic()) endBody->SetVelocity(startBody->Velocity());
    MakeLinks(nodes);
    const Vec3 firstUp = math::NormalizeOrZero(nodes[0] - nodes[1]);
    _startRestUp = glm::inverse(startBody->GetTransform().Rotation()) * firstUp;
    RememberHeldPoses();
    _before = _world->BeforeSimulation.Connect([this] { BeforeStep(); });
    _after = _world->AfterSimulation.Connect([this] { AfterStep(); });
    _removing = _world->BodyRemoving.Connect([this](Rigidbody& b) {
        for (auto& [body, generation] : _builtGenerations)
            if (body == &b) {
                TakeDownJoints();
                return;
            }
    });
}

void Rope::OnDisabled() {
    TakeDownLinks();
    _before = {};
    _after = {};
    _removing = {};
    _world = nullptr;
}

void Rope::OnDestroyed() { TakeDownJoints(); }

std::vector<Vec3> Rope::LayOut(bool& moveEndBody) const {
    const Vec3 start = StartAnchorWorld();
    Vec3 lay = math::NormalizeOrZero(startBody->GetTransform().TransformDirection(layDirection));
    if (glm::dot(lay, lay) == 0) lay = -math::Up;
    moveEndBody = false;
    std::vector<Vec3> line{start};
    if (!endBody) {
        line.push_back(start + lay * length);
        return Resample(line, segmentCount);
    }
    Vec3 end = EndAnchorWorld();
    float apart = glm::distance(start, end);
    if (apart > length && !endBody->IsKinematic()) {
        // A body that hangs from the rope is pulled in to the rope's end, along the line it lies on.
        end = start + (end - start) * (length / apart);
        apart = length;
        moveEndBody = true;
    }
    if (apart > length * 1.01f)
        Log::Warning(fmt::format("Rope on \"{}\": its ends are {} apart, more than its length {}", Owner().Name(),
                                 apart, length));
    if (apart < length) {
        // Slack goes into an arch above the line between the ends, into the free air rather than the
        // ground; the rope falls into place from there.
        const Vec3 along = apart > 1e-5f ? (end - start) / apart : -lay;
        Vec3 up = math::Up - along * glm::dot(math::Up, along);
        up = glm::dot(up, up) > 1e-6f ? glm::normalize(up) : Perpendicular(along);
        const float rise = std::sqrt(length * length - apart * apart) * 0.5f;
        line.push_back((start + end) * 0.5f + up * rise);
    }
    line.push_back(end);
    return Resample(line, segmentCount);
}

void Rope::MakeLinks(const std::vector<Vec3>& nodes) {
    TakeDownLinks();
    World& world = GetWorld();
    const float linkLength = LinkLength();
    const Vec3 velocity = startBody->Velocity();
    for (int k = 0; k < segmentCount; ++k) {
        const Vec3 top = nodes[static_cast<std::size_t>(k)], bottom = nodes[static_cast<std::size_t>(k) + 1];
        SceneObject& link = world.CreateObject(fmt::format("{} link {}", Owner().Name(), k), &GetTransform());
        link.SetActive(false);  // fields first, then the hooks
        link.SetLayer(Owner().Layer());
        link.GetTransform().SetPositionAndRotation((top + bottom) * 0.5f, math::FromToRotation(math::Up, top - bottom));
        auto* body = link.AddComponent<Rigidbody>();
        body->mass = segmentMass;
        body->drag = drag;
        body->angularDrag = drag;
        if (collideSegments) {
            auto* capsule = link.AddComponent<CapsuleCollider>();
            capsule->radius = segmentRadius;
            capsule->height = linkLength + 2 * segmentRadius;
        }
        if (!segmentVisual.Empty()) {
            SceneObject& visual = world.CreateObject("Visual", &link.GetTransform());
            visual.SetActive(false);
            visual.GetTransform().SetLocalScale({2 * segmentRadius, linkLength + 2 * segmentRadius, 2 * segmentRadius});
            segmentVisual.AddTo(visual, "Rope on \"" + Owner().Name() + "\": segmentVisual");
            visual.SetActive(true);
        }
        link.SetActive(true);
        body->SetVelocity(velocity);
        _links.push_back({&link, body});
    }
}

void Rope::TakeDownLinks() {
    TakeDownJoints();
    for (Link& l : _links)
        if (SceneObject* o = l.object.Get(); o && !o->IsDestroying()) {
            // Deactivated first: the objects go at the end of the frame, the bodies now.
            o->SetActive(false);
            GetWorld().Destroy(*o);
        }
    _links.clear();
}

// --- the joints ----------------------------------------------------------------------------------

std::vector<Rigidbody*> Rope::TiedBodies() const {
    std::vector<Rigidbody*> bodies;
    if (Rigidbody* s = startBody.Get()) bodies.push_back(s);
    for (const Link& l : _links)
        if (l.object) bodies.push_back(l.body);
    if (Rigidbody* e = endBody.Get()) bodies.push_back(e);
    return bodies;
}

bool Rope::JointsCurrent() const {
    const std::vector<Rigidbody*> bodies = TiedBodies();
    if (_joints.empty() || bodies.size() != _builtGenerations.size()) return false;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (_builtGenerations[i].first != bodies[i] || _builtGenerations[i].second != bodies[i]->NativeGeneration() ||
            !bodies[i]->Native())
            return false;
    return true;
}

void Rope::BuildJoints() {
    TakeDownJoints();
    for (const Link& l : _links)
        if (!l.object || !l.body->Native()) return;  // links come back with the rope object
    const float half = LinkLength() * 0.5f;
    const btVector3 top(0, half, 0), bottom(0, -half, 0);
    auto add = [&](btRigidBody& a, const btVector3& pivotA, btRigidBody& b, const btVector3& pivotB) {
        auto joint = std::make_unique<btPoint2PointConstraint>(a, b, pivotA, pivotB);
        if (solverIterations > 0) joint->setOverrideNumSolverIterations(solverIterations);
        _world->Native().addConstraint(joint.get(), true);
        _joints.push_back(std::move(joint));
    };
    Rigidbody* start = startBody.Get();
    if (start && start->Native()) add(*_links.front().body->Native(), top, *start->Native(), PivotInBody(*start, startAnchor));
    for (std::size_t k = 1; k < _links.size(); ++k)
        add(*_links[k - 1].body->Native(), bottom, *_links[k].body->Native(), top);
    Rigidbody* end = endBody.Get();
    if (end && end->Native()) add(*_links.back().body->Native(), bottom, *end->Native(), PivotInBody(*end, endAnchor));
    _builtGenerations.clear();
    for (Rigidbody* b : TiedBodies()) _builtGenerations.emplace_back(b, b->NativeGeneration());
    IgnoreCollisions();
}

void Rope::TakeDownJoints() {
    // Removing a joint also forgets Bullet's "do not collide" between the bodies it tied.
    if (_world)
        for (auto& j : _joints) _world->Native().removeConstraint(j.get());
    _joints.clear();
    _builtGenerations.clear();
}

void Rope::IgnoreCollisions() {
    // Bullet skips a pair when either side lists the other, so the links' own lists are enough; they
    // die with the links. Links are kept apart from each other and from both tied bodies.
    std::vector<btCollisionObject*> others;
    for (Rigidbody* b : TiedBodies())
        if (b->Native()) others.push_back(b->Native());
    for (const Link& l : _links) {
        btRigidBody* self = l.body->Native();
        for (btCollisionObject* o : others)
            if (o != self) self->setIgnoreCollisionCheck(o, true);
    }
}

// --- every step ----------------------------------------------------------------------------------

void Rope::BeforeStep() {
    RestoreHeldPoses();
    if (!JointsCurrent()) BuildJoints();
    ApplyBending();
}

void Rope::AfterStep() {
    // The step is the truth: whatever a moving parent did to the held bodies' transforms is undone.
    for (Link& l : _links)
        if (l.object && l.body->Native()) Place(*l.body, l.body->Position(), l.body->Rotation());
    if (EndBodyIsCarried() && endBody->Native()) Place(*endBody, endBody->Position(), endBody->Rotation());
    PullBack();
    RememberHeldPoses();
}

bool Rope::EndBodyIsCarried() const {
    return endBody && !endBody->IsKinematic() && endBody->GetTransform().Parent() != nullptr;
}

void Rope::RememberHeldPoses() {
    // What the held bodies' local poses were when the rope last placed them: if they still are at the
    // next step, only a parent has moved, and the world pose is put back.
    for (Link& l : _links)
        if (l.object) {
            l.heldLocalPosition = l.object->GetTransform().LocalPosition();
            l.heldLocalRotation = l.object->GetTransform().LocalRotation();
        }
    if (EndBodyIsCarried()) {
        _endHeldLocalPosition = endBody->GetTransform().LocalPosition();
        _endHeldLocalRotation = endBody->GetTransform().LocalRotation();
    }
}

void Rope::RestoreHeldPoses() {
    auto restore = [](Rigidbody& body, Vec3 localPosition, Quat localRotation) {
        const Transform& t = body.GetTransform();
        if (!body.Native() || t.LocalPosition() != localPosition || t.LocalRotation() != localRotation) return;
        if (glm::distance(t.Position(), body.Position()) < 1e-6f && glm::dot(t.Rotation(), body.Rotation()) > 0.999999f)
            return;
        Place(body, body.Position(), body.Rotation());
    };
    for (Link& l : _links)
        if (l.object) restore(*l.body, l.heldLocalPosition, l.heldLocalRotation);
    if (EndBodyIsCarried()) restore(*endBody, _endHeldLocalPosition, _endHeldLocalRotation);
}

void Rope::ApplyBending() {
    if (stiffness <= 0 && damping <= 0) return;
    const float dt = GetWorld().GetTime().FixedDeltaTime();
    const float damp = std::min(1.f, damping * dt);
    // The turn that takes `stiffness` of the bend out this step, as a change of angular velocity.
    auto straighten = [&](Vec3 axisNow, Vec3 axisWanted) {
        const Vec3 axis = glm::cross(axisNow, axisWanted);
        const float s = glm::length(axis);
        return s > 1e-6f ? axis / s * (stiffness * std::atan2(s, glm::dot(axisNow, axisWanted)) / dt) : Vec3(0);
    };
    if (Rigidbody* start = startBody.Get(); start && stiffness > 0 && _links.front().object) {
        Rigidbody& first = *_links.front().body;
        first.AddTorque(straighten(first.Rotation() * math::Up, start->Rotation() * _startRestUp),
                        ForceMode::VelocityChange);
    }
    for (std::size_t k = 1; k < _links.size(); ++k) {
        if (!_links[k - 1].object || !_links[k].object) continue;
        Rigidbody& a = *_links[k - 1].body;
        Rigidbody& b = *_links[k].body;
        // Shared between the two (the links weigh the same), so the pair's spin is kept.
        const Vec3 turn = straighten(b.Rotation() * math::Up, a.Rotation() * math::Up) -
                          (b.AngularVelocity() - a.AngularVelocity()) * damp;
        b.AddTorque(turn * 0.5f, ForceMode::VelocityChange);
        a.AddTorque(-turn * 0.5f, ForceMode::VelocityChange);
    }
}

void Rope::PullBack() {
    // The joints give under a hard turn of the start body; this takes the give out after each step:
    // the points where the links meet are set a link's length apart, reaching from the start anchor
    // for the end body. The links are light, so the end body is only moved when the rope cannot reach
    // it (held within its length of the start anchor: a taut rope drags it), never toward a slack
    // rope's links. Each moved link turns the least that lines it up, and its velocity learns of the
    // move.
    if (_links.empty() || !_world || !startBody) return;
    for (const Link& l : _links)
        if (!l.object || !l.body->Native()) return;
    const float dt = GetWorld().GetTime().FixedDeltaTime();
    const float linkLength = LinkLength();
    const Vec3 top(0, linkLength * 0.5f, 0);
    const std::size_t n = _links.size();
    const Vec3 start = StartAnchorWorld();

    Rigidbody* end = endBody && endBody->Native() ? endBody.Get() : nullptr;
    const bool endMoves = end && !end->IsKinematic();
    Vec3 target = end ? EndAnchorWorld() : Vec3(0);
    if (endMoves) {
        const Vec3 out = target - start;
        const float reach = length * (1 + kEndSlack), apart = glm::length(out);
        if (apart > reach) {
            const Vec3 shift = -out * (1 - reach / apart);
            Place(*end, end->Position() + shift, end->Rotation());
            end->SetVelocity(end->Velocity() + shift / dt);
            target += shift;
        }
    }

    // Where the links meet now: halfway across each joint's gap.
    std::vector<Vec3> p(n + 1);
    p[0] = start;
    for (std::size_t k = 1; k < n; ++k)
        p[k] = (_links[k - 1].body->GetTransform().TransformPoint(-top) +
                _links[k].body->GetTransform().TransformPoint(top)) * 0.5f;
    p[n] = end ? target : _links[n - 1].body->GetTransform().TransformPoint(-top);
    ReachChain(p, linkLength, end ? &target : nullptr, kBasePasses + segmentCount / 2);

    for (std::size_t k = 0; k < n; ++k) {
        Rigidbody& body = *_links[k].body;
        const Vec3 centre = (p[k] + p[k + 1]) * 0.5f, was = body.Position();
        const Quat rot = body.Rotation();
        const Quat turned = math::FromToRotation(rot * math::Up, p[k] - p[k + 1]) * rot;
        if (glm::distance(centre, was) <= kGapTolerance && glm::dot(turned, rot) > 0.999999f) continue;
        Place(body, centre, glm::normalize(turned));
        body.SetVelocity(body.Velocity() + (centre - was) / dt);
    }
}

// --- queries -------------------------------------------------------------------------------------

Vec3 Rope::StartAnchorWorld() const { return startBody ? startBody->GetTransform().TransformPoint(startAnchor) : Vec3(0); }
Vec3 Rope::EndAnchorWorld() const { return endBody ? endBody->GetTransform().TransformPoint(endAnchor) : Vec3(0); }

std::vector<Rigidbody*> Rope::Segments() const {
    std::vector<Rigidbody*> out;
    for (const Link& l : _links)
        if (l.object) out.push_back(l.body);
    return out;
}

std::vector<Vec3> Rope::Points() const {
    std::vector<Vec3> out;
    if (_links.empty()) return out;
    const float half = LinkLength() * 0.5f;
    out.push_back(StartAnchorWorld());
    for (const Link& l : _links) {
        if (!l.object) return {};
        const Transform& t = l.object->GetTransform();
        if (out.size() > 1) out.back() = (out.back() + t.TransformPoint({0, half, 0})) * 0.5f;
        out.push_back(t.TransformPoint({0, -half, 0}));
    }
    return out;
}

float Rope::PathLength() const {
    if (_links.empty()) return 0;
    const float half = LinkLength() * 0.5f;
    // Each link's own length, plus every gap between the ends that should meet.
    float total = 0;
    Vec3 previous = StartAnchorWorld();
    for (const Link& l : _links) {
        if (!l.object) return 0;
        const Transform& t = l.object->GetTransform();
        const Vec3 top = t.TransformPoint({0, half, 0}), bottom = t.TransformPoint({0, -half, 0});
        total += glm::distance(previous, top) + glm::distance(top, bottom);
        previous = bottom;
    }
    if (endBody) total += glm::distance(previous, EndAnchorWorld());
    return total;
}

Vec3 Rope::EndPosition() const {
    if (endBody) return EndAnchorWorld();
    const std::vector<Vec3> points = Points();
    return points.empty() ? StartAnchorWorld() : points.back();
}

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::Rope, "Rope") {
    using R = engine::physics::Rope;
    t.Field("startBody", &R::startBody);
    t.Field("startAnchor", &R::startAnchor);
    t.Field("endBody", &R::endBody);
    t.Field("endAnchor", &R::endAnchor);
    t.Field("length", &R::length);
    t.Field("segmentCount", &R::segmentCount);
    t.Field("segmentRadius", &R::segmentRadius);
    t.Field("segmentMass", &R::segmentMass);
    t.Field("stiffness", &R::stiffness);
    t.Field("damping", &R::damping);
    t.Field("drag", &R::drag);
    t.Field("solverIterations", &R::solverIterations);
    t.Field("collideSegments", &R::collideSegments);
    t.Field("layDirection", &R::layDirection);
    t.Field("segmentVisual", &R::segmentVisual);
}
