#include "engine/physics/single_child_compound.h"

#include <new>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

namespace engine::physics {
namespace {

// The cast is unchecked, so the shape must already be known to be a compound. The create functions
// test this before construction, and Check tests it again before anything else in a step casts.
const btCompoundShape& CompoundOf(const btCollisionObjectWrapper* w) {
    return *static_cast<const btCompoundShape*>(w->getCollisionShape());
}

/// A compound these algorithms stand in for: one child, met through the shape's child tree (whose
/// only node is that child's box) as Bullet's algorithms meet it.
bool OneChild(const btCollisionShape* shape) {
    if (!shape->isCompound()) return false;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    // The order matters: a compound can be built without a tree, and a tree can have no root, so
    // each pointer is tested before it is followed. A compound without a tree is left to Bullet,
    // because the node tests below read the root's volume.
    return compound->getNumChildShapes() == 1 && compound->getDynamicAabbTree() &&
           compound->getDynamicAabbTree()->m_root && compound->getDynamicAabbTree()->m_root->isleaf();
}

/// The child's box in world space, as Bullet's compound algorithms compute it.
struct ChildBox {
    btTransform frame;  // the child's world frame
    btVector3 min, max;
    ChildBox(const btCollisionObjectWrapper* compound, const btCompoundShape& shape) {
        // The child's offset is applied first, then the compound's pose: with an unrotated
        // compound at x = 10 and a child offset of x = 2, the frame sits at x = 12.
        frame = compound->getWorldTransform() * shape.getChildTransform(0);
        shape.getChildShape(0)->getAabb(frame, min, max);
    }
};

/// The part both algorithms share: the one child algorithm, made when the children's boxes first meet
/// and dropped when they part, and Bullet's algorithm for the pair once a compound has stopped being
/// one of one child (it takes over for good).
class ChildAlgorithm : public btActivatingCollisionAlgorithm {
public:
    ChildAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                   const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(ci, body0, body1), _sharedManifold(ci.m_manifold) {}
    // At most one of the two is set, since HandOver frees the child before it makes the other, and
    // Free accepts null. The shared manifold came from outside and is not released here.
    ~ChildAlgorithm() override {
        Free(_child);
        Free(_bullets);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        // Once handed over, the pair's contacts are all held by Bullet's algorithm. With neither
        // algorithm present the array is left as it came, which means no contacts.
        if (_bullets) return _bullets->getAllContactManifolds(manifolds);
        if (_child) _child->getAllContactManifolds(manifolds);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of 1 is the end of the motion, so this pair reports no earlier impact.
        return 1;
    }

protected:
    void Free(btCollisionAlgorithm*& algorithm) {
        if (!algorithm) return;
        // The object was built by placement new in a block from the dispatcher, so it is destroyed
        // by hand and the block returned; delete would be wrong here. Clearing the pointer matters
        // because callers read null as "not made" and the destructor calls Free again.
        algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algorithm);
        algorithm = nullptr;
    }
    /// Brings the child's contact points to where the bodies now are before the new test adds any
    /// (the compound algorithms do so first, which decides which old point a new one replaces).
    void RefreshChildPoints(btManifoldResult& out) {
        if (!_child) return;
        // getAllContactManifolds appends, so the array is emptied first. resize(0) keeps the
        // storage for the next step.
        _manifolds.resize(0);
        _child->getAllContactManifolds(_manifolds);
        for (int i = 0; i < _manifolds.size(); ++i) {
            if (!_manifolds[i]->getNumContacts()) continue;
            // refreshContactPoints works on whichever manifold the result currently holds, so each
            // one is lent to it in turn and taken away again, leaving the result free for the
            // child algorithm to set its own.
            out.setPersistentManifold(_manifolds[i]);
            out.refreshContactPoints();
            out.setPersistentManifold(nullptr);
        }
        _manifolds.resize(0);
    }
    /// Makes Bullet's algorithm for the pair, which handles it from now on.
    template <typename Bullets, typename... Args>
    void HandOver(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, Args... args) {
        // The child goes first, so that two algorithms do not hold contacts for the same pair. The
        // trailing arguments end with Bullet's "is swapped" flag, and the shared manifold is
        // passed on just as it was received.
        Free(_child);
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
        ci.m_manifold = _sharedManifold;
        void* memory = m_dispatcher->allocateCollisionAlgorithm(sizeof(Bullets));
        _bullets = new (memory) Bullets(ci, body0, body1, args...);
    }

    btPersistentManifold* _sharedManifold;
    btCollisionAlgorithm* _child = nullptr;
    btCollisionAlgorithm* _bullets = nullptr;
    btManifoldArray _manifolds;  // kept, so refreshing allocates nothing after the first contact
};

/// Two compounds of one child each: what btCompoundCompoundCollisionAlgorithm does for them.
class CompoundPair final : public ChildAlgorithm {
public:
    CompoundPair(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                 const btCollisionObjectWrapper* body1)
        : ChildAlgorithm(ci, body0, body1),
          _revision0(CompoundOf(body0).getUpdateRevision()),
          _revision1(CompoundOf(body1).getUpdateRevision()) {}

    // Making and dropping use different distances, so a pair hovering at the limit does not
    // rebuild its algorithm each step. With a reach of 0.02, a test needs a box gap of at most
    // 0.02 on every axis, as one box is padded; the child is dropped beyond 0.04, as both are. At
    // a gap of 0.03 an existing child is kept and its points refreshed, but no new test is run.
    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        if (!_bullets) Check(body0, body1);
        if (_bullets) return _bullets->processCollision(body0, body1, info, out);
        const btCompoundShape& shape0 = CompoundOf(body0);
        const btCompoundShape& shape1 = CompoundOf(body1);
        RefreshChildPoints(*out);
        const btScalar reach = out->m_closestPointDistanceThreshold;
        const btVector3 pad(reach, reach, reach);
        ChildBox box0(body0, shape0), box1(body1, shape1);
        box0.min -= pad;
        box0.max += pad;
        // The pair callback is asked only after the tree roots overlap, and the world boxes are
        // compared last. All three must agree before the child test runs.
        if (NodesMeet(body0, body1, shape0, shape1, reach) && ChildrenWanted(shape0, shape1) &&
            TestAabbAgainstAabb2(box0.min, box0.max, box1.min, box1.max))
            Collide(body0, body1, box0, box1, info, *out);
        if (!_child) return;
        box1.min -= pad;
        box1.max += pad;
        if (!TestAabbAgainstAabb2(box0.min, box0.max, box1.min, box1.max)) Free(_child);
    }

private:
    // Runs before any cast in the step, because a shape can be edited between steps. Handing over
    // is permanent: a compound that later returns to one child stays with Bullet's algorithm for
    // the life of this pair.
    void Check(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
        if (!OneChild(body0->getCollisionShape()) || !OneChild(body1->getCollisionShape())) {
            HandOver<btCompoundCompoundCollisionAlgorithm>(body0, body1, false);
            return;
        }
        const int revision0 = CompoundOf(body0).getUpdateRevision(), revision1 = CompoundOf(body1).getUpdateRevision();
        // Counting children is not enough: removing the only child and adding another leaves the
        // count at 1 but changes the revision. The old child algorithm was picked for the old
        // shape, so it is freed and Collide finds a new one.
        if (revision0 == _revision0 && revision1 == _revision1) return;
        Free(_child);
        _revision0 = revision0;
        _revision1 = revision1;
    }
    /// The test of the two child trees' roots (each the child's box in its compound's frame).
    static bool NodesMeet(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btCompoundShape& shape0, const btCompoundShape& shape1, btScalar reach) {
        const btDbvtVolume& a = shape0.getDynamicAabbTree()->m_root->volume;
        const btDbvtVolume& b = shape1.getDynamicAabbTree()->m_root->volume;
        const btTransform oneInZero = body0->getWorldTransform().inverse() * body1->getWorldTransform();
        btVector3 min, max;
        // The second box is boxed again along the first compound's axes, so it can grow: a square
        // of half size 1 turned by 45 degrees gets a half size of about 1.41. This test and the
        // world box test can therefore disagree.
        btTransformAabb(b.Mins(), b.Maxs(), 0.f, oneInZero, min, max);
        min -= btVector3(reach, reach, reach);
        max += btVector3(reach, reach, reach);
        return Intersect(a, btDbvtVolume::FromMM(min, max));
    }
    static bool ChildrenWanted(const btCompoundShape& shape0, const btCompoundShape& shape1) {
        // With no callback installed every pair is wanted.
        return !gCompoundCompoundChildShapePairCallback ||
               gCompoundCompoundChildShapePairCallback(shape0.getChildShape(0), shape1.getChildShape(0));
    }
    // Reads only the frames of the two boxes, so it makes no difference that box0 arrives already
    // padded.
    void Collide(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const ChildBox& box0,
                 const ChildBox& box1, const btDispatcherInfo& info, btManifoldResult& out) {
        btCollisionObjectWrapper child0(body0, CompoundOf(body0).getChildShape(0), body0->getCollisionObject(),
                                        box0.frame, -1, 0);
        btCollisionObjectWrapper child1(body1, CompoundOf(body1).getChildShape(0), body1->getCollisionObject(),
                                        box1.frame, -1, 0);
        // Found once and then kept across steps, so that its contacts persist, until the boxes
        // part or a revision changes.
        if (!_child) _child = m_dispatcher->findAlgorithm(&child0, &child1, _sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
        const btCollisionObjectWrapper* was0 = out.getBody0Wrap();
        const btCollisionObjectWrapper* was1 = out.getBody1Wrap();
        out.setBody0Wrap(&child0);
        out.setBody1Wrap(&child1);
        out.setShapeIdentifiersA(-1, 0);
        out.setShapeIdentifiersB(-1, 0);
        _child->processCollision(&child0, &child1, info, &out);
        // child0 and child1 live on this stack frame, so the result must be given its former
        // wrappers back before returning or it would point at dead objects.
        out.setBody0Wrap(was0);
        out.setBody1Wrap(was1);
    }

    // The revisions for which _child is valid.
    int _revision0, _revision1;
};

/// A compound of one child against a shape that is no compound: what btCompoundCollisionAlgorithm
/// does for it. `swapped`: the compound is the second body.
class CompoundAndShape final : public ChildAlgorithm {
public:
    // The revision is noted here so that the first Check does not take an unchanged shape for an
    // edited one.
    CompoundAndShape(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, bool swapped)
        : ChildAlgorithm(ci, body0, body1),
          _swapped(swapped),
          _revision(CompoundOf(swapped ? body1 : body0).getUpdateRevision()) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        if (!_bullets) Check(body0, body1);
        if (_bullets) return _bullets->processCollision(body0, body1, info, out);
        const btCollisionObjectWrapper* compound = _swapped ? body1 : body0;
        const btCollisionObjectWrapper* other = _swapped ? body0 : body1;
        const btCompoundShape& shape = CompoundOf(compound);
        RefreshChildPoints(*out);
        const btScalar reach = out->m_closestPointDistanceThreshold;
        const btVector3 pad(reach, reach, reach);
        const bool nodeMet = NodeMeets(compound, other, shape, pad);
        const ChildBox box(compound, shape);
        btVector3 otherMin, otherMax;
        // This box lies along the world axes, while NodeMeets takes the other shape's box along
        // the compound's axes; for turned bodies the two differ, and both must overlap.
        other->getCollisionShape()->getAabb(other->getWorldTransform(), otherMin, otherMax);
        if (nodeMet && ChildWanted(shape, other) &&
            TestAabbAgainstAabb2(box.min - pad, box.max + pad, otherMin, otherMax))
            Collide(compound, other, box, info, *out);
        if (_child && !TestAabbAgainstAabb2(box.min, box.max, otherMin, otherMax)) Free(_child);
    }

private:
    void Check(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
        const btCollisionObjectWrapper* compound = _swapped ? body1 : body0;
        if (!OneChild(compound->getCollisionShape())) {
            // The bodies are passed in their original order, with _swapped telling Bullet's
            // algorithm which of them is the compound.
            HandOver<btCompoundCollisionAlgorithm>(body0, body1, _swapped);
            return;
        }
        const int revision = CompoundOf(compound).getUpdateRevision();
        if (revision == _revision) return;
        Free(_child);
        _revision = revision;
    }
    /// The test of the child tree's root (the child's box in the compound's frame) against the other
    /// shape's box in that frame.
    static bool NodeMeets(const btCollisionObjectWrapper* compound, const btCollisionObjectWrapper* other,
                          const btCompoundShape& shape, const btVector3& pad) {
        const btTransform otherInCompound = compound->getWorldTransform().inverse() * other->getWorldTransform();
        btVector3 min, max;
        // The shape is asked for its box directly in the compound's frame, rather than having its
        // world box turned, which could enlarge it.
        other->getCollisionShape()->getAabb(otherInCompound, min, max);
        min -= pad;
        max += pad;
        return Intersect(shape.getDynamicAabbTree()->m_root->volume, btDbvtVolume::FromMM(min, max));
    }
    static bool ChildWanted(const btCompoundShape& shape, const btCollisionObjectWrapper* other) {
        // The other shape is the first argument whichever body is the compound, so a callback must
        // not read the argument order as the body order.
        return !gCompoundChildShapePairCallback ||
               gCompoundChildShapePairCallback(other->getCollisionShape(), shape.getChildShape(0));
    }
    void Collide(const btCollisionObjectWrapper* compound, const btCollisionObjectWrapper* other, const ChildBox& box,
                 const btDispatcherInfo& info, btManifoldResult& out) {
        const btCompoundShape& shape = CompoundOf(compound);
        btTransform preTransform = shape.getChildTransform(0);
        // A wrapper that already carries a transform of its own has it combined with the child's,
        // so the child wrapper receives both.
        if (compound->m_preTransform) preTransform = preTransform * *compound->m_preTransform;
        btCollisionObjectWrapper child(compound, shape.getChildShape(0), compound->getCollisionObject(), box.frame,
                                       preTransform, -1, 0);
        // The compound's child comes first here and in processCollision below, even when swapped,
        // so the algorithm sees the same order in which it was chosen.
        if (!_child) _child = m_dispatcher->findAlgorithm(&child, other, _sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
        // The result may list the bodies in either order, so the compound's side is found by
        // comparing objects. Only that side gets the child wrapper and index 0; the other keeps
        // its own, and the replaced wrapper is put back afterwards because child is a local.
        const bool first = out.getBody0Internal() == compound->getCollisionObject();
        const btCollisionObjectWrapper* was = first ? out.getBody0Wrap() : out.getBody1Wrap();
        if (first) {
            out.setBody0Wrap(&child);
            out.setShapeIdentifiersA(-1, 0);
        } else {
            out.setBody1Wrap(&child);
            out.setShapeIdentifiersB(-1, 0);
        }
        _child->processCollision(&child, other, info, &out);
        if (first)
            out.setBody0Wrap(was);
        else
            out.setBody1Wrap(was);
    }

    bool _swapped;
    int _revision;
};

// The dispatcher's pool hands out blocks the size of the largest algorithm of the configuration,
// the compound ones among them.
static_assert(sizeof(CompoundPair) <= sizeof(btCompoundCompoundCollisionAlgorithm));
// Fields added to ChildAlgorithm count towards both sizes. Outgrowing Bullet's class stops the
// build here instead of overrunning a pool block at run time.
static_assert(sizeof(CompoundAndShape) <= sizeof(btCompoundCollisionAlgorithm));

// The memory comes from the dispatcher, so whoever destroys the algorithm must return it there, as
// Free does.
template <typename Algorithm, typename... Args>
btCollisionAlgorithm* Make(btCollisionAlgorithmConstructionInfo& ci, Args... args) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(Algorithm));
    return new (memory) Algorithm(ci, args...);
}

struct CompoundPairCreate : btCollisionAlgorithmCreateFunc {
    // Not owned: it is the configuration's function, so the configuration must outlive this
    // object's use.
    btCollisionAlgorithmCreateFunc* bullets;
    explicit CompoundPairCreate(btCollisionAlgorithmCreateFunc* b) : bullets(b) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        if (!OneChild(body0->getCollisionShape()) || !OneChild(body1->getCollisionShape()))
            return bullets->CreateCollisionAlgorithm(ci, body0, body1);
        return Make<CompoundPair>(ci, body0, body1);
    }
};

struct CompoundAndShapeCreate : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* bullets;
    // True for the function registered under (other, compound), where body1 is the compound; it
    // becomes the algorithm's _swapped.
    bool compoundSecond;
    CompoundAndShapeCreate(btCollisionAlgorithmCreateFunc* b, bool second) : bullets(b), compoundSecond(second) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        if (!OneChild((compoundSecond ? body1 : body0)->getCollisionShape()))
            return bullets->CreateCollisionAlgorithm(ci, body0, body1);
        return Make<CompoundAndShape>(ci, body0, body1, compoundSecond);
    }
};

}  // namespace

// Compound against compound needs one function, since both orders are the same table entry; every
// other type needs two, one for each order. The fallbacks are read from the configuration, not the
// dispatcher, so registering here does not change what is read.
SingleChildCompounds::SingleChildCompounds(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
    const int compound = COMPOUND_SHAPE_PROXYTYPE;
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        if (other == compound) {
            auto pair = std::make_unique<CompoundPairCreate>(config.getCollisionAlgorithmCreateFunc(compound, compound));
            dispatcher.registerCollisionCreateFunc(compound, compound, pair.get());
            _functions.push_back(std::move(pair));
            continue;
        }
        auto first = std::make_unique<CompoundAndShapeCreate>(config.getCollisionAlgorithmCreateFunc(compound, other), false);
        auto second = std::make_unique<CompoundAndShapeCreate>(config.getCollisionAlgorithmCreateFunc(other, compound), true);
        dispatcher.registerCollisionCreateFunc(compound, other, first.get());
        dispatcher.registerCollisionCreateFunc(other, compound, second.get());
        // The dispatcher holds raw pointers. Moving a unique_ptr leaves the object where it is, so
        // the pointers registered above stay good while _functions owns them.
        _functions.push_back(std::move(first));
        _functions.push_back(std::move(second));
    }
}

// Frees the create functions without unregistering them, so the dispatcher must not create
// algorithms for compound pairs after this.
SingleChildCompounds::~SingleChildCompounds() = default;

}  // namespace engine::physics
