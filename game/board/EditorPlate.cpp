/*
 * Builds plate colliders as sets of polygon paths: first an outline from the sprite's drawn size
 * or physics shape, then one circular path per screw hole. Cutting starts at the screw: its
 * position is used to query physics for overlapping plates, and each of them receives a hole
 * object as a child and, for ordinary plates, a matching path in the collider. The outline has to
 * come before the holes, because building it clears the collider. The rest assigns layers to
 * grouped plates, spins objects and finds templates or transforms by name.
 */
#include "game/board/EditorPlate.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/board/Elements.h"

namespace game {

PW_REGISTER_COMPONENT(EditorPlate)
PW_REGISTER_COMPONENT(EditorLayer)
PW_REGISTER_COMPONENT(AutoRotaion)

using engine::Vec2;

// ---------------------------------------------------------------- GameUtilities

std::array<Vec2, 4> GameUtilities::CreateSquare(float width, float height) {
  // Centred on the origin and clockwise from the top left: 4 by 2 gives (-2,1), (2,1), (2,-1),
  // (-2,-1).
  float w = width / 2, h = height / 2;
  return {Vec2(-w, h), Vec2(w, h), Vec2(w, -h), Vec2(-w, -h)};
}

std::array<Vec2, 16> GameUtilities::CreateCircle(float radius, Vec2 offset) {
  std::array<Vec2, 16> out;
  // One sixteenth of a full turn in radians. Index 4 lands straight above the centre, and index 15
  // stops one step short of the start, so the first point is not repeated.
  const float step = 0.3926991f;
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * step;
    out[i] = {offset.x + std::cos(a) * radius, offset.y + std::sin(a) * radius};
  }
  return out;
}

engine::GameObject* GameUtilities::GetInstantiatePrebGame(const std::string& name) {
  engine::GameObject* proto = engine::Resources::Load("Preb/" + name);
  if (!proto) {
    engine::Log::Error("[GameUtilities] no template Preb/" + name);
    return nullptr;
  }
  return engine::GameObject::Instantiate(proto);
}

// ---------------------------------------------------------------- TransformExtension

std::vector<engine::Transform*> TransformExtension::FindObjsWithName(engine::Transform* trans,
                                                                     const std::string& name) {
  std::vector<engine::Transform*> out;
  if (!trans) return out;
  trans->gameObject()->VisitSubtree(false, [&](const engine::GameObject* go) {
    if (go->name() == name) out.push_back(go->transform());
    // Returning true keeps the walk going, so later matches are collected too.
    return true;
  });
  return out;
}

engine::Transform* TransformExtension::FindObjWithName(engine::Transform* trans, const std::string& name) {
  engine::Transform* found = nullptr;
  if (!trans) return nullptr;
  trans->gameObject()->VisitSubtree(false, [&](const engine::GameObject* go) {
    if (go->name() == name) found = go->transform();
    // False ends the walk at the first match; otherwise a later object of the same name would
    // replace it.
    return found == nullptr;
  });
  return found;
}

// ---------------------------------------------------------------- AutoRotaion

void AutoRotaion::Update() {
  // Scaling by the frame time keeps the turn rate independent of the frame rate: at speed 100 a
  // full turn takes 3.6 seconds. A negative speed turns the other way.
  transform()->SetLocalRotation(transform()->localRotation() + speed * engine::Time::deltaTime);
}

// ---------------------------------------------------------------- EditorLayer

void EditorLayer::DoSortLayer() {
  const std::string layerName = ToString(layerSort);
  // One name serves both the physics layer and the sorting layer. If no physics layer has it, the
  // index is negative and the object's physics layer stays as it was, while the sorting names are
  // still set.
  int layer = engine::Project::LayerIndex(layerName);
  for (ElementPlate* plate : gameObject()->GetComponentsInChildren<ElementPlate>(true)) {
    engine::GameObject* go = plate->gameObject();
    if (layer >= 0) go->SetLayer(layer);
    if (auto* sg = go->GetComponent<engine::SortingGroup>()) sg->sortingLayerName = layerName;
    if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sortingLayerName = layerName;
  }
}

// ---------------------------------------------------------------- EditorPlate

void EditorPlate::DoCreateBodyPlate() {
  auto* element = gameObject()->GetComponent<ElementPlate>();
  // With autoCreateBody off, the authored collider outline is left untouched.
  if (!element || !element->autoCreateBody) return;
  if (element->typeElement != TypeElement::Plate) {
    engine::Log::Info("Not Allow This Funication " + gameObject()->name());
    return;
  }
  auto* poly = gameObject()->GetComponent<engine::PolygonCollider2D>();
  if (!poly) return;
  // Drops all paths, including holes already cut, so any screws must cut theirs again after this.
  poly->SetPathCount(0);
  auto* sr = gameObject()->GetComponent<engine::SpriteRenderer>();
  // Rectangles take their size from the sprite; the base plate and the other variants fall to the
  // outline branch.
  if (dynamic_cast<ElementPlateRectangle*>(element)) {
    if (!sr) {
      engine::Log::Error("[EditorPlate] " + gameObject()->name() + ": a rectangle plate without a sprite renderer");
      return;
    }
    Vec2 size = sr->DrawnSize();
    auto sq = GameUtilities::CreateSquare(size.x, size.y);
    poly->AddPath(std::vector<Vec2>(sq.begin(), sq.end()));
  } else {
    if (!sr || !sr->sprite || sr->sprite->physicsShapes().empty()) {
      engine::Log::Error("[EditorPlate] " + gameObject()->name() + ": the plate's picture has no physics outline");
      return;
    }
    poly->SetPathCount(1);
    // Just the first physics shape is used; further shapes in the sprite are ignored.
    poly->SetPath(0, sr->sprite->physicsShapes()[0]);
  }
}

void EditorPlate::DoCreatePlate(float width, float height) {
  auto* poly = gameObject()->GetComponent<engine::PolygonCollider2D>();
  if (!poly) return;
  auto sq = GameUtilities::CreateSquare(width, height);
  // Adds to the paths already there instead of replacing them.
  poly->AddPath(std::vector<Vec2>(sq.begin(), sq.end()));
}

void EditorPlate::DoCreateScrewDown() {
  auto* element = gameObject()->GetComponent<BaseElement>();
  // An object with no element component at all passes; an element of another kind is refused.
  if (element && element->typeElement != TypeElement::Screw) {
    engine::Log::Error("Not Allow This Funication : " + gameObject()->name());
    return;
  }
  Vec2 p = transform()->position().xy();
  auto plates = GetElementPlate(p, GameCfg::radiusDefault);
  for (ElementPlate* plate : plates) DoCreateHolePlate(plate, p, GameCfg::radiusDefault);
  engine::Log::Info("Plate : " + std::to_string(plates.size()));
}

std::vector<ElementPlate*> EditorPlate::GetElementPlate(Vec2 p, float radius) {
  std::vector<ElementPlate*> out;
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius)) {
    // The query also hits colliders of other objects, which are skipped for lack of a plate
    // component.
    if (auto* plate = c->gameObject()->GetComponent<ElementPlate>()) out.push_back(plate);
  }
  return out;
}

void EditorPlate::DoCreateHolePlate(ElementPlate* element, Vec2 p, float radius) {
  if (!element) return;
  auto* proto = GameUtilities::GetPrebGame<ElementHoleMask>();
  if (!proto) {
    engine::Log::Error("[EditorPlate] no hole template Preb/ElementHoleMask");
    return;
  }
  engine::Transform* plateTr = element->transform();
  engine::GameObject* copy = engine::GameObject::Instantiate(proto->gameObject(), plateTr);
  // Both the hole object and the collider path need plate-local coordinates. For an unrotated,
  // unscaled plate at (3,1), a screw at (4,1) gives (1,0).
  Vec2 local = plateTr->InverseTransformPoint(p);
  copy->SetActive(true);
  copy->transform()->SetLocalPosition({local.x, local.y, 0});
  copy->transform()->SetLocalRotation(0);
  if (auto* hole = copy->GetComponent<ElementHoleMask>())
    hole->SetHoleLayer(engine::Project::LayerName(element->gameObject()->layer()));
  // Other kinds, such as a basket plate, get the hole object but keep their collider whole.
  if (element->typeElement == TypeElement::Plate) {
    if (auto* poly = element->gameObject()->GetComponent<engine::PolygonCollider2D>()) {
      auto circle = GameUtilities::CreateCircle(radius, local);
      poly->AddPath(std::vector<Vec2>(circle.begin(), circle.end()));
    }
  }
}

}  // namespace game
