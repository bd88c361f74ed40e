// The in-game tutorial controller: lives for the whole run, keyed by level and stage. The
// board asks it for the stage's lesson at the end of its start-up; lessons start one tutorial
// frame later and run from the controller's own per-frame step, so they can drive a paused
// board. Level 1 stage 1 walks the player through the first move with a pointing hand; later
// stages introduce each booster and the tilt feature with a popup, once; stage 6.2 shows a
// tilt hint when its countdown reaches 55 s.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/core/Singleton.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class GameController;

// Lives for the whole run: Instance() finds it or makes it, and it survives scene loads.
class TutorialCtrl : public Singleton<TutorialCtrl> {
  PW_COMPONENT(TutorialCtrl)
 public:
  void Fields(engine::FieldIO& f) override;
  void Awake() override;
  // Runs actionUpdate, actionUpdateBtn, actionUpdateWait (whatever the board's state), then
  // keeps the hand pulsing.
  void Update() override;

  // Hides the hand and registers the eight tutorials; later calls do nothing.
  void Init();
  void AddTutorial(const std::string& key, std::function<void()> action);
  // Runs the tutorial registered under `key` on the controller's next frame.
  void PlayTutorial(const std::string& key);
  // Picks the stage's tutorial from the board controller's level and stage.
  void PlayTutorialStartGame();
  // Shows the hand at world point `w` and follows it; a tap closer than 0.85 to `w` hides the
  // hand and runs `next`. Taps elsewhere do nothing.
  void OnPointWorld(engine::Vec2 w, std::function<void()> next);
  // The pointer's world position through the main camera.
  engine::Vec2 GetMousePosition() const;
  bool IsHandShown() const;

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
  engine::Ref<engine::Transform> transHand;    // the pointing hand (screen space)
  engine::Ref<engine::Text> txtHand;           // its caption
  engine::Ref<engine::Transform> transBubble;  // the caption's bubble at the top of the screen, shown with the hand
  engine::Action<> actionUpdate;
  std::function<void()> actionUpdateBtn;
  engine::Action<> actionUpdateWait;

  static constexpr float radiusCheckDefault = 0.85f;

 private:
  void TutorialClickScewStep();
  void TutorialClickHoleStep();
  void UnlockItem(int typeItem, const char* step);
  void FeatureScreen();
  void NotifRotate();
  void SetCaption(int typeText);
  void PlaceHand(engine::Vec2 world);
  void ShowHand(bool shown);

  bool inited_ = false;
  float pulse_ = 0;
};

}  // namespace game
