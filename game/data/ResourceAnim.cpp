#include "game/data/ResourceAnim.h"

#include <algorithm>
#include <memory>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"

namespace game {

PW_REGISTER_COMPONENT(ResourceAnim)

void ResourceAnim::Awake() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

void ResourceAnim::Start() {
  clearSub_ = GameAction::ActionStartScenePlay.Subscribe([this]() { Clear(); });
}

void ResourceAnim::Update() {
  actionUpdate.Invoke();
  actionUpdateOther.Invoke();
}

engine::Vec2 ResourceAnim::ScreenPointOf(engine::Transform* t) {
  if (!t) return {};
  engine::Vec3 p = t->position();
  if (t->gameObject()->rectTransform())
    if (auto* canvas = t->gameObject()->GetComponentInParent<engine::Canvas>()) return canvas->WorldToScreenPoint(p.xy());
  engine::Camera* cam = engine::Camera::main();
  return cam ? cam->WorldToScreenPoint(p).xy() : p.xy();
}

void ResourceAnim::PlayAnimMove(engine::GameObject* objMove, engine::Vec3 posStart, engine::Transform* target,
                                std::function<void()> actionDone) {
  auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
  if (!objMove || !target || !canvas) {
    if (actionDone) actionDone();
    return;
  }
  engine::GameObject* copy = engine::GameObject::Instantiate(objMove, transform());
  copy->SetActive(true);
  copy->transform()->SetLocalScale({1.1f, 1.1f, 1});
  // The copy keeps its size in screen pixels whatever canvas it came from.
  if (auto* from = objMove->GetComponentInParent<engine::Canvas>()) {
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

void ResourceAnim::Clear() {
  actionUpdate.Clear();
  actionUpdateOther.Clear();
  for (auto& c : copies_)
    if (c) engine::GameObject::Destroy(c.Get());
  copies_.clear();
  running_ = 0;
}

}  // namespace game
