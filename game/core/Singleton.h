// Singleton bases of the game's services. Each is generic over the service class T, which
// must be a component using PW_COMPONENT(T) (its kTypeName names it in messages and in the
// objects the bases create). "Alive" means the cached object has not been destroyed.
//
//   Singleton<T>          Instance: cached, else the first T in the loaded scenes, else a new
//                         object named after T with a T component. Nothing at creation.
//   SingletonMono<T>      registration at creation (Awake): first live one becomes the
//                         instance, a second destroys itself with a warning, then OnAwake.
//   SingletonBind<T>      Instance: cached, else the first T found, else an error and null.
//   SingletonBindAlive<T> as SingletonBind, and the object survives scene loads.
//   SingletonFree<T>      Instance: cached, else the first T found, else a warning and a new one.
//   SingletonFreeAlive<T> as SingletonFree, and the object survives scene loads.
//   SingletonX<T>         Instance: cached, else the first T found, or null; no report.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    if (T* t = cached_.Get()) return t;
    T* found = engine::FindObjectOfType<T>();
    if (!found) {
      auto* go = engine::GameObject::Create(T::kTypeName);
      found = go->template AddComponent<T>();
    }
    cached_ = found;
    return found;
  }
  // Forgets the cached instance (the object itself stays).
  static void Reset() { cached_.Reset(); }
  static bool Exists() { return cached_.Get() != nullptr; }

 private:
  static inline engine::Ref<T> cached_;
};

template <class T>
class SingletonMono : public engine::Component {
 public:
  void Awake() override {
    T* self = static_cast<T*>(this);
    T* live = cached_.Get();
    if (live && live != self) {
      engine::Log::Warning(std::string("[MonoSingleton] Class ") + T::kTypeName + " is initialized multiple times");
      duplicate_ = true;
      engine::GameObject::Destroy(gameObject());
      return;
    }
    if (!live) cached_ = self;
    BeforeOnAwake();
    OnAwake();
  }
  void OnDestroy() override {
    if (!duplicate_ && cached_.Get() == static_cast<T*>(this)) cached_.Reset();
  }
  static bool Exists() { return cached_.Get() != nullptr; }
  static void Reset() { cached_.Reset(); }

 protected:
  virtual void OnAwake() {}
  // The surviving variants mark their object here, before OnAwake.
  virtual void BeforeOnAwake() {}
  bool IsDuplicate() const { return duplicate_; }
  static T* Cached() { return cached_.Get(); }
  static void Cache(T* t) { cached_ = t; }

 private:
  static inline engine::Ref<T> cached_;
  bool duplicate_ = false;
};

template <class T>
class SingletonBind : public SingletonMono<T> {
 public:
  static T* Instance() {
    if (T* t = SingletonMono<T>::Cached()) return t;
    T* found = engine::FindObjectOfType<T>();
    if (!found) {
      engine::Log::Error(std::string("[Singleton] Class ") + T::kTypeName + " must be added to scene before run!");
      return nullptr;
    }
    SingletonMono<T>::Cache(found);
    return found;
  }
};

template <class T>
class SingletonBindAlive : public SingletonBind<T> {
 protected:
  void BeforeOnAwake() override { engine::GameObject::DontDestroyOnLoad(this->gameObject()); }
};

template <class T>
class SingletonFree : public SingletonMono<T> {
 public:
  static T* Instance() {
    if (T* t = SingletonMono<T>::Cached()) return t;
    T* found = engine::FindObjectOfType<T>();
    if (!found) {
      engine::Log::Warning(std::string("[Singleton] Class ") + T::kTypeName + " not found! Create empty instance");
      auto* go = engine::GameObject::Create(T::kTypeName);
      found = go->template AddComponent<T>();
    }
    SingletonMono<T>::Cache(found);
    return found;
  }
};

template <class T>
class SingletonFreeAlive : public SingletonFree<T> {
 protected:
  void BeforeOnAwake() override { engine::GameObject::DontDestroyOnLoad(this->gameObject()); }
};

template <class T>
class SingletonX : public engine::Component {
 public:
  static T* Instance() {
    if (T* t = cached_.Get()) return t;
    T* found = engine::FindObjectOfType<T>();
    if (found) cached_ = found;
    return found;
  }
  static void Reset() { cached_.Reset(); }

 protected:
  static T* Cached() { return cached_.Get(); }
  static void Cache(T* t) { cached_ = t; }

 private:
  static inline engine::Ref<T> cached_;
};

}  // namespace game
