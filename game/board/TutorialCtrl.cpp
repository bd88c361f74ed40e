/*
 * Runs the lessons stored as callbacks under string keys; Init must register them before a key is
 * played. A request waits for Update, then its lesson points a hand at a world position until it
 * is tapped, opens a popup over a paused board, or waits for the countdown to show a hint. The
 * first-move lesson chains two pointing steps, locking the board at the start and releasing it at
 * the end. This controller outlives the board, so waiting callbacks hold a Ref to the board
 * controller and test it before use.
 */
#include "game/board/TutorialCtrl.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Events.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataTutorial.h"
#include "game/ui/GameText.h"

namespace game {

PW_REGISTER_COMPONENT(TutorialCtrl)

namespace {
constexpr const char* kStepProperty = "vermo_pr_step";
constexpr float kInputOffTime = 0.3f;  // UI input is off this long after the screw tap
}  // namespace

void TutorialCtrl::Fields(engine::FieldIO& f) {
  f("transHand", transHand);
  f("txtHand", txtHand);
  f("transBubble", transBubble);
}

void TutorialCtrl::Awake() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

void TutorialCtrl::Update() {
  actionUpdate.Invoke();
  if (actionUpdateBtn) {
    // The step clears or replaces actionUpdateBtn once its tap lands; running a copy keeps the
    // closure and its captures alive until it returns.
    auto step = actionUpdateBtn;
    step();
  }
  actionUpdateWait.Invoke();
  // The hand pulses while it points: a gentle press-in every 0.9 s.
  if (engine::Transform* hand = transHand.Get(); hand && hand->gameObject()->activeSelf()) {
    pulse_ += engine::Time::deltaTime;
    // The cosine completes one turn in 0.9 s (2 * pi / 0.9 = 6.9813), so the scale is 1.0 at
    // pulse_ = 0, 0.9 at 0.45 s and 1.0 again at 0.9 s.
    float s = 1.0f - 0.1f * (0.5f - 0.5f * std::cos(pulse_ * 6.9813f));
    hand->SetLocalScale({s, s, 1});
  }
}

void TutorialCtrl::Init() {
  if (inited_) return;
  inited_ = true;
  ShowHand(false);
  AddTutorial(TutorialClickScew, [this]() { TutorialClickScewStep(); });
  AddTutorial(TutorialClickHole, [this]() { TutorialClickHoleStep(); });
  AddTutorial(TutorialUnlockItemUnScew,
              [this]() { UnlockItem(static_cast<int>(TypeItem::ItemUnScew), "Tut_3.1_Unscrew"); });
  AddTutorial(TutorialUnlockItemReplay,
              [this]() { UnlockItem(static_cast<int>(TypeItem::ItemReplay), "Tut_2.1_Replay"); });
  AddTutorial(TutorialUnlockItemUndo, [this]() { UnlockItem(static_cast<int>(TypeItem::ItemUndo), "Tut_1.2_Undo"); });
  AddTutorial(TutorialUnlockItemDrilling,
              [this]() { UnlockItem(static_cast<int>(TypeItem::ItemDrillMachine), "Tut_3.2_DrMachine"); });
  AddTutorial(TutorialFeatureScreen, [this]() { FeatureScreen(); });
  AddTutorial(TutorialNotifRotate, [this]() { NotifRotate(); });
}

void TutorialCtrl::AddTutorial(const std::string& key, std::function<void()> action) {
  // emplace leaves an existing entry alone, so on a duplicate key the first action stays and the
  // new one is dropped.
  if (!ALL_ACTION.emplace(key, std::move(action)).second) engine::Log::Error("ERROR SAME KEY : " + key);
}

void TutorialCtrl::PlayTutorial(const std::string& key) {
  // Returning false drops the callback after one run. The key is looked up then, not when the
  // request is made.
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
  // A pointing step left by a stage that ended mid-lesson does not carry over.
  actionUpdateBtn = nullptr;
  ShowHand(false);
  DataTutorial& tut = GameData::GetData<DataTutorial>();
  const int lv = gc->level, idx = gc->index;
  // This stage checks no done flag, so its lesson plays on each start, as does the hint of level 6
  // stage 2.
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

// ---------------------------------------------------------------- pointing hand

engine::Vec2 TutorialCtrl::GetMousePosition() const {
  engine::Vec2 screen = engine::Input::mousePosition();
  engine::Camera* cam = engine::Camera::main();
  return cam ? cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy() : screen;
}

bool TutorialCtrl::IsHandShown() const {
  engine::Transform* hand = transHand.Get();
  return hand && hand->gameObject()->activeSelf();
}

void TutorialCtrl::ShowHand(bool shown) {
  if (engine::Transform* hand = transHand.Get()) hand->gameObject()->SetActive(shown);
  if (engine::Transform* bubble = transBubble.Get()) bubble->gameObject()->SetActive(shown);
  pulse_ = 0;
}

void TutorialCtrl::PlaceHand(engine::Vec2 world) {
  engine::Transform* hand = transHand.Get();
  engine::Camera* cam = engine::Camera::main();
  if (!hand || !cam) return;
  engine::Vec2 screen = cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
  engine::Canvas* canvas = hand->gameObject()->GetComponentInParent<engine::Canvas>();
  engine::Vec2 ui = canvas ? canvas->ScreenToWorldPoint(screen) : screen;
  // A UI element is placed through its anchored position (layout would undo a raw move).
  auto* rt = hand->gameObject()->rectTransform();
  auto* parent = hand->parent() ? hand->parent()->gameObject()->rectTransform() : nullptr;
  if (rt && parent) {
    engine::Vec2 local = parent->InverseTransformPoint(ui);
    engine::Rect r = parent->rect();
    // Anchored position counts from the anchor point, so its place in the parent's local space is
    // subtracted. With r.x = -540 and width 1080, anchorMin.x = 0.5 gives 0 and leaves local.x as
    // it is; anchorMin.x = 0 gives -540, and local.x = 100 becomes 640.
    engine::Vec2 anchor{r.x + rt->anchorMin().x * r.width, r.y + rt->anchorMin().y * r.height};
    rt->SetAnchoredPosition({local.x - anchor.x, local.y - anchor.y});
  } else {
    hand->SetPosition({ui.x, ui.y, 0});
  }
}

void TutorialCtrl::OnPointWorld(engine::Vec2 w, std::function<void()> next) {
  ShowHand(true);
  PlaceHand(w);
  // There is one slot, so a new target replaces the one before. Placing the hand again each frame
  // keeps it on target if the camera moves.
  actionUpdateBtn = [this, w, next]() {
    PlaceHand(w);
    if (!engine::Input::GetMouseButtonDown(0)) return;
    // A tap off by (0.6, 0.6) is about 0.849 away and counts; one exactly at the radius does not.
    if (engine::Vec2::Distance(GetMousePosition(), w) >= radiusCheckDefault) return;
    ShowHand(false);
    engine::Log::Info("Done 2");
    // Cleared before next runs, because next may point at a new target and a later reset would
    // wipe that step.
    actionUpdateBtn = nullptr;
    if (next) next();
  };
}

void TutorialCtrl::SetCaption(int typeText) {
  if (engine::Text* t = txtHand.Get()) t->SetText(GameText::GetText(static_cast<TypeText>(typeText)));
}

// ---------------------------------------------------------------- the lessons

void TutorialCtrl::TutorialClickScewStep() {
  GameController* gc = engine::FindObjectOfType<GameController>();
  if (!gc || gc->AllElementScew.empty()) return;
  gc->Shell().SetHudContainerShown(*gc, false);  // hidden for the rest of the stage
  engine::Log::Info("Start Game");
  gc->canScewDown = false;
  gc->typeStatusGame = TypeStatusGame::Pause;  // directly: no pause hook, no pause popup
  SetCaption(static_cast<int>(TypeText::TUT_GAMEPLAY_1));
  engine::Ref<GameController> ref = gc;
  OnPointWorld(gc->AllElementScew[0]->transform()->position().xy(), [this, ref]() {
    GameController* g = ref.Get();
    if (!g) return;
    // Both ways out of the wait below must turn the event system on again, even when the board is
    // gone, or UI input would stay off.
    engine::EventSystem::SetEnabled(false);
    // Shared, because the stored callback is not mutable and must keep the remaining time between
    // frames.
    auto left = std::make_shared<float>(kInputOffTime);
    // Update invokes actionUpdateWait after the pointing step, so the wait may be reached in the
    // frame that adds it; without this check one tap could drive the input twice.
    const int64_t startFrame = engine::Time::frameCount;
    actionUpdateWait.AddWhile([this, ref, left, startFrame]() {
      GameController* g2 = ref.Get();
      if (!g2) {
        engine::EventSystem::SetEnabled(true);
        return false;
      }
      if (engine::Time::frameCount == startFrame) return true;  // the tap's own frame ran the input step
      *left -= engine::Time::deltaTime;
      // The board is paused, so its input is stepped from here. With 0.125 s frames the time left
      // goes 0.175, 0.05, -0.075, and the third step requests the hole lesson.
      g2->UpdateInputManually();
      if (*left > 0) return true;
      engine::EventSystem::SetEnabled(true);
      PlayTutorial(TutorialClickHole);
      return false;
    });
    g->UpdateInputManually();  // the same tap lifts the screw under it
    g->Shell().SetUserProperty(kStepProperty, "Tut_1.1_firstscrew");
  });
}

void TutorialCtrl::TutorialClickHoleStep() {
  GameController* gc = engine::FindObjectOfType<GameController>();
  if (!gc) return;
  SetCaption(static_cast<int>(TypeText::TUT_GAMEPLAY_2));
  engine::Log::Info("Start Hole");
  if (gc->AllElementHoleMasks.size() < 3) {
    engine::Log::Error("[TutorialCtrl] the stage has fewer than three holes; the walk-through ends here");
    // The screw lesson left the board paused, so this exit has to release it too; otherwise play
    // would stay locked.
    gc->typeStatusGame = TypeStatusGame::Play;
    gc->canScewDown = true;
    return;
  }
  engine::Ref<GameController> ref = gc;
  OnPointWorld(gc->AllElementHoleMasks[2]->transform()->position().xy(), [ref]() {
    GameController* g = ref.Get();
    if (!g) return;
    g->UpdateInputManually();  // the lifted screw goes in when the move is legal
    // The tap is handled while the lesson's lock still holds; normal play resumes whether or not
    // the screw went in.
    g->typeStatusGame = TypeStatusGame::Play;
    g->canScewDown = true;
  });
}

void TutorialCtrl::UnlockItem(int typeItem, const char* step) {
  GameController* gc = engine::FindObjectOfType<GameController>();
  if (!gc) return;
  // Pause kind 1 stops the board without the pause popup that kind 0 opens, leaving the screen to
  // the unlock popup.
  gc->PauseGame(1);
  gc->Shell().ShowUnlockItemPopup(static_cast<TypeItem>(typeItem));
  gc->Shell().SetUserProperty(kStepProperty, step);
}

void TutorialCtrl::FeatureScreen() {
  GameController* gc = engine::FindObjectOfType<GameController>();
  if (!gc) return;
  gc->PauseGame(1);
  gc->Shell().ShowUnlockFeaturePopup();
  GameData::GetData<DataTutorial>().DoneTutorial(Tutorial::FeatureScreen);  // tilt is on from now on
  gc->Shell().SetUserProperty(kStepProperty, "Tut_4.1_Rotate");
}

void TutorialCtrl::NotifRotate() {
  engine::Ref<GameController> ref = engine::FindObjectOfType<GameController>();
  actionUpdateWait.AddWhile([ref]() {
    GameController* gc = ref.Get();
    if (!gc) return false;  // the stage ended first
    // True keeps the callback waiting: 55.4 waits, while 55 or less shows the warning once and
    // ends it.
    if (gc->timeUpdate > 55) return true;
    gc->ShowWarning(TypeText::GAMEPLAY_WARNING_ROTATE, 3);
    return false;
  });
}

}  // namespace game
