// Reward and icon flights over the screen. This holds the single-object flight used by the
// booster introduction: a copy of a UI object flies from a screen point to where a target
// (a UI element or a world object) is on screen, then is destroyed and a completion action
// runs. It lives in the start scene for the whole run, on its own overlay canvas, and drops
// every running flight when a scene starts playing.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/core/Singleton.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Transform;
}  // namespace engine

namespace game {

enum class TypeRs : int { Gold = 0, Ticket = 1 };

// A currency kind: how much one flying icon stands for, how to credit and read the balance.
class BaseRs : public std::enable_shared_from_this<BaseRs> {
 public:
  virtual ~BaseRs() = default;
  virtual void AddValueRs(int) {}
  virtual int GetValueRs() const { return 0; }
  // "Item/Gold" or "Item/Ticket".
  std::string img() const;
  // Credits valueBonusRs now, then flies valueBonusRs / perRs icons to target; each arrival
  // reports the running shown value to actionUpdateRs until the balance passes this flight's goal.
  void AddRs(int valueBonusRs, engine::Vec3 pos, engine::Transform* target, std::function<void(int)> actionUpdateRs);

  int perRs = 1;
  TypeRs type = TypeRs::Gold;
};

class RsCoins : public BaseRs {
 public:
  RsCoins() { perRs = 20, type = TypeRs::Gold; }
  void AddValueRs(int amount) override;
  int GetValueRs() const override;
};

class RsTicket : public BaseRs {
 public:
  RsTicket() { perRs = 1, type = TypeRs::Ticket; }
  void AddValueRs(int amount) override;
  int GetValueRs() const override;
};

// A flying icon; its first child is an extra visual shown only while it moves.
class ItemRs : public engine::Component {
  PW_COMPONENT(ItemRs)
 public:
  void Fields(engine::FieldIO& f) override;
  engine::Ref<engine::Image> img;
};

class ResourceAnim : public SingletonX<ResourceAnim> {
  PW_COMPONENT(ResourceAnim)
 public:
  void Fields(engine::FieldIO& f) override;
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

  // The scene's animator, or a new one under the first canvas found (so a flight always credits
  // and animates even in a scene that does not place one).
  static ResourceAnim* Get();

  template <class T>
  static void AddRs(int bonusValue, engine::Vec3 init, engine::Transform* target,
                    std::function<void(int)> actionUpdateRs = {}) {
    std::make_shared<T>()->AddRs(bonusValue, init, target, std::move(actionUpdateRs));
  }

  void StartAnim(std::shared_ptr<BaseRs> rs, int amount, engine::Vec3 init, engine::Transform* target,
                 std::function<void()> actionMoveCom);
  void PlayAnim(engine::Transform* trans);

  // Icons flying or waiting to start, over all batches.
  int flying() const { return flying_; }
  bool pulsing(engine::Transform* t) const;

  engine::Vec2 rWidth{-150, 150};
  engine::AnimationCurve anim;
  engine::AnimationCurve animScale;
  engine::Ref<ItemRs> prbItem;
  engine::Ref<engine::RectTransform> posTarget;
  std::deque<engine::Ref<ItemRs>> poolRs;
  std::vector<engine::Ref<ItemRs>> AllItem;
  std::vector<engine::Transform*> containAnim;

  // Played once per icon that lands ("Coins"); the sound manager sits above this layer.
  static inline std::function<void()> onIconLanded;

  engine::Action<> actionUpdate;
  engine::Action<> actionUpdateOther;

 private:
  ItemRs* TakeIcon();
  int flying_ = 0;
  int running_ = 0;
  std::vector<engine::Ref<engine::GameObject>> copies_;
  engine::Subscription clearSub_;
};

}  // namespace game
