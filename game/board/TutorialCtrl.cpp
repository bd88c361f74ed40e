#include "game/board/TutorialCtrl.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace game {

PW_REGISTER_COMPONENT(TutorialCtrl)

namespace {
TutorialCtrl* gInstance = nullptr;
}

TutorialCtrl* TutorialCtrl::Instance() {
  if (gInstance) return gInstance;
  auto* go = engine::GameObject::Create("TutorialCtrl");
  engine::GameObject::DontDestroyOnLoad(go);
  auto* t = go->AddComponent<TutorialCtrl>();
  gInstance = t;
  return t;
}

void TutorialCtrl::Awake() {
  if (!gInstance) gInstance = this;
}

void TutorialCtrl::OnDestroy() {
  if (gInstance == this) gInstance = nullptr;
}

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
