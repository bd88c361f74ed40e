/*
 * Drives two tutorial popups through a stored per-frame step. Init fills the texts and stores a
 * step made by TapAfterDelay; Update runs it until a press ends the wait, and the closing code
 * clears the step and resumes the stage. The booster popup then also records its tutorial step and
 * sends its icon to the matching HUD button; the player data event is raised when that move
 * finishes, or at once when there is nothing to fly.
 */
#include "game/screens/TutorialPopups.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataTutorial.h"
#include "game/data/ResourceAnim.h"
#include "game/screens/ScreenGamePlay.h"
#include "game/ui/GameText.h"

namespace game {

PW_REGISTER_COMPONENT(PopupUnlockItem)
PW_REGISTER_COMPONENT(PopupUnlockFeaureScreen)

namespace {

void RaisePlayer() { GameAction::ActionUpdateDataPlayer.Invoke(GameData::GetData<DataPlayer>()); }

void ResumeStage() {
  if (GameController* gc = engine::FindObjectOfType<GameController>()) gc->ResumeGame();
}

}  // namespace

std::function<void()> TapAfterDelay(float delay, std::function<void()> done) {
  // Update calls a fresh copy of this step each frame, so the remaining time sits behind a shared
  // pointer; a plain float would be counted down in the copy and lost.
  auto left = std::make_shared<float>(delay);
  return [left, done]() {
    // The wait counts from when the player can see the popup, not while a loading overlay
    // still fades out over it.
    if (BoardShell::Installed().LoadingOverlayShown()) return;
    *left -= engine::Time::deltaTime;
    // Presses made during the wait are dropped, not remembered. With a delay of 1.0 and frames of
    // 0.25 s, a press in the fourth frame already counts. The step does not disarm itself, so
    // `done` has to clear the stored function.
    if (*left > 0 || !engine::Input::GetMouseButtonDown(0)) return;
    done();
  };
}

// ---------------------------------------------------------------- PopupUnlockItem

void PopupUnlockItem::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("txtTittle", txtTittle);
  f("txtDescription", txtDescription);
  f("imgIcon", imgIcon);
}

void PopupUnlockItem::Update() {
  if (actionUpdate) {
    // Runs a copy, because Close sets actionUpdate to null from inside the call, which would
    // otherwise destroy the running closure and its captures.
    auto step = actionUpdate;
    step();
  }
}

void PopupUnlockItem::Init(TypeItem type) {
  item = type;
  if (!init) init = true;
  if (engine::Text* t = txtTittle.Get()) t->SetText(GameText::GetText(TypeText::TUT_TITLE));
  if (engine::Image* img = imgIcon.Get()) {
    img->sprite = engine::Sprite::LoadAsset("Item/" + ToString(type));
    if (img->sprite) img->SetNativeSize();
  }
  if (engine::Text* t = txtDescription.Get()) {
    switch (type) {
      case TypeItem::ItemUnScew:
        t->SetText(GameText::GetText(TypeText::TUT_UNLOCK_UNSCREW));
        break;
      case TypeItem::ItemReplay:
        t->SetText(GameText::GetText(TypeText::TUT_UNLOCK_REPLAY));
        break;
      case TypeItem::ItemUndo:
        t->SetText(GameText::GetText(TypeText::TUT_UNLOCK_UNDO));
        break;
      case TypeItem::ItemDrillMachine:
        t->SetText(GameText::GetText(TypeText::TUT_UNLOCK_DRILLING_MACHINE));
        break;
      // Any other booster keeps the description already on the label.
      default:
        break;
    }
  }
  actionUpdate = TapAfterDelay(1.0f, [this]() { Close(); });
}

void PopupUnlockItem::Close() {
  actionUpdate = nullptr;
  // Where the icon is now, before the popup closes.
  engine::GameObject* icon = imgIcon ? imgIcon->gameObject() : nullptr;
  engine::Vec2 from = icon ? ResourceAnim::ScreenPointOf(icon->transform()) : engine::Vec2{};
  ResumeStage();
  // Whatever is not one of the three tested types counts as drilling, here and in the button
  // choice below, so a new booster needs a branch in both.
  Tutorial step = item == TypeItem::ItemUnScew   ? Tutorial::UnScew
                  : item == TypeItem::ItemReplay ? Tutorial::Replay
                  : item == TypeItem::ItemUndo   ? Tutorial::Undo
                                                 : Tutorial::Drilling;
  GameData::GetData<DataTutorial>().DoneTutorial(step);
  engine::Transform* button = nullptr;
  if (GameController* gc = engine::FindObjectOfType<GameController>())
    if (ScreenGamePlay* hud = gc->screenGamePlay.Get()) {
      engine::Button* b = item == TypeItem::ItemUnScew   ? hud->btnItem1.Get()
                          : item == TypeItem::ItemReplay ? hud->btnItem2.Get()
                          : item == TypeItem::ItemUndo   ? hud->btnItem3.Get()
                                                         : hud->btnItem4.Get();
      if (b) button = b->transform();
    }
  ResourceAnim* anim = ResourceAnim::Instance();
  if (!anim || !icon || !button) {
    RaisePlayer();
    return;
  }
  anim->PlayAnimMove(icon, {from.x, from.y, 0}, button, []() { RaisePlayer(); });
}

// ---------------------------------------------------------------- PopupUnlockFeaureScreen

void PopupUnlockFeaureScreen::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("txtDes", txtDes);
  f("transPhone", transPhone);
}

void PopupUnlockFeaureScreen::Update() {
  // The phone drawing tilts left and right, pausing at each side (a 2.4 s cycle).
  rock_ += engine::Time::deltaTime;
  if (engine::Transform* phone = transPhone.Get()) {
    // 2.618 rad/s gives the 2.4 s period. Scaling by 1.6 and clamping holds the full tilt of 18
    // while |s| is at least 0.625, about 0.68 s on each side; at rock_ = 0.1, s is about 0.26 and
    // the tilt about 7.5.
    float s = std::sin(rock_ * 2.618f);
    float k = std::clamp(s * 1.6f, -1.0f, 1.0f);
    phone->SetLocalRotation(18.0f * k);
  }
  if (actionUpdate) {
    auto step = actionUpdate;
    step();
  }
}

void PopupUnlockFeaureScreen::Init() {
  if (!init) init = true;
  if (engine::Text* t = txtDes.Get()) t->SetText(GameText::GetText(TypeText::TUT_ROTATE));
  rock_ = 0;
  actionUpdate = TapAfterDelay(1.0f, [this]() {
    actionUpdate = nullptr;
    ResumeStage();
  });
}

}  // namespace game
