/*
 * Implements how plates, screws, holes and keys set themselves up and change during play. Plates
 * and screws record an undo step by adding a closure to the controller's current record; it holds
 * the position at recording time and works over repeated calls. A key touched by a plate runs a
 * chain of per-frame closures through actionEvt: it flies to its screw, fades the lock overlay and
 * then unlocks the screw. Many visuals are switched by child index, so the order of children in
 * the authored objects matters.
 */
#include "game/board/Elements.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/board/EditorPlate.h"
#include "game/board/GameController.h"

namespace game {

PW_REGISTER_COMPONENT(ElementPlate)
PW_REGISTER_COMPONENT(ElementPlateRectangle)
PW_REGISTER_COMPONENT(ElementPlateShape)
PW_REGISTER_COMPONENT(ElementPlateTable)
PW_REGISTER_COMPONENT(ElementScrew)
PW_REGISTER_COMPONENT(ElementHoleMask)
PW_REGISTER_COMPONENT(ElementHoleMaskAds)
PW_REGISTER_COMPONENT(ElementKey)

using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------- BaseElement

void BaseElement::Fields(engine::FieldIO& f) { f("typeElement", typeElement); }

EditorPlate* BaseElement::GetEditorPlate() const { return gameObject()->GetComponent<EditorPlate>(); }

void BaseElement::DoCreateElement() {
  // The comparison is by exact name, so a derived class such as ElementPlateRectangle yields None,
  // as does ElementKey.
  const std::string name = TypeName();
  if (name == "ElementHoleMask")
    typeElement = TypeElement::HolePlate;
  else if (name == "ElementPlate")
    typeElement = TypeElement::Plate;
  else if (name == "ElementScrew")
    typeElement = TypeElement::Screw;
  else
    typeElement = TypeElement::None;
}

// ---------------------------------------------------------------- ElementPlate

void ElementPlate::Fields(engine::FieldIO& f) {
  BaseElement::Fields(f);
  f("autoCreateBody", autoCreateBody);
}

void ElementPlate::Intialize() {
  if (auto* rb = gameObject()->GetComponent<engine::Rigidbody2D>()) {
    rb->collisionDetectionMode = engine::CollisionDetectionMode2D::Discrete;
    rb->interpolation = engine::RigidbodyInterpolation2D::Interpolate;
  }
}

void ElementPlate::OnCollisionEnter2D(const engine::Collision2D& c) {
  if (!c.gameObject) return;
  auto* other = c.gameObject->GetComponent<BaseElement>();
  if (other && other->typeElement == TypeElement::Plate) GameController::PlaySound("HitWood");
}

void ElementPlate::UpdateRecord() {
  GameController* owner = m_GameController;
  if (!owner) return;
  struct Step {
    engine::Ref<ElementPlate> plate;
    Vec2 target;
    float targetRot = 0;
    Vec2 start;
    float startRot = 0;
    float t = 0;
    bool started = false;
  };
  // Shared state, so that copies of the closure advance the same progress.
  auto st = std::make_shared<Step>();
  st->plate = this;
  // The target is the pose at this moment, so record before the move that is to be undone.
  st->target = transform()->position().xy();
  st->targetRot = transform()->rotation();
  owner->recordCurr.push_back([st]() -> bool {
    ElementPlate* p = st->plate.Get();
    // The plate may have been destroyed since recording; the step then just ends.
    if (!p) return false;
    engine::Transform* tr = p->transform();
    if (!st->started) {
      st->started = true;
      // The start is read on the first run rather than at recording, because the plate has moved
      // in between.
      st->start = tr->position().xy();
      st->startRot = tr->rotation();
      // A plate below -14 at both ends is not replayed: from -20 to -15 is skipped, from -20 to 3
      // is played. Moves shorter than 0.1 are skipped as well.
      bool inPlay = st->start.y >= -14.0f || st->target.y >= -14.0f;
      return inPlay && Vec2::Distance(st->start, st->target) >= 0.1f;
    }
    auto* rb = p->gameObject()->GetComponent<engine::Rigidbody2D>();
    if (rb) {
      // Cleared on each call so that leftover physics motion does not pull the plate off the
      // interpolated path.
      rb->SetVelocity({0, 0});
      rb->SetAngularVelocity(0);
    }
    // At 0.9 per second the replay lasts about 1.1 seconds.
    st->t += engine::Time::deltaTime * GameCfg::speedRecord;
    float k = engine::mathf::Clamp01(st->t);
    Vec2 pos = st->start + (st->target - st->start) * k;
    float rot = engine::mathf::LerpAngle(st->startRot, st->targetRot, k);
    if (st->t <= 1) {
      tr->SetPositionAndRotation(Vec3(pos, 0), rot);
      return true;
    }
    // The last frame overshoots 1, so the recorded pose is set exactly instead of being
    // interpolated.
    tr->SetPositionAndRotation(Vec3(st->target, 0), st->targetRot);
    return false;
  });
}

// ---------------------------------------------------------------- ElementScrew

void ElementScrew::Fields(engine::FieldIO& f) {
  BaseElement::Fields(f);
  f("isLock", isLock);
  f("visibleOnPlay", visibleOnPlay);
  f("img1", img1);
  f("img2", img2);
  f("animScrew", animScrew);
}

engine::Transform* ElementScrew::imgFakeScrew() const {
  return transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
}

void ElementScrew::SetSortingOrder(int order) {
  if (auto* sg = gameObject()->GetComponent<engine::SortingGroup>()) sg->sortingOrder = order;
}

void ElementScrew::Intialize(std::pair<std::shared_ptr<engine::Sprite>, std::shared_ptr<engine::Sprite>> sprites) {
  // A missing skin picture keeps the authored one rather than leaving the screw invisible.
  if (img1 && sprites.second) img1->sprite = sprites.second;
  // The pair is (head, tail) while img1 is the tail and img2 the head, hence the crossed
  // assignment.
  if (img2 && sprites.first) img2->sprite = sprites.first;
  animScrew = gameObject()->GetComponentInChildren<engine::Animator>(true);
  gameObject()->SetActive(!visibleOnPlay);
  // Gives 0.44, slightly smaller than the 0.45 hole cut for a screw.
  if (auto* cc = gameObject()->GetComponent<engine::CircleCollider2D>()) cc->SetRadius(GameCfg::radiusDefault - 0.01f);
  UpdateScew();
}

void ElementScrew::UpdateScew() {
  // Child 0 is the head and child 1 the lock overlay; exactly one of them is active if both exist.
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(!isLock);
  if (transform()->childCount() > 1) transform()->GetChild(1)->gameObject()->SetActive(isLock);
}

void ElementScrew::PlayAnim(TypeAnim type) {
  if (!animScrew) return;
  // The strings must match the animator's state names, including the spelling "Scew".
  animScrew->Play(type == TypeAnim::ScrewUp ? "ScewUp" : "ScewDown");
}

void ElementScrew::UpdateRecord() {
  GameController* owner = m_GameController;
  if (!owner) return;
  struct Step {
    engine::Ref<ElementScrew> screw;
    Vec2 target;
    Vec2 start;
    float t = 0;
    bool started = false;
  };
  auto st = std::make_shared<Step>();
  st->screw = this;
  // Taken at recording time, so call this before the screw is moved.
  st->target = transform()->position().xy();
  owner->recordCurr.push_back([st]() -> bool {
    ElementScrew* s = st->screw.Get();
    if (!s) return false;
    engine::Transform* tr = s->transform();
    if (!st->started) {
      st->started = true;
      st->start = tr->position().xy();
      return false;
    }
    st->t += engine::Time::deltaTime * GameCfg::speedRecord;
    if (st->t <= 1) {
      tr->SetPosition(Vec3(st->start + (st->target - st->start) * engine::mathf::Clamp01(st->t), 0));
      return true;
    }
    tr->SetPosition(Vec3(st->target, 0));
    engine::Log::Info("Pos");
    return false;
  });
}

// ---------------------------------------------------------------- ElementHoleMask

void ElementHoleMask::Fields(engine::FieldIO& f) {
  BaseElement::Fields(f);
  f("mask", mask);
  f("IsMainHole", IsMainHole);
  f("imgHole1", imgHole1);
  f("imgHole2", imgHole2);
  f("isLock", isLock);
}

void ElementHoleMask::SetUpHole() {
  engine::GameObject* parent = gameObject()->parentObject();
  // Worked out from the parent's layer, overriding any loaded value; a hole without a parent is
  // not a main hole.
  IsMainHole = parent && engine::Project::LayerName(parent->layer()) == ToString(TypeLayerPlate::Basket);
  if (mask) mask->SetEnabled(!IsMainHole);
  engine::Transform* tr = transform();
  // Child 0 is shown for a main hole, child 1 for a hole in a plate and child 2 for a locked one.
  // Missing children are tolerated.
  if (tr->childCount() > 0) tr->GetChild(0)->gameObject()->SetActive(IsMainHole);
  if (tr->childCount() > 1) tr->GetChild(1)->gameObject()->SetActive(!IsMainHole);
  if (tr->childCount() > 2) tr->GetChild(2)->gameObject()->SetActive(isLock);
  tr->SetLocalScale({1.15f, 1.15f, 1.15f});
}

void ElementHoleMask::SetHoleLayer(const std::string& layerName) {
  engine::Log::Info("Layer : " + layerName);
  int layer = engine::Project::LayerIndex(layerName);
  if (layer >= 0) gameObject()->SetLayer(layer);
  if (mask) {
    // The custom range confines the mask to orders -1 to 10 of this one sorting layer, so a hole
    // does not cut through plates drawn on other layers.
    mask->isCustomRangeActive = true;
    mask->frontSortingLayerName = layerName;
    mask->frontSortingOrder = 10;
    mask->backSortingLayerName = layerName;
    mask->backSortingOrder = -1;
  }
  if (imgHole1) imgHole1->sortingLayerName = layerName;
  if (imgHole2) imgHole2->sortingLayerName = layerName;
}

void ElementHoleMask::Unlock(bool lockHole) {
  // The argument is the new lock state: false unlocks, true locks again.
  isLock = lockHole;
  if (transform()->childCount() > 2) transform()->GetChild(2)->gameObject()->SetActive(isLock);
}

void ElementHoleMaskAds::SetUpHole() {
  ElementHoleMask::SetUpHole();
  isLock = true;
}

// ---------------------------------------------------------------- ElementKey

Vec2 SlerpFromOrigin(Vec2 a, Vec2 b, float t) {
  t = engine::mathf::Clamp01(t);
  float la = a.Length(), lb = b.Length();
  // A point at the origin has no direction to turn from, so a straight line is used.
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
  float angA = std::atan2(a.y, a.x);
  // The signed angle picks the shorter way round. From (2,0) to (0,4) at t = 0.5 it is a quarter
  // turn, of which half is taken at length 3, giving about (2.12, 2.12).
  float delta = std::atan2(Vec2::Cross(a, b), Vec2::Dot(a, b));  // signed, -pi..pi
  float ang = angA + delta * t;
  float len = la + (lb - la) * t;
  return {std::cos(ang) * len, std::sin(ang) * len};
}

void ElementKey::Fields(engine::FieldIO& f) {
  BaseElement::Fields(f);
  f("speed", speed);
  f("elementScew", elementScew);
  f("activeEvt", activeEvt);
}

void ElementKey::OnTriggerEnter2D(engine::Collider2D* other) {
  // activeEvt latches on the first accepted contact, so later contacts cannot restart the flight.
  if (activeEvt || !other || !other->gameObject()) return;
  auto* el = other->gameObject()->GetComponent<BaseElement>();
  if (!el || el->typeElement != TypeElement::Plate) return;
  // Tested before the latch is set, so a key without a screw stays untriggered and warns again at
  // the next contact.
  if (!elementScew) {
    engine::Log::Warning("[ElementKey] " + gameObject()->name() + " has no screw to unlock");
    return;
  }
  activeEvt = true;
  Vec2 start = transform()->position().xy();
  Vec2 target = elementScew->transform()->position().xy();
  // Elapsed time sits behind a pointer because the closure is run from a copy; a plain captured
  // float would lose its progress.
  auto t = std::make_shared<float>(0.0f);
  actionEvt = [this, start, target, t]() {
    *t += engine::Time::deltaTime;
    transform()->SetPosition(Vec3(SlerpFromOrigin(start, target, *t), 0));
    if (*t <= 1) return;
    // The key goes inactive here while its fade is still to come, so actionEvt has to be driven
    // from outside the key's own updates.
    gameObject()->SetActive(false);
    // Shows the head under the overlay, which is still visible and about to fade; the screw itself
    // remains locked.
    if (elementScew && elementScew->transform()->childCount() > 0)
      elementScew->transform()->GetChild(0)->gameObject()->SetActive(true);
    // Replaces actionEvt while its present closure runs, which is why this is the last step.
    StartFade();
  };
}

void ElementKey::StartFade() {
  auto t1 = std::make_shared<float>(0.0f);
  actionEvt = [this, t1]() {
    *t1 += engine::Time::deltaTime;
    engine::SpriteRenderer* overlay = nullptr;
    // Looked up on each call, since the screw may disappear during the fade.
    if (elementScew && elementScew->transform()->childCount() > 1)
      overlay =
          elementScew->transform()->GetChild(1)->gameObject()->GetComponentInChildren<engine::SpriteRenderer>(true);
    if (overlay) overlay->color = engine::mathf::Lerp(engine::Color::White(), engine::Color::Clear(), *t1);
    if (*t1 > 1) {
      // The screw becomes unlocked only once the fade has lasted over a second, roughly two
      // seconds after the plate touched the key.
      if (elementScew) {
        elementScew->isLock = false;
        elementScew->UpdateScew();
      }
      actionEvt = nullptr;
    }
  };
}

}  // namespace game
