// The controller of one level stage: set-up of the board from the scene, the per-frame
// routine (effects, hard-level hold, undo replay, boosters, nudge and no-moves watch, one
// physics step, countdown and win check, HUD timer, screw-move input), the area queries that
// decide which screw and which hole a tap means, win / loss / pause / resume, undo records
// and boosters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/board/BoardTypes.h"
#include "game/core/TypeItem.h"
#include "game/ui/GameText.h"

namespace engine {
class RectTransform;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class BaseElement;
class ElementPlate;
class ElementScrew;
class ElementHoleMask;
class ElementKey;
class BaseItem;
class ScreenGamePlay;
class BoardShell;

// One undo step: true while it still has work to do.
using ActionRecord = std::function<bool()>;
using Record = std::vector<ActionRecord>;

class GameController : public engine::Component {
  PW_COMPONENT(GameController)
 public:
  GameController();
  ~GameController() override;
  void Fields(engine::FieldIO& f) override;
  // Fits the scene's camera as the scene goes live, so its first frame (drawn under the
  // loading overlay, before the level is set up) already draws the board at the size it keeps.
  void Awake() override;
  // The per-frame callback: the routine, then the developer key O.
  void Update() override;

  // What this controller calls above the board (scene loads, HUD and popups, ads, analytics):
  // the shell handed by SetShell, else the installed one.
  BoardShell& Shell();
  // `shell` must outlive this controller and the callbacks it hands out (ads, delays); null
  // returns to the installed shell.
  void SetShell(BoardShell* shell) { shell_ = shell; }
  // Plays a sound effect by clip name through the sound manager, if there is one.
  static void PlaySound(const std::string& name);

  // ---- level set-up
  void Intialize(int level, int index, float timeMax);
  void InitCam();
  // The camera's size for the screen, the safe area and the banner; false without a camera.
  bool FitCamera(bool log);
  void InitEvt(float timeMax);
  void InitUI();
  void InitLevel();

  // ---- input and queries
  void UpdateInputManually();
  void DoUpdateDrag();
  BaseElement* GetScew(engine::Vec2 p, float radius);
  ElementHoleMask* GetMainHole(engine::Vec2 p, float radius);
  bool IsScrewAvail(engine::Vec2 p, float radius, ElementHoleMask*& holeCanScrew);
  bool IsClearPlate(engine::Vec2 p, float radius);
  bool IsScewChange(engine::Vec2 p, float radius, ElementScrew*& scewReplace);
  ElementScrew* GetELementScew(engine::Vec2 p, float radius);
  std::vector<ElementHoleMask*> GetAllMainHole() const;
  bool CheckHoleAds();
  engine::Vec2 GetMousePosition() const;
  engine::RectTransform* ShowEff(const std::string& name, float timeDelay);
  // The effect "EffWaringOutHole" with the no-moves warning text.
  void ShowWarningMoves(float time);
  // The effect "EffWaringOutHole" for `time` seconds with the text of `key`.
  void ShowWarning(TypeText key, float time);

  // ---- physics, win and loss
  void UpdatePhysics2D();
  void ShakePhysics2D();
  void UpdateSmt();
  void UpdateInput();
  void UpdateWinLose();
  void CheckRemainHole();
  bool IsRemainHole();
  void WinGame();
  void LoseGame();
  void PauseGame(int type);
  void ResumeGame();
  void ResetLevel(int indexLevel);
  void ResetLevelNow(int indexLevel);

  // ---- undo records
  void CreateNewRecord();
  bool IsAvailRecord(Record& record);
  void Undo();
  bool UpdateRecord();

  // ---- boosters
  void DoUseItem(TypeItem type);
  bool UpdateItem();
  bool DoDrillingDown(engine::Vec2 p);
  bool IsClearAll(engine::Vec2 p, float radius);

  // Whether the tilt gravity feature is on (tutorial flag and a phone).
  static bool IsTiltOn();
  // Ends holding when `s` is the lifted screw (the unscrew booster took it).
  void ForgetScrew(ElementScrew* s);
  // Builds the timer label text: minutes (0..59) and seconds, two digits each.
  static std::string FormatTime(float seconds);

  // ---- authored per stage
  float timeUpdate = 0;
  bool canScewDown = true;
  bool hardLevel = false;

  // ---- state
  int level = 0;
  int index = 0;
  int cScew = 0;  // move count reported with the stage-1 win
  TypeStatusGame typeStatusGame = TypeStatusGame::Over;

  std::vector<ElementHoleMask*> AllElementHoleMasks;
  std::vector<ElementScrew*> AllElementScew;
  std::vector<ElementPlate*> AllElementPlate;
  std::vector<ElementKey*> AllElementKey;

  // A screw of this board: screws are never destroyed one by one, they go with the board's scene.
  ElementScrew* holdScrew = nullptr;
  std::function<void()> actionUpdateDrag;
  std::function<void(engine::Vec2)> actionUpdateItem;
  std::function<void()> actionUpdate;
  std::function<void()> actionUpdateRecord;
  engine::Action<> actionUpdateUI;
  engine::Action<> actionUpdateAllways;
  std::function<void()> actionUpdateSmt;
  std::function<void()> actionUpdateWaring;

  Record recordCurr;
  std::vector<Record> stackRecord;  // newest at the back

  // The HUD shown by InitUI; a panel of the stage's ScreenUI, which may destroy it first.
  engine::Ref<ScreenGamePlay> screenGamePlay;

 private:
  void Routine();
  void HoldingHandler();
  void PutDown(ElementScrew* s);
  // A tapped board hole the lifted screw cannot go to: the screw's head shakes, the hole
  // flashes and a dull knock sounds. Changes nothing on the board.
  void RefuseMove(ElementHoleMask* hole);
  void StartSettle(bool endHolding);
  void OnPause(int type);
  void OnResume();
  void OnGameOver();
  void OnWinGame();
  void WinStage2Next(int lvCurr);

  // The HUD and popups, through the shell.
  void ShowHud();
  void SetHudAnim(bool active);
  void SetHudTimer(const std::string& text);
  void SetWarringShown(bool shown);
  void ShowPausePopup();
  void ShowLosePopup(float bonusTime);
  void ShowWinPopup(int level);
  void ShowUnlockScewPopup(std::function<void()> done);
  void ShowBonusItemPopup(TypeItem typeItem);
  void HideAllPopups();
  engine::Transform* PopupRoot();

  std::vector<engine::Subscription> hookSubs_;
  BoardShell* shell_ = nullptr;

  float offsetSnap = 0.075f;
  std::function<void()> actionSettle;  // the settle step that takes the frame after a move
  engine::Ref<engine::GameObject> grayCamera;
  engine::Ref<engine::GameObject> mainCamera;
};

}  // namespace game
