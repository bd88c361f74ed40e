// Action<Args...>: a multicast callback. Members run in the order they were added.
// Invocation runs on a snapshot of the members, so a member may add or remove members
// (itself included) while it runs; a member removed during an invocation is not called
// afterwards in that invocation. Subscribe() hands back an RAII Subscription that removes
// the member when it is destroyed, so a component that keeps its Subscription as a field
// can never be called after it is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct ActionSlotBase {
  uint64_t id = 0;
  bool live = true;
};
struct ActionStateBase {
  virtual ~ActionStateBase() = default;
  virtual void RemoveId(uint64_t id) = 0;
};
}  // namespace detail

// Removes its member from its action when destroyed (or on Reset). Movable, not copyable.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::ActionStateBase> state, uint64_t id) : state_(std::move(state)), id_(id) {}
  Subscription(Subscription&& o) noexcept : state_(std::move(o.state_)), id_(o.id_) { o.id_ = 0; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      state_ = std::move(o.state_);
      id_ = o.id_;
      o.id_ = 0;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (id_ != 0) {
      if (auto s = state_.lock()) s->RemoveId(id_);
    }
    id_ = 0;
    state_.reset();
  }
  bool Active() const { return id_ != 0 && !state_.expired(); }

 private:
  std::weak_ptr<detail::ActionStateBase> state_;
  uint64_t id_ = 0;
};

template <class... Args>
class Action {
 public:
  using Fn = std::function<void(Args...)>;
  using Id = uint64_t;

  Action() : state_(std::make_shared<State>()) {}
  // Copying an action copies nothing: hooks are identities, not values.
  Action(const Action&) : Action() {}
  Action& operator=(const Action&) { return *this; }

  // Adds a member; returns its id for Remove.
  Id Add(Fn fn) {
    auto slot = std::make_shared<Slot>();
    slot->id = ++state_->nextId;
    slot->fn = std::move(fn);
    state_->slots.push_back(slot);
    return slot->id;
  }
  // Adds a member that stays while it returns true and removes itself when it returns false.
  Id AddWhile(std::function<bool(Args...)> fn) {
    auto holder = std::make_shared<Id>(0);
    std::weak_ptr<State> weak = state_;
    *holder = Add([fn = std::move(fn), holder, weak](Args... a) {
      if (!fn(a...)) {
        if (auto s = weak.lock()) s->RemoveId(*holder);
      }
    });
    return *holder;
  }
  // Adds a member owned by the returned token.
  [[nodiscard]] Subscription Subscribe(Fn fn) {
    Id id = Add(std::move(fn));
    return Subscription(std::weak_ptr<detail::ActionStateBase>(state_), id);
  }
  void Remove(Id id) { state_->RemoveId(id); }
  void Clear() {
    for (auto& s : state_->slots) s->live = false;
    state_->slots.clear();
  }
  bool Empty() const { return state_->slots.empty(); }
  bool HasListeners() const { return !Empty(); }
  size_t Count() const { return state_->slots.size(); }

  void Invoke(Args... args) const {
    if (state_->slots.empty()) return;
    auto snapshot = state_->slots;  // members added while running wait for the next call
    for (auto& s : snapshot) {
      if (s->live) s->fn(args...);
    }
  }
  void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

 private:
  struct Slot : detail::ActionSlotBase {
    Fn fn;
  };
  struct State : detail::ActionStateBase {
    std::vector<std::shared_ptr<Slot>> slots;
    uint64_t nextId = 0;
    void RemoveId(uint64_t id) override {
      for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i]->id == id) {
          slots[i]->live = false;
          slots.erase(slots.begin() + static_cast<long>(i));
          return;
        }
      }
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
