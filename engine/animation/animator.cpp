#include "engine/animation/animator.h"

#include <cstdint>

#include "engine/core/type_registry.h"

ENGINE_TYPE(engine::animation::Animator, "Animator") {
    using engine::animation::Animator;
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
}

namespace engine::animation {

struct AnimatorRuntime {};

Animator::Animator() = default;
Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: stable across runs and machines, unlike std::hash.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// The state machine is built in the following commits; until then the calls below do nothing.
void Animator::SetFloat(int, float) {}
void Animator::SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
void Animator::SetInteger(int, int) {}
void Animator::SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v); }
void Animator::SetBool(int, bool) {}
void Animator::SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
void Animator::SetTrigger(int) {}
void Animator::SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
void Animator::ResetTrigger(int) {}
float Animator::GetFloat(int) const { return 0; }
int Animator::GetInteger(int) const { return 0; }
bool Animator::GetBool(int) const { return false; }
void Animator::SetLayerWeight(int, float) {}
float Animator::GetLayerWeight(int) const { return 0; }
std::string Animator::CurrentStateName(int) const { return {}; }
void Animator::OnCreated() {}
void Animator::OnFrame() {}
bool Animator::EnsureLoaded() { return false; }

}  // namespace engine::animation
