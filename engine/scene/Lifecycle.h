// The engine side of component lifecycles: activation changes, the update phases and
// deferred destruction. Only the frame loop and the scene code call it.
#pragma once

#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Component;

class Lifecycle {
 public:
  // Recomputes whether `go` and its subtree are live and delivers Awake / OnEnable /
  // OnDisable to what changed.
  static void Propagate(GameObject* go);
  // Awake and OnEnable for one component whose object is live.
  static void WakeComponent(Component* c);
  static void SleepComponent(Component* c);

  // Frame phases.
  static void RunStartAndUpdate();
  static void RunLateUpdate();
  static void QueueDestroy(GameObject* go);
  static void QueueDestroy(Component* c);
  static void ProcessDestroys();
  // OnDisable and OnDestroy for a subtree about to be deleted.
  static void DeliverDestroy(GameObject* go);
  static void Clear();

 private:
  static std::vector<Component*> Snapshot();
  static bool Dying(const Component* c);
};

}  // namespace engine
