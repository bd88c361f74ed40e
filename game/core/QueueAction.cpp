#include "game/core/QueueAction.h"

#include <algorithm>

namespace game {

void QueueAction::AddAction(std::shared_ptr<IQueueAction> a) {
  if (a) allAction.push_back(std::move(a));
}

void QueueAction::PlayNext() { queueCurr.reset(); }

void QueueAction::Update() {
  if (queueCurr || allAction.empty()) return;
  std::shared_ptr<IQueueAction> next = allAction.back();
  queueCurr = next;
  next->RunAction();
  // RunAction may have added actions; remove this one by identity.
  auto it = std::find(allAction.begin(), allAction.end(), next);
  if (it != allAction.end()) allAction.erase(it);
}

}  // namespace game
