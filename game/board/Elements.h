// The board elements: plates (and their three variants), screws, holes and keys. Each is a
// scene component; the board controller finds them at stage start and runs the rules.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/board/BoardTypes.h"

namespace engine {
class Animator;
class SpriteMask;
class SpriteRenderer;
class Sprite;
class Transform;
}  // namespace engine

namespace game {

class GameController;
class EditorPlate;

// Something that belongs to one board controller.
class ICanGetSetGameController {
 public:
  virtual ~ICanGetSetGameController() = default;
  virtual GameController* GetGameController() const = 0;
  virtual void SetGameController(GameController* main) = 0;
  virtual void RegisterGame(GameController* main) = 0;
};

// Something that adds its undo step to its owner's current record.
class IRecord {
 public:
  virtual ~IRecord() = default;
  virtual void UpdateRecord() = 0;
};

class BaseElement : public engine::Component {
 public:
  void Fields(engine::FieldIO& f) override;
  // The EditorPlate component on the same object, or null.
  EditorPlate* GetEditorPlate() const;
  // Authoring aid: the kind that follows from the exact class.
  void DoCreateElement();

  TypeElement typeElement = TypeElement::None;
};

class ElementPlate : public BaseElement, public ICanGetSetGameController, public IRecord {
  PW_COMPONENT(ElementPlate)
 public:
  void Fields(engine::FieldIO& f) override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;

  GameController* GetGameController() const override { return m_GameController; }
  void SetGameController(GameController* main) override { m_GameController = main; }
  void RegisterGame(GameController* main) override { m_GameController = main; }
  void UpdateRecord() override;

  // Discrete collision detection and interpolation on the plate's body, if it has one.
  void Intialize();

  bool autoCreateBody = true;
  GameController* m_GameController = nullptr;  // the board this element is part of; both go with its scene
};

// Outline: a rectangle of the sprite's drawn size.
class ElementPlateRectangle : public ElementPlate {
  PW_COMPONENT(ElementPlateRectangle)
};
// Outline from the picture's own physics shape, like the base class.
class ElementPlateShape : public ElementPlate {
  PW_COMPONENT(ElementPlateShape)
};
class ElementPlateTable : public ElementPlate {
  PW_COMPONENT(ElementPlateTable)
};

class ElementScrew : public BaseElement, public ICanGetSetGameController, public IRecord {
  PW_COMPONENT(ElementScrew)
 public:
  void Fields(engine::FieldIO& f) override;

  GameController* GetGameController() const override { return m_GameController; }
  void SetGameController(GameController* main) override { m_GameController = main; }
  void RegisterGame(GameController* main) override { m_GameController = main; }
  void UpdateRecord() override;

  // Takes the applied skin's (head, tail) pictures; hides the screw when visibleOnPlay.
  void Intialize(std::pair<std::shared_ptr<engine::Sprite>, std::shared_ptr<engine::Sprite>> sprites);
  // Head shown when unlocked, lock overlay shown when locked.
  void UpdateScew();
  void PlayAnim(TypeAnim type);
  bool CheckRecord() const { return true; }
  // Child 0: the movable head.
  engine::Transform* imgFakeScrew() const;
  // Drawing order of the screw's sorting group (0 at rest, 1 lifted).
  void SetSortingOrder(int order);

  bool isLock = false;
  engine::Ref<engine::Animator> animScrew;
  bool visibleOnPlay = false;
  engine::Ref<engine::SpriteRenderer> img1;    // tail
  engine::Ref<engine::SpriteRenderer> img2;    // head
  GameController* m_GameController = nullptr;  // the board this element is part of; both go with its scene
};

class ElementHoleMask : public BaseElement {
  PW_COMPONENT(ElementHoleMask)
 public:
  void Fields(engine::FieldIO& f) override;
  void Awake() override { SetUpHole(); }
  // The hole's set-up when it first becomes active.
  virtual void SetUpHole();
  // Puts the hole on the named physics layer and draws / masks it on the named sorting layer.
  void SetHoleLayer(const std::string& layerName);
  void Unlock(bool lockHole);

  engine::Ref<engine::SpriteMask> mask;
  bool IsMainHole = false;
  engine::Ref<engine::SpriteRenderer> imgHole1;
  engine::Ref<engine::SpriteRenderer> imgHole2;
  bool isLock = false;
};

// A board hole that always starts locked.
class ElementHoleMaskAds : public ElementHoleMask {
  PW_COMPONENT(ElementHoleMaskAds)
 public:
  void SetUpHole() override;
};

class ElementKey : public BaseElement {
  PW_COMPONENT(ElementKey)
 public:
  void Fields(engine::FieldIO& f) override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;

  float speed = 2;
  engine::Ref<ElementScrew> elementScew;
  // Run from a copy: a step replaces or empties this field while it runs.
  std::function<void()> actionEvt;
  bool activeEvt = false;

 private:
  void StartFade();
};

// Spherical interpolation of two points taken as vectors from the origin: direction by
// angle, length linearly; t clamped to 0..1.
engine::Vec2 SlerpFromOrigin(engine::Vec2 a, engine::Vec2 b, float t);

}  // namespace game
