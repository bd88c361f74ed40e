#include "game/board/TutorialCtrl.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace game {

PW_REGISTER_COMPONENT(TutorialCtrl)

void TutorialCtrl::Awake() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

void TutorialCtrl::Update() {
  actionUpdate.Invoke();
  if (actionUpdateBtn) {
    auto step = actionUpdateBtn;
    step();
  }
  actionUpdateWait.Invoke();
}

void TutorialCtrl::Init() {
  if (inited_) return;
  inited_ = true;
}

void TutorialCtrl::AddTutorial(const std::string& key, std::function<void()> action) {
  ALL_ACTION[key] = std::move(action);
}

void TutorialCtrl::PlayTutorial(const std::string& key) {
  actionUpdate.AddWhile([this, key]() {
    auto it = ALL_ACTION.find(key);
    if (it != ALL_ACTION.end() && it->second) it->second();
    return false;
  });
}

void TutorialCtrl::PlayTutorialStartGame() {}

}  // namespace game
