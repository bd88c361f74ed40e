// Base of everything that lives in a scene, and Ref<T>, a weak reference that turns empty
// when its object is destroyed. Keep a Ref (not a raw pointer) to anything that may die
// before you do.
#pragma once

#include <memory>

namespace engine {

class Object {
 public:
  Object() : life_(std::make_shared<bool>(true)) {}
  virtual ~Object() { *life_ = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<bool>& LifeToken() const { return life_; }

 private:
  std::shared_ptr<bool> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Set(p); }
  template <class U>
  Ref(const Ref<U>& o) {
    Set(o.Get());
  }
  Ref& operator=(T* p) {
    Set(p);
    return *this;
  }

  T* Get() const { return (ptr_ && life_ && *life_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  void Set(T* p) {
    ptr_ = p;
    life_ = p ? static_cast<const Object*>(p)->LifeToken() : nullptr;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<bool> life_;
};

}  // namespace engine
