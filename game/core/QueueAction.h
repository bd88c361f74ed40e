// Serialises things that must not overlap on the home screen after a level: an action runs
// until it reports completion with PlayNext; only then may the next start. The queue is last
// in, first out, and starts at most one action per frame (Update, called by the manager).
// The game manager owns the run's queue and installs it, so the screens reach it here.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace game {

class IQueueAction {
 public:
  virtual ~IQueueAction() = default;
  virtual void RunAction() = 0;
};

class QueueAction {
 public:
  void AddAction(std::shared_ptr<IQueueAction> a);
  // The current action has finished; the next may start on a later Update.
  void PlayNext();
  void Update();

  std::vector<std::shared_ptr<IQueueAction>> allAction;  // in the order added
  std::shared_ptr<IQueueAction> queueCurr;

  // The run's queue, or null when none is installed.
  static QueueAction* Installed() { return installed_; }
  // Installs `q` (null uninstalls); it must live while installed.
  static void Install(QueueAction* q) { installed_ = q; }

 private:
  static inline QueueAction* installed_ = nullptr;
};

// Runs `action` (if set). The level map's walk to a new node uses it.
class ActionAnimMoveTo : public IQueueAction {
 public:
  ActionAnimMoveTo() = default;
  explicit ActionAnimMoveTo(std::function<void()> a) : action(std::move(a)) {}
  void RunAction() override {
    if (action) action();
  }
  std::function<void()> action;
};

}  // namespace game
