// Component: behaviour attached to a GameObject.
//
// Lifecycle, in the order the engine calls it:
//   Awake      once, when the object is first active in a live scene (also for a disabled component)
//   OnEnable   every time the component becomes enabled and its object active in hierarchy
//   Start      once, at the start of the first frame's update phase in which it is active and enabled
//   Update     every frame while active and enabled (surviving objects first, then the active
//              scene, hierarchy order, depth first, components in order)
//   LateUpdate after every Update of the frame
//   OnDisable  every time it stops being active and enabled (a parent's deactivation included,
//              and before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it or its object was destroyed (only if
//              Awake ran)
// Objects of a scene that is still loading and objects of templates get none of these.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class FieldIO;
class Collider2D;
struct Collision2D;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  // The registered type name ("SpriteRenderer", "ElementScrew"); scenes and templates use it.
  virtual const char* TypeName() const = 0;
  // Reads or writes the fields that scenes, templates and records carry, by name; the same list
  // copies them when a template is instantiated.
  virtual void Fields(FieldIO&) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and its object active in a live scene, with OnEnable delivered.
  bool isActiveAndEnabled() const { return enableDelivered_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Delivered after a physics step, once per pair of objects.
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}

  // Called after this component was cloned from `source` (fields already copied), before Awake.
  virtual void OnCloned(const Component& /*source*/) {}

 private:
  friend class GameObject;
  friend class Lifecycle;
  friend class SceneBuilderImpl;
  friend std::unique_ptr<GameObject> CloneTree(const GameObject&);
  friend class CloneImpl;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableDelivered_ = false;
  bool started_ = false;
  bool destroyDelivered_ = false;
  bool pendingDestroy_ = false;
};

// Declares TypeName() for a component class; its .cpp registers it with PW_REGISTER_COMPONENT.
#define PW_COMPONENT(T)                                \
 public:                                               \
  static constexpr const char* kTypeName = #T;         \
  const char* TypeName() const override { return #T; } \
                                                       \
 private:

}  // namespace engine
