/*
 * Runs one stage of a screw puzzle: it fits the camera, prepares the placed elements, then works
 * as a per-frame state machine built from replaceable callbacks. Intialize has to run first, since
 * Update does nothing until InitEvt sets actionUpdate. Routine gives a frame to an undo replay or
 * a booster if one is active, and otherwise to physics, the win and loss test and the player's
 * move. A move passes from DoUpdateDrag to HoldingHandler through holdScrew and actionUpdateDrag.
 * Status changes go out as GameAction events, and the handlers subscribed here answer with popups,
 * sounds and timed follow-ups in actionUpdateAllways.
 */
#include "game/board/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Events.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/EditorPlate.h"
#include "game/board/Elements.h"
#include "game/board/Items.h"
#include "game/board/TutorialCtrl.h"
#include "game/core/GameAction.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataShop.h"
#include "game/data/DataTutorial.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UIUtilities.h"

namespace game {

PW_REGISTER_COMPONENT(GameController)

using engine::Log;
using engine::Vec2;
using engine::Vec3;

namespace {

// Two decimals per axis. snprintf stops at the buffer's size, so huge coordinates shorten the text
// instead of overrunning it.
std::string VecText(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

// Level 12 with index 2 gives "12_2", the form used in the start, end and item logs.
std::string LevelText(int level, int index) { return std::to_string(level) + "_" + std::to_string(index); }

// Accepts a null collider and one without an object; both give null, as does an object with no
// element on it.
BaseElement* ElementOf(engine::Collider2D* c) {
  return c && c->gameObject() ? c->gameObject()->GetComponent<BaseElement>() : nullptr;
}

// Compares the typeElement field rather than the C++ class, because ElementPlate objects can also
// carry the kind BasketPlate, which the rules treat differently.
bool IsKind(engine::Collider2D* c, TypeElement kind) {
  BaseElement* e = ElementOf(c);
  return e && e->typeElement == kind;
}

// Runs a nullable step through a copy, so the step may replace or empty its own field.
template <class F, class... A>
void RunStep(const F& field, A... args) {
  if (!field) return;
  // Assigning to a std::function destroys the target it holds, so without the copy a step that
  // clears its field would lose its captures while still running.
  auto copy = field;
  copy(args...);
}

DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

void RaiseUpdateDataPlayer() {
  if (GameAction::ActionUpdateDataPlayer.HasListeners()) GameAction::ActionUpdateDataPlayer.Invoke(Player());
}

}  // namespace

GameController::GameController() = default;
GameController::~GameController() = default;

// A shell set on this controller wins; otherwise the installed one is used. Popups, level loading
// and logging go through here.
BoardShell& GameController::Shell() { return shell_ ? *shell_ : BoardShell::Installed(); }

// With no SoundManager instance the request is dropped and play goes on.
void GameController::PlaySound(const std::string& name) {
  if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip(name);
}

// ================================================================ HUD and popups

void GameController::ShowHud() { Shell().ShowHud(*this); }
void GameController::SetHudAnim(bool active) { Shell().SetHudAnim(*this, active); }
void GameController::SetHudTimer(const std::string& text) { Shell().SetHudTimer(*this, text); }
void GameController::SetWarringShown(bool shown) { Shell().SetWarringShown(*this, shown); }
void GameController::ShowPausePopup() { Shell().ShowPausePopup(); }
void GameController::ShowLosePopup(float bonusTime) { Shell().ShowLosePopup(bonusTime); }
void GameController::ShowWinPopup(int lv) { Shell().ShowWinPopup(lv); }
void GameController::ShowUnlockScewPopup(std::function<void()> done) { Shell().ShowUnlockScewPopup(std::move(done)); }
void GameController::ShowBonusItemPopup(TypeItem typeItem) { Shell().ShowBonusItemPopup(typeItem); }
void GameController::HideAllPopups() { Shell().HideAllPopups(); }
engine::Transform* GameController::PopupRoot() { return Shell().PopupRoot(); }

void GameController::Fields(engine::FieldIO& f) {
  // timeUpdate is the countdown in seconds: UpdateWinLose drains it and the HUD shows it. The
  // set-up code does not assign it, so the stage starts from the value it already holds.
  f("timeUpdate", timeUpdate);
  f("canScewDown", canScewDown);
  f("hardLevel", hardLevel);
}

void GameController::Update() {
  if (!actionUpdate) return;  // not initialised yet: nothing per frame
  RunStep(actionUpdate);
  if (engine::Input::GetKeyDown(engine::Key::O)) ShowWarningMoves(1.5f);
}

// ================================================================ set-up

void GameController::Intialize(int lv, int idx, float timeMax) {
  level = lv;
  index = idx;
  InitCam();
  InitEvt(timeMax);
  InitUI();
  InitLevel();
  RaiseUpdateDataPlayer();
  // Play is set once the elements are ready, because Routine skips moves, physics and the win test
  // in any other status.
  typeStatusGame = TypeStatusGame::Play;
  TutorialCtrl::Instance()->PlayTutorialStartGame();
  Shell().LogStartGame(LevelText(level, index));
}

void GameController::Awake() {
  // The backgrounds that cover the view follow the fitted camera in the same frame (they fit
  // again as the level starts), so the first frame draws them at the screen's size.
  if (FitCamera(false))
    for (FullScreenSprite* s : engine::FindObjectsOfType<FullScreenSprite>()) s->Init();
}

void GameController::InitCam() {
  if (!FitCamera(true)) Log::Error("[GameController] no main camera to fit");
}

// Sets the orthographic size so the play area fits the screen, and returns false with nothing
// changed when there is no main camera. The view is measured with the camera's present size, so a
// second call starts from the result of the first.
bool GameController::FitCamera(bool log) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  // The shell's insets are divided by 100 before they join a size in world units: 50 + 30 + 150
  // adds 2.3.
  float insets =
      (Shell().GetUpSafeArea() + Shell().GetBottomSafeArea() + static_cast<float>(Shell().GetHeightBanner())) / 100.0f;
  float w = static_cast<float>(engine::Device::screenWidth());
  float h = static_cast<float>(engine::Device::screenHeight());
  Vec3 corner = cam->ScreenToWorldPoint({w, h, 0});
  Vec3 centre = cam->transform()->position();
  // The offset from the view's centre to its corner is half the view, hence the doubling.
  Vec3 real{(corner.x - centre.x) * 2, (corner.y - centre.y) * 2, 0};
  if (log) Log::Info("Size Real : " + VecText(real));
  // An orthographic size is half the view's height, so half the width is size times w / h. Solving
  // for a half width of 5.4 gives 9.6 on 1080x1920 and 12 on 1080x2400. The w and h tests also
  // keep the division from a zero.
  float widthFit = (real.x <= 10.8f && w > 0 && h > 0) ? 5.4f / (w / h) : 0.0f;
  float heightFit = real.y > 20.0f ? 0.0f : 10.0f + insets;
  // The larger size satisfies both needs. On 1080x1920 with no insets and a small enough authored
  // view, 9.6 and 10 give 10, so the height decides; on 1080x2400 the width's 12 wins.
  float size = std::max(widthFit, heightFit);
  // A view both wider than 10.8 and taller than 20 gives no fit: keep the authored size.
  if (size > 0) cam->orthographicSize = size;
  if (log) Log::Info("Size Cam : " + VecText(cam->ScreenToWorldPoint({100, 100, 100})));
  return true;
}

void GameController::InitEvt(float /*timeMax*/) {
  // The handlers test this reference before each call, so an event raised after the controller is
  // gone does nothing.
  engine::Ref<GameController> self = this;
  hookSubs_.clear();
  hookSubs_.push_back(GameAction::ActionPause.Subscribe([self](int type) {
    if (self) self->OnPause(type);
  }));
  hookSubs_.push_back(GameAction::ActionGameOver.Subscribe([self]() {
    if (self) self->OnGameOver();
  }));
  hookSubs_.push_back(GameAction::ActionWinGame.Subscribe([self]() {
    if (self) self->OnWinGame();
  }));
  hookSubs_.push_back(GameAction::ActionResumeGame.Subscribe([self]() {
    if (self) self->OnResume();
  }));
  // Setting this field is what starts the per-frame work.
  actionUpdate = [this]() { Routine(); };
}

std::string GameController::FormatTime(float seconds) {
  // Whole seconds of the span, fractions dropped; a spent countdown shows 00:00.
  long total = seconds > 0 ? static_cast<long>(seconds) : 0;
  char buf[16];
  // 125.9 seconds become 125 and print as 02:05. Minutes are taken modulo 60, so the text stays
  // five characters long and fits the buffer.
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", (total / 60) % 60, total % 60);
  return buf;
}

void GameController::InitUI() {
  if (engine::GameObject* ui = GameUtilities::GetInstantiatePrebGame("UIGAME")) {
    ui->transform()->SetPosition({0, 0, 0});
    ui->SetActive(true);
  }
  ShowHud();
  actionUpdateUI.Add([this]() { SetHudTimer(FormatTime(timeUpdate)); });
  // One call right away shows the starting time on the HUD; later calls come from Routine, after
  // the countdown has moved.
  actionUpdateUI.Invoke();
  if (hardLevel) {
    PlaySound("Warring");
    engine::RectTransform* eff = ShowEff("EffWarring", 2.0f);
    engine::Ref<engine::GameObject> effObj = eff ? eff->gameObject() : nullptr;
    // Holds the stage back while the warning is on screen: Routine returns early as long as
    // ActionStartGame has entries. ShowEff destroys the effect after its 2 seconds, the reference
    // turns empty and the entry drops out. If the effect could not be made, the reference is empty
    // from the start and the wait ends on its first call.
    GameAction::ActionStartGame.AddWhile([effObj]() { return static_cast<bool>(effObj); });
  }
}

namespace {
// Leaves out (deactivates) the elements of one kind beyond `most`, with one diagnostic.
template <class T>
void LeaveOutBeyond(size_t most, const char* what) {
  auto all = engine::FindObjectsOfType<T>();
  if (all.size() <= most) return;
  Log::Error("[GameController] the stage holds " + std::to_string(all.size()) + " " + what + ", more than the " +
             std::to_string(most) + " a stage may hold; the rest are left out");
  // Which elements stay follows the order of the search result. With 12 found and a cap of 10,
  // entries 10 and 11 are switched off.
  for (size_t i = most; i < all.size(); ++i) all[i]->gameObject()->SetActive(false);
}
}  // namespace

void GameController::InitLevel() {
  if (engine::GameObject* base = engine::GameObject::Find("Obj Base")) base->SetActive(false);
  // The caps are applied before the lists below are gathered.
  LeaveOutBeyond<ElementPlate>(GameCfg::maxPlates, "plates");
  LeaveOutBeyond<ElementScrew>(GameCfg::maxScrews, "screws");
  LeaveOutBeyond<ElementHoleMask>(GameCfg::maxHoles, "holes");

  AllElementKey = engine::FindObjectsOfType<ElementKey>();
  // A key locks its screw: GetScew then refuses to lift it and IsScewChange passes over it.
  for (ElementKey* key : AllElementKey) {
    if (key->elementScew)
      key->elementScew->isLock = true;
    else
      Log::Warning("[GameController] key " + key->gameObject()->name() + " has no screw");
  }

  AllElementPlate = engine::FindObjectsOfType<ElementPlate>();
  for (ElementPlate* plate : AllElementPlate) {
    if (EditorPlate* ed = plate->GetEditorPlate())
      ed->DoCreateBodyPlate();
    else
      Log::Warning("[GameController] plate " + plate->gameObject()->name() + " has no EditorPlate");
    plate->RegisterGame(this);
    plate->Intialize();
  }

  auto skin = GameData::GetData<DataShop>().GetSpriteScew();
  for (ElementScrew* screw : engine::FindObjectsOfType<ElementScrew>()) {
    screw->Intialize(skin);
    if (EditorPlate* ed = screw->GetEditorPlate())
      ed->DoCreateScrewDown();
    else
      Log::Warning("[GameController] screw " + screw->gameObject()->name() + " has no EditorPlate");
    screw->RegisterGame(this);
  }

  // Screws flagged visibleOnPlay stay out of this list, and so out of the undo records that
  // CreateNewRecord gathers from it.
  AllElementScew.clear();
  for (ElementScrew* screw : engine::FindObjectsOfType<ElementScrew>())
    if (!screw->visibleOnPlay) AllElementScew.push_back(screw);

  AllElementHoleMasks = engine::FindObjectsOfType<ElementHoleMask>();
  // Undo steps from an earlier set-up must not be replayed on this stage's elements.
  stackRecord.clear();
  recordCurr.clear();

  if (engine::GameObject* board = engine::GameObject::Find("Board")) {
    auto sprite = GameData::GetData<DataShop>().GetSpriteBoard();
    auto* sr = board->GetComponent<engine::SpriteRenderer>();
    if (sr && sprite) sr->sprite = sprite;
  } else {
    Log::Warning("[GameController] the stage has no object named Board");
  }
  // Overlap queries work on the physics side's positions, so the elements just placed are pushed
  // there before the first tap or simulation step.
  engine::Physics2D::SyncTransforms();
}

// ================================================================ per-frame routine

void GameController::Routine() {
  // Runs first and in any status, so effects, the refusal shake and the delays after a win keep
  // going while the stage is paused or over.
  actionUpdateAllways.Invoke();
  // While a start entry is waiting, neither the countdown nor the physics moves.
  if (!GameAction::ActionStartGame.Empty()) {
    GameAction::ActionStartGame.Invoke();
    return;
  }
  if (typeStatusGame != TypeStatusGame::Play) return;
  // An undo replay takes the whole frame, and so does a booster on the next line: the clock, the
  // physics and the moves stand still meanwhile.
  if (UpdateRecord()) return;
  if (UpdateItem()) return;
  // The order counts here. The shake sets gravity before the physics step uses it, the win test
  // sees the positions that step produced, and the HUD then shows the reduced time.
  UpdateSmt();
  UpdateInput();
  UpdatePhysics2D();
  UpdateWinLose();
  actionUpdateUI.Invoke();
  // A stage that was just won or lost takes no more moves.
  if (typeStatusGame != TypeStatusGame::Play) return;
  if (actionUpdateDrag)
    RunStep(actionUpdateDrag);
  else
    DoUpdateDrag();
}

void GameController::UpdateInput() {
  if (engine::Input::GetKeyDown(engine::Key::A)) Log::Info("Mouse : " + VecText(Vec3(GetMousePosition(), 0)));
  if (engine::Input::GetKeyDown(engine::Key::Q)) WinGame();
}

// Advances the move logic alone, by the same choice Routine makes at its end, and leaves the clock
// and the physics as they are.
void GameController::UpdateInputManually() {
  if (actionUpdateDrag)
    RunStep(actionUpdateDrag);
  else
    DoUpdateDrag();
}

Vec2 GameController::GetMousePosition() const {
  Vec2 screen = engine::Input::mousePosition();
  engine::Camera* cam = engine::Camera::main();
  // Without a main camera the result stays in screen units.
  if (!cam) return screen;
  return cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
}

// ================================================================ screw moves

void GameController::DoUpdateDrag() {
  // The idle state of a move, run while actionUpdateDrag is empty. A tap that finds a liftable
  // screw raises it and hands the following frames to HoldingHandler.
  if (!engine::Input::GetMouseButtonDown(0)) return;
  if (engine::EventSystem::PressTaken()) return;  // a HUD or popup control took the tap
  // A tap on a locked hole opens the unlock popup and is used up, so it must not lift a screw as
  // well.
  if (CheckHoleAds()) return;
  auto* s = dynamic_cast<ElementScrew*>(GetScew(GetMousePosition(), GameCfg::radiusCheckDefault));
  if (!s) return;
  holdScrew = s;
  s->SetSortingOrder(1);
  s->PlayAnim(TypeAnim::ScrewUp);
  PlaySound("ScewUp");
  // A wait left from an earlier move would otherwise run first in HoldingHandler and could end
  // this hold at once.
  actionSettle = nullptr;
  actionUpdateDrag = [this]() { HoldingHandler(); };
}

// Resets the look of a lifted screw: head offset, drawing order and animation. The screw's own
// position is untouched, so it goes back where it stood. Clearing or replacing holdScrew is left
// to the caller.
void GameController::PutDown(ElementScrew* s) {
  if (!s) return;
  if (engine::Transform* head = s->imgFakeScrew()) head->SetLocalPosition({0, 0, 0});
  s->SetSortingOrder(0);
  s->PlayAnim(TypeAnim::ScewDown);
}

void GameController::StartSettle(bool endHolding) {
  // Starting from zero, the wait is over on its first run: 0 minus a frame of 0.016 is not above
  // 0. It therefore costs one frame, in which HoldingHandler reads no tap.
  auto delay = std::make_shared<float>(0.0f);
  actionSettle = [this, delay, endHolding]() {
    if (*delay - engine::Time::deltaTime > 0) {
      *delay -= engine::Time::deltaTime;
      return;
    }
    actionSettle = nullptr;
    // True ends the hold and returns to idle. False is for a swap, where the hold goes on with the
    // newly lifted screw.
    if (endHolding) {
      actionUpdateDrag = nullptr;
      holdScrew = nullptr;
    }
  };
}

void GameController::HoldingHandler() {
  // The frame that finishes a settle also returns here, so the tap that caused it cannot count
  // twice.
  if (actionSettle) {
    RunStep(actionSettle);
    return;
  }
  Log::Info("Check");
  if (!engine::Input::GetMouseButtonDown(0)) return;
  if (engine::EventSystem::PressTaken()) return;
  if (CheckHoleAds()) return;
  if (!holdScrew) {  // the lifted screw is gone: back to idle
    actionUpdateDrag = nullptr;
    return;
  }
  Vec2 p = GetMousePosition();

  ElementScrew* other = nullptr;
  // Tapping another unlocked screw swaps the hold: the old screw goes back down and the other
  // rises in its place. This is tested before the holes.
  if (IsScewChange(p, GameCfg::radiusDefault, other)) {
    PutDown(holdScrew);
    other->SetSortingOrder(1);
    other->PlayAnim(TypeAnim::ScrewUp);
    holdScrew = other;
    StartSettle(false);
    return;
  }

  ElementHoleMask* hole = nullptr;
  if (IsScrewAvail(p, GameCfg::radiusDefault, hole)) {
    // Restarts the watch for a board with no free hole; its first check comes 3 seconds later,
    // well after this screw has moved.
    CheckRemainHole();
    PlaySound("ScewDown");
    ShakePhysics2D();
    // The record has to be taken before SetPosition below; afterwards the old place of the screw
    // would be lost to undo.
    CreateNewRecord();
    ElementScrew* s = holdScrew;
    if (engine::Transform* head = s->imgFakeScrew()) head->SetLocalPosition({0, 0, 0});
    Vec3 hp = hole->transform()->position();
    // The screw takes the hole's x and y with z at 0. Its head was reset just before, so head and
    // body line up again.
    s->transform()->SetPosition({hp.x, hp.y, 0});
    s->SetSortingOrder(0);
    Log::Info("Screw");
    s->PlayAnim(TypeAnim::ScewDown);
    // Makes the physics see the screw in its new hole before the next overlap query or simulation
    // step.
    engine::Physics2D::SyncTransforms();
    StartSettle(true);
    return;
  }

  // The distance is taken to the screw's own position, which lifting does not change in this code.
  // A tap near it puts the screw back, provided canScewDown allows that.
  bool nearLifted = Vec2::Distance(p, holdScrew->transform()->position().xy()) < GameCfg::radiusCheckDefault;
  if (nearLifted && canScewDown) {
    PlaySound("ScewDown");
    PutDown(holdScrew);
    StartSettle(true);
    return;
  }
  if (!nearLifted)
    if (ElementHoleMask* refused = GetMainHole(p, GameCfg::radiusDefault); refused && !refused->isLock)
      RefuseMove(refused);
}

void GameController::RefuseMove(ElementHoleMask* hole) {
  PlaySound("HitWood");
  constexpr float kTime = 0.35f;
  // The shake lasts several frames, in which the head or the ring may be destroyed, so both are
  // held as references and tested on each run.
  engine::Ref<engine::Transform> head = holdScrew ? holdScrew->imgFakeScrew() : nullptr;
  engine::Ref<engine::SpriteRenderer> ring = hole->imgHole1;
  engine::Color base = ring ? ring->color : engine::Color::White();
  auto t = std::make_shared<float>(0.0f);
  actionUpdateAllways.AddWhile([head, ring, base, t]() {
    *t += engine::Time::deltaTime;
    // Clamping to 1 makes the last run land on exact end values: rotation 0 and the colour held in
    // base.
    float k = std::min(*t / kTime, 1.0f);
    // Three swings that die away, and a red flash that fades back to the hole's colour.
    if (head) head->SetLocalRotation(k < 1 ? 14.0f * (1 - k) * std::sin(k * 6 * 3.14159265f) : 0.0f);
    if (ring) {
      float f = 1 - k;
      // At the start f is about 1, so red goes to full while green and blue drop to 35 percent;
      // halfway through, green and blue are at 67.5 percent.
      ring->color = {base.r + (1.0f - base.r) * f, base.g * (1 - 0.65f * f), base.b * (1 - 0.65f * f), base.a};
    }
    return k < 1;
  });
}

// Ends a hold whose screw is going away. Another screw or null changes nothing. The three fields
// are cleared together so no later frame acts on the lost screw or a leftover wait.
void GameController::ForgetScrew(ElementScrew* s) {
  if (!s || holdScrew != s) return;
  holdScrew = nullptr;
  actionUpdateDrag = nullptr;
  actionSettle = nullptr;
}

BaseElement* GameController::GetScew(Vec2 p, float radius) {
  std::vector<BaseElement*> found;
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius))
    if (IsKind(c, TypeElement::Screw)) found.push_back(ElementOf(c));
  Log::Info("ELement Scew : " + std::to_string(found.size()));
  if (found.empty()) return nullptr;
  // Nearest first; the stable sort keeps the query's order for equal distances.
  std::stable_sort(found.begin(), found.end(), [p](BaseElement* a, BaseElement* b) {
    return Vec2::Distance(p, a->transform()->position().xy()) < Vec2::Distance(p, b->transform()->position().xy());
  });
  auto* nearest = dynamic_cast<ElementScrew*>(found.front());
  // A locked nearest screw ends the search instead of yielding the next one, so a tap on it does
  // not lift its neighbour.
  if (nearest && nearest->isLock) return nullptr;
  return found.front();
}

// Returns the nearest main hole, or null. Locked ones are included because CheckHoleAds looks for
// them; callers that need a usable hole test isLock themselves.
ElementHoleMask* GameController::GetMainHole(Vec2 p, float radius) {
  ElementHoleMask* best = nullptr;
  float bestDist = 0;
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius)) {
    auto* h = c->gameObject()->GetComponent<ElementHoleMask>();
    if (!h || !h->IsMainHole) continue;
    float d = Vec2::Distance(p, h->transform()->position().xy());
    if (!best || d < bestDist) {
      best = h;
      bestDist = d;
    }
  }
  return best;
}

bool GameController::IsScrewAvail(Vec2 p, float radius, ElementHoleMask*& holeCanScrew) {
  // Stays null on each refusal, so the caller gets a hole only together with true.
  holeCanScrew = nullptr;
  ElementHoleMask* h = GetMainHole(p, radius);
  if (!h) {
    Log::Info("Hole Main Not Found");
    return false;
  }
  if (h->isLock) return false;
  // From here on the tests are centred on the hole, not on the tap, so the answer does not depend
  // on where the player touched it.
  Vec2 hp = h->transform()->position().xy();
  std::vector<ElementHoleMask*> above;
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(hp, radius)) {
    BaseElement* e = ElementOf(c);
    auto* ph = dynamic_cast<ElementHoleMask*>(e);
    if (ph && e->typeElement == TypeElement::HolePlate && !ph->IsMainHole) above.push_back(ph);
  }
  // The smaller radius lets a plate's edge reach slightly into the circle. With a radius of 0.5
  // and a snap of 0.1, for instance, only what comes within 0.4 of the centre blocks.
  if (!IsClearPlate(hp, radius - offsetSnap)) {
    Log::Info("Plate Not Clear");
    return false;
  }
  // Each plate hole found here must lie within offsetSnap of the main hole, and one that is
  // further off refuses the move. With no plate hole around there is nothing to line up.
  for (ElementHoleMask* ph : above)
    if (Vec2::Distance(ph->transform()->position().xy(), hp) >= offsetSnap) return false;
  holeCanScrew = h;
  return true;
}

bool GameController::IsClearPlate(Vec2 p, float radius) {
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius)) {
    // Basket plates are a kind of their own and do not block.
    if (IsKind(c, TypeElement::Screw) || IsKind(c, TypeElement::Plate)) {
      Log::Info("Block By : " + c->gameObject()->name());
      return false;
    }
  }
  return true;
}

bool GameController::IsScewChange(Vec2 p, float radius, ElementScrew*& scewReplace) {
  scewReplace = nullptr;
  // The first unlocked screw in the query's order is taken, without comparing distances; the held
  // screw is skipped so it cannot be swapped with itself.
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius)) {
    if (!IsKind(c, TypeElement::Screw)) continue;
    auto* s = dynamic_cast<ElementScrew*>(ElementOf(c));
    if (!s || s == holdScrew || s->isLock) continue;
    scewReplace = s;
    return true;
  }
  return false;
}

// Looks screws up by component instead of by typeElement and includes locked ones, unlike GetScew.
ElementScrew* GameController::GetELementScew(Vec2 p, float radius) {
  ElementScrew* best = nullptr;
  float bestDist = 0;
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius)) {
    auto* s = c->gameObject()->GetComponent<ElementScrew>();
    if (!s) continue;
    float d = Vec2::Distance(p, s->transform()->position().xy());
    if (!best || d < bestDist) {
      best = s;
      bestDist = d;
    }
  }
  return best;
}

// Covers locked holes too, and those added by DoDrillingDown, since it appends them to the same
// list.
std::vector<ElementHoleMask*> GameController::GetAllMainHole() const {
  std::vector<ElementHoleMask*> out;
  for (ElementHoleMask* h : AllElementHoleMasks)
    if (h && h->IsMainHole) out.push_back(h);
  return out;
}

bool GameController::CheckHoleAds() {
  ElementHoleMask* h = GetMainHole(GetMousePosition(), GameCfg::radiusCheckDefault);
  if (!h || !h->isLock) return false;
  // Type 1 pauses without the pause popup, which OnPause opens for type 0, leaving room for the
  // unlock popup.
  PauseGame(1);
  SetHudAnim(false);
  // The popup may answer much later, when the hole could be gone.
  engine::Ref<ElementHoleMask> hole = h;
  ShowUnlockScewPopup([hole]() {
    if (hole) hole->Unlock(false);
  });
  return true;
}

engine::RectTransform* GameController::ShowEff(const std::string& name, float timeDelay) {
  // The returned transform lives only until the timer below destroys the effect, so callers that
  // wait on it should hold a reference. A template that cannot be made gives null.
  engine::GameObject* eff = GameUtilities::GetInstantiatePrebGame(name);
  if (!eff) return nullptr;
  if (engine::Transform* root = PopupRoot()) {
    eff->transform()->SetParent(root, false);
    // Placed before the popups among the root's children.
    eff->transform()->SetAsFirstSibling();
  }
  eff->transform()->SetLocalScale({1, 1, 1});
  engine::Ref<engine::GameObject> ref = eff;
  auto left = std::make_shared<float>(timeDelay);
  actionUpdateAllways.AddWhile([ref, left]() {
    *left -= engine::Time::deltaTime;
    // The effect goes on the first run that takes the time below zero. The timer sits in
    // actionUpdateAllways and so also runs during a pause.
    if (*left >= 0) return true;
    if (ref) engine::GameObject::Destroy(ref.Get());
    return false;
  });
  return eff->rectTransform();
}

void GameController::ShowWarningMoves(float time) { ShowWarning(TypeText::GAMEPLAY_WARNING_MOVES, time); }

void GameController::ShowWarning(TypeText key, float time) {
  engine::RectTransform* eff = ShowEff("EffWaringOutHole", time);
  if (!eff) return;
  engine::Text* label = nullptr;
  // The child counts are tested first because the label is looked up by its place in the tree, two
  // levels down.
  if (eff->childCount() > 0 && eff->GetChild(0)->childCount() > 0)
    label = eff->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Text>();
  if (label)
    label->SetText(GameText::GetText(key));
  else
    Log::Error("[GameController] EffWaringOutHole has no label at its first child's first child");
}

// ================================================================ physics, win and loss

bool GameController::IsTiltOn() {
  return GameData::GetData<DataTutorial>().IsIntroFeaureScreen && engine::Device::isMobile();
}

void GameController::UpdatePhysics2D() {
  // Each call advances the simulation by the same fixed step, whatever the frame's length.
  engine::Physics2D::Simulate(GameCfg::speedUpdatePhysics2D);
  // Set after the step, so a tilt acts from the next one on. An x reading of 0.5 gives a sideways
  // pull of 4.9.
  if (IsTiltOn()) engine::Physics2D::SetGravity({engine::Input::acceleration().x * 9.8f, -9.8f});
}

void GameController::ShakePhysics2D() {
  // With tilt on, UpdatePhysics2D rewrites gravity in each frame, so a shake would work against
  // it.
  if (IsTiltOn()) return;
  auto t = std::make_shared<float>(0.3f);
  // Pulls sideways at -1.5 for about 0.3 seconds, some 19 frames at 60 per second, then sets the
  // sideways part to 0 and keeps the vertical one. A new call replaces the running shake and
  // starts the time afresh.
  actionUpdateSmt = [this, t]() {
    Log::Info("Shake");
    *t -= engine::Time::deltaTime;
    Vec2 g = engine::Physics2D::gravity();
    engine::Physics2D::SetGravity({-1.5f, g.y});
    if (*t < 0) {
      engine::Physics2D::SetGravity({0, engine::Physics2D::gravity().y});
      actionUpdateSmt = nullptr;
    }
  };
}

void GameController::UpdateSmt() {
  RunStep(actionUpdateSmt);
  RunStep(actionUpdateWaring);
}

void GameController::UpdateWinLose() {
  timeUpdate -= engine::Time::deltaTime;
  // Time is tested before the plates, so a last plate that drops in the frame the clock runs out
  // still counts as a loss.
  if (timeUpdate < 0) {
    Log::Info("Lose");
    LoseGame();
    return;
  }
  for (ElementKey* key : AllElementKey) RunStep(key->actionEvt);
  for (ElementPlate* plate : AllElementPlate) {
    if (plate->typeElement == TypeElement::BasketPlate) continue;
    // One counted plate above -13 keeps the stage going. The win comes when the loop finds none,
    // which is also the case for a stage holding just basket plates.
    if (plate->transform()->position().y > -13.0f) return;
  }
  WinGame();
}

void GameController::CheckRemainHole() {
  SetWarringShown(false);
  auto t = std::make_shared<float>(3.0f);
  // Looks for a free hole every 3 seconds. If there is none it shows the warning and replaces
  // itself with a step that tests each frame and hides the warning once a hole is free.
  actionUpdateWaring = [this, t]() {
    *t -= engine::Time::deltaTime;
    if (*t >= 0) return;
    if (!IsRemainHole()) {
      SetWarringShown(true);
      ShowWarningMoves(3.0f);
      // This drops the running step from its field. The copy made by RunStep keeps t alive, so the
      // reset after this block still has a valid target.
      actionUpdateWaring = [this]() {
        if (IsRemainHole()) {
          SetWarringShown(false);
          actionUpdateWaring = nullptr;
        }
      };
    }
    *t = 3.0f;
  };
}

bool GameController::IsRemainHole() {
  for (ElementHoleMask* h : GetAllMainHole()) {
    if (h->isLock) continue;
    // Uses the same reduced radius as IsScrewAvail, and stops at the first unlocked hole with no
    // screw or plate over it.
    if (IsClearPlate(h->transform()->position().xy(), GameCfg::radiusDefault - offsetSnap)) return true;
  }
  return false;
}

void GameController::WinGame() {
  Log::Info("Win Game");
  // The status changes before the event goes out, so handlers already see Win, and Routine's
  // second status test stops the move in the same frame. LoseGame keeps the same order.
  typeStatusGame = TypeStatusGame::Win;
  GameAction::ActionWinGame.Invoke();
}

void GameController::LoseGame() {
  Log::Info("Lose Game");
  typeStatusGame = TypeStatusGame::Over;
  GameAction::ActionGameOver.Invoke();
}

void GameController::PauseGame(int type) {
  // In this status Routine keeps running just actionUpdateAllways and waiting start entries; the
  // countdown stands still.
  typeStatusGame = TypeStatusGame::Pause;
  GameAction::ActionPause.Invoke(type);
}

void GameController::ResumeGame() {
  typeStatusGame = TypeStatusGame::Play;
  GameAction::ActionResumeGame.Invoke();
}

void GameController::ResetLevel(int indexLevel) { Shell().LoadLevelBlank(level, indexLevel); }
void GameController::ResetLevelNow(int indexLevel) { Shell().LoadLevelNow(level, indexLevel); }

void GameController::OnPause(int type) {
  SetHudAnim(false);
  if (type == 0) ShowPausePopup();
}

void GameController::OnResume() {
  SetHudAnim(true);
  HideAllPopups();
}

void GameController::OnGameOver() {
  PlaySound("Lose");
  SetHudAnim(false);
  ShowLosePopup(60);
  // "0" marks a lost stage in the log and "1" a won one.
  Shell().LogEndGame(LevelText(level, index), "0", 0, 0);
}

void GameController::OnWinGame() {
  PlaySound("Win");
  SetHudAnim(false);
  ShowEff("EffWin", 3.0f);
  engine::Ref<GameController> self = this;
  // Index 1 is the first part of a level: it leads on to part 2 without recording a win. Any other
  // index completes the level below.
  if (index == 1) {
    auto delay = std::make_shared<float>(3.0f);
    actionUpdateAllways.AddWhile([self, delay]() {
      GameController* g = self.Get();
      if (!g) return false;
      // Routine no longer simulates once the status is Win, so this keeps the pieces falling
      // during the 3 seconds.
      g->UpdatePhysics2D();
      *delay -= engine::Time::deltaTime;
      if (*delay > 0) return true;
      g->ResetLevel(2);
      g->Shell().SetUserProperty("vermo_pr_step", "Completed_" + std::to_string(g->level) + ".1");
      g->Shell().LogEndGame(std::to_string(g->level) + "_1", "1", g->cScew, static_cast<int>(g->timeUpdate));
      return false;
    });
    return;
  }
  // The level-up and the reward the popup will grant are saved together, so a kill in the
  // 2 s before the popup neither loses the reward nor grants it twice.
  int lvCurr = Player().level;
  bool advance = lvCurr >= level && lvCurr <= GameCfg::MAXLEVEL;
  int levelAfter = advance ? lvCurr + 1 : lvCurr;
  // The last argument follows the same rule as WinStage2Next, which shows the win popup unless the
  // new level divides by 5. Going from 4 to 5 passes false and leads home; going from 5 to 6
  // passes true and shows the popup. Change both places together.
  Player().RecordWin(lvCurr, advance, levelAfter % 5 != 0);
  auto delay = std::make_shared<float>(2.0f);
  actionUpdateAllways.AddWhile([self, delay, lvCurr]() {
    GameController* g = self.Get();
    if (!g) return false;
    *delay -= engine::Time::deltaTime;
    if (*delay > 0) return true;
    g->WinStage2Next(lvCurr);
    return false;
  });
}

void GameController::WinStage2Next(int lvCurr) {
  engine::Ref<GameController> self = this;
  // Captured apart from the controller, so the way home still works if the controller is gone when
  // the callback runs.
  BoardShell* shell = &Shell();
  auto next = [self, shell, lvCurr]() {
    if (Player().level % 5 != 0) {
      if (self) self->ShowWinPopup(lvCurr);
    } else {
      shell->LoadHome();
    }
  };
  if (Player().level > 4) {
    // next is handed to the ad, and is called here only when ShowFull returns false, so the player
    // moves on in that case too. Levels 4 and below skip the ad.
    if (Shell().ShowFull(next))
      Shell().LogViewAds("Inter", "PopupWin", "Win");
    else
      next();
  } else {
    next();
  }
  Shell().SetUserProperty("vermo_pr_step", "Completed_" + std::to_string(lvCurr) + ".2");
  Shell().LogEndGame(std::to_string(lvCurr) + "_2", "1", 0, 0);
}

// ================================================================ undo records

void GameController::CreateNewRecord() {
  // recordCurr is the shared slot for one record: emptied here, then moved onto the stack after
  // the elements have been visited.
  recordCurr = Record{};
  for (ElementScrew* s : AllElementScew) s->UpdateRecord();
  for (ElementPlate* p : AllElementPlate) p->UpdateRecord();
  stackRecord.push_back(std::move(recordCurr));
  // A moved-from container has no guaranteed content, so the slot is set to empty explicitly.
  recordCurr = Record{};
  Log::Info("Create Record : False");
}

bool GameController::IsAvailRecord(Record& record) {
  bool any = false;
  // Calling a step also performs it, so this test already advances the undo once. The loop does
  // not stop at the first success, since each step needs its turn.
  for (auto& step : record)
    if (step && step()) any = true;
  return any;
}

void GameController::Undo() {
  if (stackRecord.empty()) {
    Log::Warning("[GameController] Undo with an empty history");
    return;
  }
  // Shared because the per-frame step below has to keep the record after this method returns.
  auto record = std::make_shared<Record>(std::move(stackRecord.back()));
  stackRecord.pop_back();
  if (!IsAvailRecord(*record)) {
    Log::Info("Nothing change");
    // Records in which nothing moves are dropped, so one use of undo goes back to the latest one
    // that has an effect, or to the end of the history.
    while (!stackRecord.empty()) {
      *record = std::move(stackRecord.back());
      stackRecord.pop_back();
      if (IsAvailRecord(*record)) break;
    }
  }
  mainCamera = engine::GameObject::Find("Main Camera");
  engine::Ref<engine::GameObject> gray = GameUtilities::GetInstantiatePrebGame("GrayscaleCamera");
  if (gray && mainCamera) {
    auto* grayCam = gray->GetComponentInChildren<engine::Camera>(true);
    auto* mainCam = mainCamera->GetComponent<engine::Camera>();
    // Equal sizes keep the view from jumping when the grayscale camera takes over. The main camera
    // is switched off only if the replacement exists.
    if (grayCam && mainCam) grayCam->orthographicSize = mainCam->orthographicSize;
    mainCamera->SetActive(false);
  }
  grayCamera = gray.Get();
  engine::Ref<engine::GameObject> mainRef = mainCamera;
  actionUpdateRecord = [this, record, gray, mainRef]() {
    std::vector<size_t> done;
    for (size_t i = 0; i < record->size(); ++i)
      if (!(*record)[i] || !(*record)[i]()) done.push_back(i);
    // Erasing from the back keeps the remaining indexes valid: for 1 and 3, entry 3 goes first and
    // entry 1 has not shifted.
    for (auto it = done.rbegin(); it != done.rend(); ++it) record->erase(record->begin() + static_cast<long>(*it));
    if (!record->empty()) return;
    // Safe to clear from inside because RunStep is running a copy, which still holds the
    // references used below.
    actionUpdateRecord = nullptr;
    Log::Info("Done REC");
    if (mainRef) mainRef->SetActive(true);
    if (gray) engine::GameObject::Destroy(gray.Get());
    grayCamera = nullptr;
  };
  Log::Info("Create Record Undo : False :: False");
}

bool GameController::UpdateRecord() {
  if (!actionUpdateRecord) return false;
  RunStep(actionUpdateRecord);
  Log::Info("Update Record");
  // True even in the frame that finishes the replay, so normal play resumes one frame later.
  return true;
}

// ================================================================ boosters

bool GameController::UpdateItem() {
  if (!actionUpdateItem) return false;
  // The booster gets the pointer's world position in each frame for as long as its step is set.
  RunStep(actionUpdateItem, GetMousePosition());
  return true;
}

void GameController::DoUseItem(TypeItem type) {
  // One booster at a time: a second request is ignored and costs nothing.
  if (actionUpdateItem) {
    Log::Info("Using");
    return;
  }
  // This range test relies on the boosters being consecutive in TypeItem, from ItemUnScew to
  // ItemDrillMachine.
  if (type < TypeItem::ItemUnScew || type > TypeItem::ItemDrillMachine) {
    Log::Error("[GameController] DoUseItem with a type that is not a booster: " + ToString(type));
    return;
  }
  int count = Player().ItemCount(type);
  if (count < 1) {
    ShowBonusItemPopup(type);
    return;
  }
  std::shared_ptr<BaseItem> item;
  const std::string lv = LevelText(level, index);
  engine::Ref<GameController> self = this;
  switch (type) {
    case TypeItem::ItemUnScew: {
      SetHudAnim(false);
      engine::Ref<engine::GameObject> blank = GameUtilities::GetInstantiatePrebGame("EffBlank");
      if (blank) blank->SetActive(true);
      // The booster is paid for when it starts, not when it finishes.
      Player().SetItemCount(type, count - 1);
      item = std::make_shared<ItemUnCrew>();
      // Brings the HUD back and removes the overlay. Both are held as references because the item
      // may finish after either is gone.
      item->actionDone = [self, blank]() {
        if (self) self->SetHudAnim(true);
        if (blank) engine::GameObject::Destroy(blank.Get());
      };
      Shell().LogUsingItem(lv, "UnScrew");
      break;
    }
    case TypeItem::ItemReplay:
      Player().SetItemCount(type, count - 1);
      item = std::make_shared<ItemReplay>();
      item->actionDone = []() {};
      Shell().LogUsingItem(lv, "Replay");
      break;
    case TypeItem::ItemUndo:
      // Returns before the count is lowered, so an undo with no history is not charged.
      if (stackRecord.empty()) {
        Shell().Notif(GameText::GetText(TypeText::GAMEPLAY_WARNING_UNDO));
        return;
      }
      PlaySound("ItemReplay");
      item = std::make_shared<ItemUndo>();
      Player().SetItemCount(type, count - 1);
      item->actionDone = []() {};
      Shell().LogUsingItem(lv, "Undo");
      break;
    default: {  // ItemDrillMachine
      SetHudAnim(false);
      // The same waiting overlay as the unscrew booster, with the drilling caption.
      engine::Ref<engine::GameObject> blank = GameUtilities::GetInstantiatePrebGame("EffBlankDrill");
      if (blank) blank->SetActive(true);
      item = std::make_shared<ItemDrillingMachine>();
      Player().SetItemCount(type, count - 1);
      item->actionDone = [self, blank]() {
        if (self) self->SetHudAnim(true);
        if (blank) engine::GameObject::Destroy(blank.Get());
      };
      Shell().LogUsingItem(lv, "DrillMachine");
      break;
    }
  }
  RaiseUpdateDataPlayer();
  // Comes last, so that actionDone is in place and the count already lowered when the item starts
  // working with the controller.
  item->RegisterGame(this);
}

bool GameController::IsClearAll(Vec2 p, float radius) {
  bool onBoard = false;
  // Two different circles are used: a small one proves that the point lies on a basket plate, and
  // the wider one below proves there is room around it.
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, 0.1f))
    if (IsKind(c, TypeElement::BasketPlate)) {
      onBoard = true;
      break;
    }
  if (!onBoard) return false;
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(p, radius)) {
    BaseElement* e = ElementOf(c);
    if (!e) continue;
    if (e->typeElement == TypeElement::Plate || e->typeElement == TypeElement::HolePlate ||
        e->typeElement == TypeElement::Screw) {
      Log::Info("Block By : " + ToString(e->typeElement));
      return false;
    }
  }
  return true;
}

bool GameController::DoDrillingDown(Vec2 /*p*/) {
  // The point is read afresh from the pointer, and the argument is not used.
  Vec2 p = GetMousePosition();
  // A refusal here or below leaves the board as it was.
  if (!IsClearAll(p, GameCfg::radiusDefault)) return false;
  engine::GameObject* board = engine::GameObject::Find("Board");
  auto* proto = GameUtilities::GetPrebGame<ElementHoleMask>();
  if (!board || !proto) {
    Log::Error("[GameController] drilling needs the object Board and the template Preb/ElementHoleMask");
    return false;
  }
  engine::GameObject* copy = engine::GameObject::Instantiate(proto->gameObject(), board->transform());
  copy->SetActive(true);
  copy->transform()->SetPosition({p.x, p.y, 0});
  auto* hole = copy->GetComponent<ElementHoleMask>();
  hole->SetHoleLayer(ToString(TypeLayerPlate::Basket));
  // The flag and the list entry make the copy a full hole: taps find it through GetMainHole, and
  // IsRemainHole counts it as a free place.
  hole->IsMainHole = true;
  AllElementHoleMasks.push_back(hole);
  // Lets overlap queries find the new hole from the next tap on, without waiting for a simulation
  // step.
  engine::Physics2D::SyncTransforms();
  return true;
}

}  // namespace game
