#pragma once
#include <memory>

namespace engine {

class Object;

/// Shared between an object and every Ref to it; `target` becomes null when the object is destroyed
/// (or its handle is renewed, as the pool does when it hands an object out again).
struct Liveness {
    Object* target = nullptr;
};

/// Base of scene objects and components: the thing a Ref can point at.
class Object {
public:
    Object() : _handle(std::make_shared<Liveness>(Liveness{this})) {}
    virtual ~Object() { _handle->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Liveness>& Handle() const { return _handle; }

    /// Makes every existing Ref to this object read as empty; new Refs see the object again.
    void RenewHandle() {
        _handle->target = nullptr;
        _handle = std::make_shared<Liveness>(Liveness{this});
    }

    /// Internal (the world calls it at destruction): every Ref to this object reads as empty from now on.
    void ReleaseHandle() { _handle->target = nullptr; }

private:
    std::shared_ptr<Liveness> _handle;
};

}  // namespace engine
