/*
 * Credits gold or tickets and shows the gain as icons flying to a target on screen; it also pulses
 * transforms and flies copies of single objects. BaseRs::AddRs changes the balance first and then
 * hands a batch of icons to ResourceAnim::StartAnim, so the animation never decides what the
 * player owns. Two action lists carry the motion, and Update runs them in a fixed order:
 * actionUpdate holds one entry per icon batch, actionUpdateOther the pulses, the single flights
 * and the closing balance notice. A step stays in its list while it returns true. Landed icons go
 * back to a pool, and Clear drops everything at once.
 */
#include "game/data/ResourceAnim.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"

namespace game {

PW_REGISTER_COMPONENT(ResourceAnim)
PW_REGISTER_COMPONENT(ItemRs)

namespace {
std::mt19937& Rng() {
  // The fixed seed gives the same sequence of delays and widths in each run.
  static std::mt19937 rng(20261224u);
  return rng;
}
float Uniform(float a, float b) {
  // uniform_real_distribution needs its bounds in order, and rWidth, which is a scene field, may
  // hold them reversed.
  if (b < a) std::swap(a, b);
  return std::uniform_real_distribution<float>(a, b)(Rng());
}
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
constexpr float kPi = 3.14159265f;
// Scene curves may be left empty: the swing and the pulse then follow half a sine, which
// starts and ends at 0 as both need.
float Curve(const engine::AnimationCurve& c, float t) { return c.empty() ? std::sin(kPi * Clamp01(t)) : c.Evaluate(t); }
DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }
}  // namespace

std::string BaseRs::img() const { return type == TypeRs::Gold ? "Item/Gold" : "Item/Ticket"; }

// Needs an object owned by a shared_ptr, since shared_from_this throws otherwise. 100 gold at
// perRs 20 gives 5 icons of 20, so a balance of 40 is shown as 60, 80, 100, 120, 140. 70 gold
// gives 3 icons of 23 and the count stops 1 short; the notice at the end of the batch brings the
// true balance. An amount below perRs flies no icon and gets just that notice.
void BaseRs::AddRs(int valueBonusRs, engine::Vec3 pos, engine::Transform* target,
                   std::function<void(int)> actionUpdateRs) {
  const int before = GetValueRs();
  AddValueRs(valueBonusRs);
  const int count = perRs > 0 ? valueBonusRs / perRs : 0;
  const int per = count > 0 ? valueBonusRs / count : 0;
  const int goal = before + valueBonusRs;
  auto shown = std::make_shared<int>(before);
  std::shared_ptr<BaseRs> self = shared_from_this();
  auto arrival = [self, shown, per, goal, actionUpdateRs] {
    // Once a later credit lifts the balance above this goal, this flight stops reporting, so its
    // lower count cannot overwrite the newer one. Two credits of 100 from 0 have goals 100 and
    // 200; with the balance at 200 only the second reports.
    if (self->GetValueRs() > goal) return;
    *shown += per;
    if (actionUpdateRs) actionUpdateRs(*shown);
  };
  if (ResourceAnim* a = ResourceAnim::Get())
    a->StartAnim(self, count, pos, target, arrival);
  else
    GameAction::ActionUpdateDataPlayer.Invoke(Player());
}

void RsCoins::AddValueRs(int amount) { Player().AddCoins(amount); }
int RsCoins::GetValueRs() const { return Player().gold; }
void RsTicket::AddValueRs(int amount) { Player().AddTicket(amount); }
int RsTicket::GetValueRs() const { return Player().tickets; }

void ItemRs::Fields(engine::FieldIO& f) { f("img", img); }

void ResourceAnim::Fields(engine::FieldIO& f) {
  f("rWidth", rWidth);
  f("anim", anim);
  f("animScale", animScale);
  f("prbItem", prbItem);
  f("posTarget", posTarget);
}

ResourceAnim* ResourceAnim::Get() {
  if (ResourceAnim* a = Instance()) return a;
  engine::Canvas* canvas = engine::FindObjectOfType<engine::Canvas>();
  if (!canvas) return nullptr;
  auto* go = engine::GameObject::Create(kTypeName, canvas->transform(), true);
  auto* rt = go->rectTransform();
  // Anchors from corner to corner with no size delta stretch the new object over its whole parent.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* a = go->AddComponent<ResourceAnim>();
  Cache(a);
  return a;
}

// Reuses a landed icon if one is left, else makes one. Pool entries do not keep icons alive, so
// those destroyed meanwhile read as null and are skipped.
ItemRs* ResourceAnim::TakeIcon() {
  while (!poolRs.empty()) {
    ItemRs* it = poolRs.front().Get();
    poolRs.pop_front();
    if (it) return it;
  }
  ItemRs* icon = nullptr;
  if (ItemRs* tmpl = prbItem.Get()) {
    icon = engine::GameObject::Instantiate(tmpl->gameObject(), transform())->GetComponent<ItemRs>();
  } else {
    // No template in the scene: an icon of 96 units with a larger faint halo of the same picture.
    auto* go = engine::GameObject::Create("ItemRs", transform(), true);
    go->rectTransform()->SetSizeDelta({96, 96});
    // The halo has to be the first child: StartAnim hides child 0 during the delay and shows it in
    // flight.
    auto* glint = engine::GameObject::Create("Glint", go->transform(), true);
    glint->rectTransform()->SetSizeDelta({120, 120});
    auto* gi = glint->AddComponent<engine::Image>();
    gi->color = {1, 1, 1, 0.3f};
    // Neither picture takes raycasts, so icons passing over buttons do not block input.
    gi->raycastTarget = false;
    auto* image = go->AddComponent<engine::Image>();
    image->raycastTarget = false;
    icon = go->AddComponent<ItemRs>();
    icon->img = image;
  }
  // Lists each icon made here, pooled or in flight, so that Clear can destroy them all.
  AllItem.emplace_back(icon);
  return icon;
}

// Builds one batch: steps holds a motion per icon and live counts those not yet finished. With
// amount 0 the batch ends on its first update and still leads to the balance notice.
void ResourceAnim::StartAnim(std::shared_ptr<BaseRs> rs, int amount, engine::Vec3 init, engine::Transform* target,
                             std::function<void()> actionMoveCom) {
  auto steps = std::make_shared<engine::Action<>>();
  auto live = std::make_shared<int>(0);
  engine::Ref<engine::Transform> targetRef(target);
  // init and the target are screen points; icons move in this animator's canvas space.
  engine::Ref<engine::Canvas> cv = gameObject()->GetComponentInParent<engine::Canvas>();
  auto toWorld = [cv](engine::Vec2 screen) {
    engine::Vec2 w = cv ? cv->ScreenToWorldPoint(screen) : screen;
    return engine::Vec3{w.x, w.y, 0};
  };
  init = toWorld(init.xy());
  // The target's place at launch, used as the end point if the target is destroyed during the
  // flight.
  const engine::Vec3 fallback = target ? toWorld(ScreenPointOf(target)) : init;
  for (int i = 0; i < amount; ++i) {
    ItemRs* icon = TakeIcon();
    engine::GameObject* go = icon->gameObject();
    go->SetActive(true);
    go->transform()->SetPosition(init);
    go->transform()->SetLocalScale({1, 1, 1});
    if (engine::Image* im = icon->img.Get()) im->sprite = engine::Sprite::LoadAsset(rs->img());
    engine::Transform* first = go->transform()->childCount() > 0 ? go->transform()->GetChild(0) : nullptr;
    if (first) {
      first->gameObject()->SetActive(false);
      if (!prbItem)
        if (auto* halo = first->gameObject()->GetComponent<engine::Image>())
          halo->sprite = engine::Sprite::LoadAsset(rs->img());
    }
    struct Flight {
      float delay, width, t = 0;
    };
    // Each icon waits up to 1 s and then flies for about 1 s, so a batch lasts at most about 2 s.
    auto f = std::make_shared<Flight>(Flight{Uniform(0, 1), Uniform(rWidth.x, rWidth.y)});
    engine::Ref<ItemRs> ref(icon);
    ++*live;
    ++flying_;
    steps->AddWhile([this, f, ref, init, targetRef, fallback, toWorld, actionMoveCom, live] {
      ItemRs* it = ref.Get();
      if (!it) {
        // A destroyed icon must still be counted out, or live would never reach 0 and the batch
        // would never end. Its arrival action does not run.
        --*live, --flying_;
        return false;
      }
      engine::Transform* tr = it->transform();
      if (f->delay > 0) {
        f->delay -= engine::Time::deltaTime;
        return true;
      }
      if (tr->childCount() > 0) tr->GetChild(0)->gameObject()->SetActive(true);
      f->t += engine::Time::deltaTime;
      engine::Transform* tg = targetRef.Get();
      // The end point is read again each frame, so the icons follow a target that moves.
      engine::Vec3 end = tg ? toWorld(ScreenPointOf(tg)) : fallback;
      float k = Clamp01(f->t);
      // A sideways offset on top of the straight path. With the default curve, x going from 0 to
      // 200 and width 100, halfway gives 100 + 100 = 200; at the end the offset is back to about
      // 0.
      float swing = Curve(anim, f->t) * f->width;
      tr->SetPosition({init.x + (end.x - init.x) * k + swing, init.y + (end.y - init.y) * k, init.z});
      // The position was set with k clamped to 1 before this test, so the icon has reached the
      // target when it lands.
      if (f->t <= 1) return true;
      if (actionMoveCom) actionMoveCom();
      poolRs.emplace_back(it);
      it->gameObject()->SetActive(false);
      --*live, --flying_;
      if (onIconLanded) onIconLanded();
      return false;
    });
  }
  actionUpdate.AddWhile([this, steps, live] {
    steps->Invoke();
    if (*live > 0) return true;
    // This batch is done: once no other batch runs, every counter shows the final balance.
    actionUpdateOther.AddWhile([this] {
      // Runs from the second list because the batch's own entry is still in actionUpdate while
      // that list is being invoked. If another batch is in flight this notice is dropped, and the
      // batch that finishes last sends it.
      if (!actionUpdate.Empty()) return false;
      GameAction::ActionUpdateDataPlayer.Invoke(Player());
      return false;
    });
    return false;
  });
}

bool ResourceAnim::pulsing(engine::Transform* t) const {
  return std::find(containAnim.begin(), containAnim.end(), t) != containAnim.end();
}

void ResourceAnim::PlayAnim(engine::Transform* trans) {
  // A transform that is already pulsing is left alone, so two pulses never write its scale at
  // once.
  if (!trans || pulsing(trans)) return;
  containAnim.push_back(trans);
  engine::Ref<engine::Transform> ref(trans);
  auto t = std::make_shared<float>(0);
  actionUpdateOther.AddWhile([this, ref, trans, t] {
    *t += engine::Time::deltaTime * 7;
    engine::Transform* tr = ref.Get();
    if (tr) {
      // t grows by 7 per second, so a pulse lasts about 1/7 s; with the default curve it peaks at
      // 1.2 halfway.
      float s = 1 + (1.2f - 1) * Clamp01(Curve(animScale, *t));
      tr->SetLocalScale({s, s, s});
    }
    if (*t <= 1 && tr) return true;
    if (tr) tr->SetLocalScale({1, 1, 1});
    // The raw pointer serves only as a key here and is not dereferenced; ref tells whether the
    // transform still exists.
    std::erase(containAnim, trans);
    return false;
  });
}

void ResourceAnim::Awake() {
  engine::GameObject::DontDestroyOnLoad(gameObject());
  // An animator that is already cached keeps its place.
  if (!Cached()) Cache(this);
}

void ResourceAnim::Start() {
  clearSub_ = GameAction::ActionStartScenePlay.Subscribe([this]() { Clear(); });
}

void ResourceAnim::Update() {
  // Batches go first, so a notice queued by a batch that has just ended finds that entry gone when
  // the second list runs.
  actionUpdate.Invoke();
  actionUpdateOther.Invoke();
  if (engine::Input::GetKeyDown(engine::Key::A))
    AddRs<RsCoins>(100, {0, 0, 0}, posTarget ? static_cast<engine::Transform*>(posTarget.Get()) : transform());
}

// A UI element is converted through its own canvas and anything else through the main camera. Null
// gives (0, 0); without a main camera the world x and y are returned unchanged.
engine::Vec2 ResourceAnim::ScreenPointOf(engine::Transform* t) {
  if (!t) return {};
  engine::Vec3 p = t->position();
  if (t->gameObject()->rectTransform())
    if (auto* canvas = t->gameObject()->GetComponentInParent<engine::Canvas>())
      return canvas->WorldToScreenPoint(p.xy());
  engine::Camera* cam = engine::Camera::main();
  return cam ? cam->WorldToScreenPoint(p).xy() : p.xy();
}

void ResourceAnim::PlayAnimMove(engine::GameObject* objMove, engine::Vec3 posStart, engine::Transform* target,
                                std::function<void()> actionDone) {
  auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
  if (!objMove || !target || !canvas) {
    // The action still runs when there is nothing to fly, so a caller waiting for it goes on.
    if (actionDone) actionDone();
    return;
  }
  engine::GameObject* copy = engine::GameObject::Instantiate(objMove, transform());
  copy->SetActive(true);
  copy->transform()->SetLocalScale({1.1f, 1.1f, 1});
  // The copy keeps its size in screen pixels whatever canvas it came from.
  if (auto* from = objMove->GetComponentInParent<engine::Canvas>()) {
    // With a source canvas scaled by 2 and this one by 1, k is 2 and the copy gets scale 2.2. The
    // lower bound prevents a division by zero.
    float k = from->ScaleFactor() / std::max(canvas->ScaleFactor(), 1e-4f);
    copy->transform()->SetLocalScale({1.1f * k, 1.1f * k, 1});
  }
  copies_.emplace_back(copy);
  engine::Ref<engine::GameObject> ref = copy;
  engine::Ref<engine::Transform> dest = target;
  engine::Ref<engine::Canvas> cv = canvas;
  auto t = std::make_shared<float>(0.0f);
  const engine::Vec2 start = posStart.xy();
  auto place = [ref, cv, start](engine::Vec2 to, float k) {
    if (!ref || !cv) return;
    engine::Vec2 screen = start + (to - start) * std::clamp(k, 0.0f, 1.0f);
    engine::Vec2 w = cv->ScreenToWorldPoint(screen);
    ref->transform()->SetPosition({w.x, w.y, 0});
  };
  // Puts the copy at its start point now, before its first step runs.
  place(ScreenPointOf(target), 0);
  ++running_;
  actionUpdateOther.AddWhile([this, ref, dest, t, place, actionDone]() {
    *t += engine::Time::deltaTime * 1.2f;
    engine::Vec2 to = dest ? ScreenPointOf(dest.Get()) : engine::Vec2{};
    place(to, *t);
    if (*t < 1) return true;
    if (ref) engine::GameObject::Destroy(ref.Get());
    --running_;
    if (actionDone) actionDone();
    return false;
  });
}

// The lists are emptied before the objects go, so no step or completion action runs for them.
// Dropped steps cannot count themselves out, hence the counters are zeroed by hand. Amounts
// already credited by AddRs stay.
void ResourceAnim::Clear() {
  actionUpdate.Clear();
  actionUpdateOther.Clear();
  for (auto& c : copies_)
    if (c) engine::GameObject::Destroy(c.Get());
  copies_.clear();
  running_ = 0;
  for (auto& r : AllItem)
    if (ItemRs* it = r.Get()) engine::GameObject::Destroy(it->gameObject());
  AllItem.clear();
  poolRs.clear();
  // An entry left here would make PlayAnim refuse that transform from then on.
  containAnim.clear();
  flying_ = 0;
}

}  // namespace game
