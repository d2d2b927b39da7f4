#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/single_child_compound.h"

using engine::physics::SingleChildCompounds;

namespace {

/// A Bullet world with or without the single-child algorithms, filled with the same scene: a floor
/// and walls (plain shapes, added before and after the bodies so both orders of a pair occur), dynamic
/// bodies of one child each (boxes, capsules and spheres set off the body's origin) thrown together, a
/// kinematic capsule walking through them, a body of two children and one that gains a child midway.
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<SingleChildCompounds> compounds;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* walker = nullptr;
    btCompoundShape* growing = nullptr;

    explicit Scene(bool singleChild) {
        if (singleChild) compounds = std::make_unique<SingleChildCompounds>(dispatcher, config);
        world.setGravity({0, -9.81f, 0});
        Static(new btBoxShape({20, 0.5f, 20}), {0, -0.5f, 0});
        for (int i = 0; i < 12; ++i) {
            const float x = static_cast<float>(i % 4) * 1.1f - 1.6f, z = static_cast<float>(i / 4) * 1.2f - 1.2f;
            btCollisionShape* child = i % 3 == 0   ? static_cast<btCollisionShape*>(new btBoxShape({0.4f, 0.3f, 0.6f}))
                                      : i % 3 == 1 ? static_cast<btCollisionShape*>(new btCapsuleShape(0.3f, 0.8f))
                                                   : static_cast<btCollisionShape*>(new btSphereShape(0.35f));
            btRigidBody* b = Body({Child(child, {0, 0.2f, 0.1f})}, {x, 1.f + 0.7f * static_cast<float>(i % 3), z}, 5);
            b->setLinearVelocity({-x * 2, 0, -z * 2});
            b->setAngularVelocity({0.5f * static_cast<float>(i % 2), 1, 0});
        }
        Body({Child(new btBoxShape({0.5f, 0.2f, 0.5f}), {0.4f, 0, 0}), Child(new btSphereShape(0.3f), {-0.5f, 0, 0})},
             {0, 3.5f, 0}, 8);
        btRigidBody* grower = Body({Child(new btBoxShape({0.3f, 0.3f, 0.3f}), {0, 0, 0})}, {0.5f, 5, 0.3f}, 4);
        growing = static_cast<btCompoundShape*>(grower->getCollisionShape());
        walker = Body({Child(new btCapsuleShape(0.45f, 0.96f), {0, 0.93f, 0})}, {-4, 0, 0}, 0);
        walker->setCollisionFlags(walker->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        Static(new btBoxShape({0.5f, 1.5f, 6}), {3.5f, 1.5f, 0});
    }
    ~Scene() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }

    std::pair<btCollisionShape*, btVector3> Child(btCollisionShape* shape, btVector3 at) {
        shapes.emplace_back(shape);
        return {shape, at};
    }
    void Static(btCollisionShape* shape, btVector3 at) {
        shapes.emplace_back(shape);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    btRigidBody* Body(std::vector<std::pair<btCollisionShape*, btVector3>> children, btVector3 at, float mass) {
        auto* compound = new btCompoundShape(true, static_cast<int>(children.size()));
        shapes.emplace_back(compound);
        for (auto& [shape, offset] : children)
            compound->addChildShape(btTransform(btQuaternion(0.1f, 0.2f, 0), offset), shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) compound->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(mass, nullptr, compound, inertia);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body->setActivationState(DISABLE_DEACTIVATION);
        btRigidBody* raw = body.get();
        world.addRigidBody(raw);
        objects.push_back(std::move(body));
        return raw;
    }

    void Step(int n) {
        // The kinematic capsule walks across the pile at 3 wu/s, as a person walks into a car.
        btTransform t = walker->getWorldTransform();
        t.setOrigin(btVector3(-4 + 3 * static_cast<float>(n) / 60, 0, 0.2f));
        walker->setWorldTransform(t);
        if (n == 150) {
            // A child added to a compound in mid-contact: its pairs go on with Bullet's algorithm.
            shapes.emplace_back(new btSphereShape(0.25f));
            growing->addChildShape(btTransform(btQuaternion::getIdentity(), {0, -0.4f, 0}), shapes.back().get());
        }
        world.stepSimulation(1.f / 60, 0, 1.f / 60);
    }

    int IndexOf(const btCollisionObject* o) const {
        for (int i = 0; i < world.getNumCollisionObjects(); ++i)
            if (world.getCollisionObjectArray()[i] == o) return i;
        return -1;
    }
};

bool SameVector(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

/// Contact points, manifold by manifold in the dispatcher's order, compared bit for bit.
void ExpectSameManifolds(const Scene& a, const Scene& b, int step, int& points) {
    ASSERT_EQ(a.dispatcher.getNumManifolds(), b.dispatcher.getNumManifolds()) << "step " << step;
    for (int m = 0; m < a.dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* ma = a.dispatcher.getManifoldByIndexInternal(m);
        const btPersistentManifold* mb = b.dispatcher.getManifoldByIndexInternal(m);
        ASSERT_EQ(a.IndexOf(ma->getBody0()), b.IndexOf(mb->getBody0())) << "step " << step;
        ASSERT_EQ(a.IndexOf(ma->getBody1()), b.IndexOf(mb->getBody1())) << "step " << step;
        ASSERT_EQ(ma->getNumContacts(), mb->getNumContacts()) << "step " << step << " manifold " << m;
        for (int p = 0; p < ma->getNumContacts(); ++p) {
            const btManifoldPoint& pa = ma->getContactPoint(p);
            const btManifoldPoint& pb = mb->getContactPoint(p);
            EXPECT_TRUE(SameVector(pa.m_positionWorldOnB, pb.m_positionWorldOnB)) << "step " << step;
            EXPECT_TRUE(SameVector(pa.m_normalWorldOnB, pb.m_normalWorldOnB)) << "step " << step;
            EXPECT_EQ(pa.m_distance1, pb.m_distance1) << "step " << step;
            EXPECT_EQ(pa.m_appliedImpulse, pb.m_appliedImpulse) << "step " << step;
            EXPECT_EQ(pa.m_lifeTime, pb.m_lifeTime) << "step " << step;
            EXPECT_EQ(pa.m_index0, pb.m_index0) << "step " << step;
            EXPECT_EQ(pa.m_index1, pb.m_index1) << "step " << step;
            EXPECT_EQ(pa.m_partId0, pb.m_partId0) << "step " << step;
            EXPECT_EQ(pa.m_partId1, pb.m_partId1) << "step " << step;
        }
        points += ma->getNumContacts();
    }
}

/// Pairs of the world handled by the single-child algorithms rather than Bullet's compound ones.
int ShortCutPairs(Scene& s) {
    int n = 0;
    btBroadphasePairArray& pairs = s.world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btCollisionAlgorithm* algorithm = pairs[i].m_algorithm;
        if (algorithm && !dynamic_cast<btCompoundCollisionAlgorithm*>(algorithm)) ++n;
    }
    return n;
}

TEST(SingleChildCompoundTest, ContactsAndMotionMatchBulletsCompoundAlgorithmsBitForBit) {
    Scene bullet(false), single(true);
    int points = 0, shortCut = 0;
    for (int step = 0; step < 300; ++step) {
        bullet.Step(step);
        single.Step(step);
        ASSERT_NO_FATAL_FAILURE(ExpectSameManifolds(bullet, single, step, points));
        EXPECT_EQ(ShortCutPairs(bullet), 0);
        shortCut += ShortCutPairs(single);
    }
    // The scene does what it is for: many contacts, most of them through the single-child algorithms.
    EXPECT_GT(points, 3000);
    EXPECT_GT(shortCut, 1000);
    for (int i = 0; i < bullet.world.getNumCollisionObjects(); ++i) {
        SCOPED_TRACE(i);
        const btCollisionObject* a = bullet.world.getCollisionObjectArray()[i];
        const btCollisionObject* b = single.world.getCollisionObjectArray()[i];
        EXPECT_TRUE(SameVector(a->getWorldTransform().getOrigin(), b->getWorldTransform().getOrigin()));
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(SameVector(a->getWorldTransform().getBasis()[r], b->getWorldTransform().getBasis()[r]));
    }
    // The body that grew a child kept moving with its pairs under Bullet's algorithm.
    EXPECT_EQ(single.growing->getNumChildShapes(), 2);
}

}  // namespace
