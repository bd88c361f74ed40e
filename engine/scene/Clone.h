// Deep copies of object trees (Instantiate). Components are recreated through the
// registry and their fields copied through their field binder; references that point into
// the copied tree are redirected to the copies, others keep their target.
#pragma once

#include <memory>

namespace engine {

class GameObject;

// The copy is detached (no scene, not live); the caller attaches it.
std::unique_ptr<GameObject> CloneTree(const GameObject& source);

}  // namespace engine
