#include "game/board/TutorialCtrl.h"

#include "engine/scene/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/core/GameAction.h"
#include "game/board/GameController.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataTutorial.h"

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
    if (it != ALL_ACTION.end() && it->second)
      it->second();
    else
      engine::Log::Warning("[TutorialCtrl] no tutorial registered under " + key);
    return false;
  });
}

void TutorialCtrl::PlayTutorialStartGame() {
  GameController* gc = engine::FindObjectOfType<GameController>();
  if (!gc) return;
  DataTutorial& tut = GameData::GetData<DataTutorial>();
  const int lv = gc->level, idx = gc->index;
  if (lv == 1 && idx == 1) {
    engine::Log::Info("Play Scew");
    PlayTutorial(TutorialClickScew);
  } else if (lv == 1 && idx == 2 && !tut.IsUnlockItemUndo) {
    PlayTutorial(TutorialUnlockItemUndo);
    tut.DoneTutorial(Tutorial::Undo);
  } else if (lv == 2 && idx == 1 && !tut.IsUnlockItemReplay) {
    PlayTutorial(TutorialUnlockItemReplay);
  } else if (lv == 3 && idx == 1 && !tut.IsUnlockItemUnScew) {
    PlayTutorial(TutorialUnlockItemUnScew);
  } else if (lv == 3 && idx == 2 && !tut.IsUnlockItemDrilling) {
    PlayTutorial(TutorialUnlockItemDrilling);
  } else if (lv == 4 && idx == 1 && !tut.IsIntroFeaureScreen) {
    PlayTutorial(TutorialFeatureScreen);
    GameAction::ActionUpdateDataPlayer.Invoke(GameData::GetData<DataPlayer>());
  } else if (lv == 6 && idx == 2) {
    PlayTutorial(TutorialNotifRotate);
  }
}

}  // namespace game
