// Reward and icon flights over the screen. This holds the single-object flight used by the
// booster introduction: a copy of a UI object flies from a screen point to where a target
// (a UI element or a world object) is on screen, then is destroyed and a completion action
// runs. It lives in the start scene for the whole run, on its own overlay canvas, and drops
// every running flight when a scene starts playing.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/core/Singleton.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class ResourceAnim : public SingletonX<ResourceAnim> {
  PW_COMPONENT(ResourceAnim)
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // Flies a copy of `objMove` (at scale 1.1) from `posStart` (screen pixels) to the screen
  // position of `target`; t grows by 1.2 per second, so the flight takes 1/1.2 s. At the end
  // the copy is destroyed and `actionDone` runs. A missing object or target runs `actionDone`
  // at once.
  void PlayAnimMove(engine::GameObject* objMove, engine::Vec3 posStart, engine::Transform* target,
                    std::function<void()> actionDone);
  // Drops every running flight (their copies are destroyed, their actions do not run).
  void Clear();
  // The screen point (pixels, y up) of a UI element or, through the main camera, a world object.
  static engine::Vec2 ScreenPointOf(engine::Transform* t);
  int running() const { return running_; }

  engine::Action<> actionUpdate;
  engine::Action<> actionUpdateOther;

 private:
  int running_ = 0;
  std::vector<engine::Ref<engine::GameObject>> copies_;
  engine::Subscription clearSub_;
};

}  // namespace game
