// The plate body builder: plate outlines from their pictures and holes cut under screws, plus
// the layer assignment of grouped plates and small helpers shared by the game.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Resources.h"
#include "game/board/BoardTypes.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class ElementPlate;

// On every plate and every screw: builds the plate's outline and cuts the screw's holes.
class EditorPlate : public engine::Component {
  PW_COMPONENT(EditorPlate)
 public:
  void DoCreateBodyPlate();
  void CreatePlate() { DoCreateBodyPlate(); }
  void DoCreatePlate(float width, float height);
  void DoCreateScrewDown();
  void DoScrewDown() { DoCreateScrewDown(); }
  static std::vector<ElementPlate*> GetElementPlate(engine::Vec2 p, float radius);
  static void DoCreateHolePlate(ElementPlate* element, engine::Vec2 p, float radius);
};

// Groups plates: every plate below this object gets the layer `layerSort`.
class EditorLayer : public engine::Component {
  PW_COMPONENT(EditorLayer)
 public:
  void Fields(engine::FieldIO& f) override { f("layerSort", layerSort); }
  void DoSortLayer();
  TypeLayerPlate layerSort = TypeLayerPlate::PlateLayer1;
};

// Turns its object about z at `speed` degrees per second.
class AutoRotaion : public engine::Component {
  PW_COMPONENT(AutoRotaion)
 public:
  void Fields(engine::FieldIO& f) override { f("speed", speed); }
  void Update() override;
  float speed = 100;
};

struct GameUtilities {
  // (-w/2, h/2), (w/2, h/2), (w/2, -h/2), (-w/2, -h/2).
  static std::array<engine::Vec2, 4> CreateSquare(float width, float height);
  // 16 points counter-clockwise from angle 0, 22.5 degrees apart.
  static std::array<engine::Vec2, 16> CreateCircle(float radius, engine::Vec2 offset);
  // A new object copied from the template "Preb/" + name, or null (with a diagnostic).
  static engine::GameObject* GetInstantiatePrebGame(const std::string& name);
  // The T of the template "Preb/" + T's class name (the template itself, not a copy).
  template <class T>
  static T* GetPrebGame() {
    return engine::Resources::Load<T>(std::string("Preb/") + T::kTypeName);
  }
};

struct TransformExtension {
  // The first transform among the active objects of trans's subtree (trans first, depth
  // first) whose object is named exactly `name`, or null.
  static engine::Transform* FindObjWithName(engine::Transform* trans, const std::string& name);
  static std::vector<engine::Transform*> FindObjsWithName(engine::Transform* trans, const std::string& name);
};

}  // namespace game
