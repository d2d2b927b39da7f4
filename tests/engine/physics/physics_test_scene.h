/*
 * Builds box and sphere objects in a test world and turns contact callbacks into strings a test
 * can compare. Objects come from the scene struct's builders. Listen then attaches a recorder that
 * appends to a vector the caller owns, so that vector has to outlive every later callback,
 * including exits reported during teardown.
 */
#pragma once
// Small helpers shared by the physics tests: one physics step per frame and a contact recorder.
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/test_world.h"

namespace vxtest {

constexpr float kStep = 0.02f;

/// A test world stepping exactly one physics step per frame.
struct PhysicsScene {
    TestWorld tw;
    PhysicsScene() {
        // Layers are static state shared between tests, so they are reset here and again in the
        // destructor to keep one test's layers out of the next.
        engine::Layers::Reset();
        // Steps passes this same value as the frame time, which is what makes one frame equal one
        // physics step.
        tw.world.GetTime().SetFixedDeltaTime(kStep);
    }
    ~PhysicsScene() { engine::Layers::Reset(); }
    void Steps(int n) { tw.Step(n, kStep); }

    engine::SceneObject& Box(const std::string& name, engine::Vec3 pos, engine::Vec3 size, bool trigger = false,
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = tw.Create(name, parent);
        o.GetTransform().SetPosition(pos);
        auto* c = o.AddComponent<engine::physics::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    engine::SceneObject& Sphere(const std::string& name, engine::Vec3 pos, float radius, bool trigger = false,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = tw.Create(name, parent);
        o.GetTransform().SetPosition(pos);
        auto* c = o.AddComponent<engine::physics::SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return o;
    }
};

/// Writes "<label>:<event>:<other object>" for every contact call it hears.
struct ContactLog : engine::Component {
    std::vector<std::string>* out = nullptr;
    std::string label;
    engine::physics::Collision lastEnter;

    // Stays silent while out is null. A ball labelled "Ball" that lands on "Floor" yields
    // "Ball:CE:Floor".
    void Note(const char* what, const engine::physics::Collider& other) {
        if (out) out->push_back(label + ":" + what + ":" + other.Owner().Name());
    }
    void OnTriggerEnter(engine::physics::Collider& o) override { Note("TE", o); }
    void OnTriggerStay(engine::physics::Collider& o) override { Note("TS", o); }
    void OnTriggerExit(engine::physics::Collider& o) override { Note("TX", o); }
    void OnCollisionEnter(const engine::physics::Collision& c) override {
        // Each new enter overwrites the previous one, so only the latest collision can be
        // inspected.
        lastEnter = c;
        Note("CE", *c.collider);
    }
    void OnCollisionStay(const engine::physics::Collision& c) override { Note("CS", *c.collider); }
    void OnCollisionExit(const engine::physics::Collision& c) override { Note("CX", *c.collider); }
};

inline ContactLog* Listen(engine::SceneObject& o, std::vector<std::string>& out) {
    auto* l = o.AddComponent<ContactLog>();
    l->out = &out;
    // The name is copied now, so renaming the object later doesn't change its log lines.
    l->label = o.Name();
    return l;
}

}  // namespace vxtest
