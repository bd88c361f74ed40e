// The in-game tutorial controller: lives for the whole run, keyed by level and stage. The
// board asks it for the stage's lesson at the end of its start-up. It picks the lesson of a
// stage and runs whatever is registered under its key.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Action.h"
#include "game/core/Singleton.h"

namespace game {

// Lives for the whole run: Instance() finds it or makes it, and it survives scene loads.
class TutorialCtrl : public Singleton<TutorialCtrl> {
  PW_COMPONENT(TutorialCtrl)
 public:
  void Awake() override;
  void Update() override;

  void Init();
  void AddTutorial(const std::string& key, std::function<void()> action);
  void PlayTutorial(const std::string& key);
  void PlayTutorialStartGame();

  // Tutorial keys, each equal to its own name.
  static constexpr const char* TutorialClickScew = "TutorialClickScew";
  static constexpr const char* TutorialClickHole = "TutorialClickHole";
  static constexpr const char* TutorialUnlockItemUnScew = "TutorialUnlockItemUnScew";
  static constexpr const char* TutorialUnlockItemReplay = "TutorialUnlockItemReplay";
  static constexpr const char* TutorialUnlockItemUndo = "TutorialUnlockItemUndo";
  static constexpr const char* TutorialUnlockItemDrilling = "TutorialUnlockItemDrilling";
  static constexpr const char* TutorialFeatureScreen = "TutorialFeatureScreen";
  static constexpr const char* TutorialNotifRotate = "TutorialNotifRotate";

  std::map<std::string, std::function<void()>> ALL_ACTION;
  engine::Action<> actionUpdate;
  std::function<void()> actionUpdateBtn;
  engine::Action<> actionUpdateWait;

 private:
  bool inited_ = false;
};

}  // namespace game
