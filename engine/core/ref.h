#pragma once
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

/// A weak handle to a scene object or component (or an interface one of them implements). It reads
/// as empty once the target has been destroyed, so "if the other side still exists" is `if (ref)`.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        _ptr = target;
        _handle.reset();
        if (!target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>)
            object = target;
        else
            object = dynamic_cast<const Object*>(target);
        if (object)
            _handle = object->Handle();
        else
            _ptr = nullptr;
    }

    /// The target, or null when empty or destroyed.
    T* Get() const { return (_handle && _handle->target) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<Liveness> _handle;
};

}  // namespace engine
