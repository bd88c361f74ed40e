// Reward flights: gold or tickets are credited to the profile at once, then a few icons fly
// from a starting point to a currency counter; each arrival advances the shown value by its
// share and plays the "Coins" sound, so the counter climbs to the new balance as icons land.
// Also a counter pulse (PlayAnim) and one object flying to a world position (PlayAnimMove).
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
  void OnDestroy() override;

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
  void PlayAnimMove(engine::GameObject* objMove, engine::Vec3 posStart, engine::Transform* target,
                    std::function<void()> actionDone);
  void Clear();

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
  engine::Action<> actionUpdate, actionUpdateOther;
  std::vector<engine::Transform*> containAnim;

 private:
  ItemRs* TakeIcon();
  int flying_ = 0;
  engine::Subscription clearSub_;
};

}  // namespace game
