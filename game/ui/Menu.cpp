/*
 * Keeps the stack of panels a menu is showing, along with the panels it has already made. Show
 * finds or makes a panel through GetPanel, treats the current top according to ShowType, then
 * activates the panel and pushes it on activing; Hide and Back take the top off, close it and show
 * the one beneath again. The panels list serves lookup by class name, while activing records
 * display order. Stack entries are references that can go null, so Top skips dead ones and PopTop
 * drops them.
 */
#include "game/ui/Menu.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"

namespace game {

PW_REGISTER_COMPONENT(ScreenUI)
PW_REGISTER_COMPONENT(PopupUI)

// ---------------------------------------------------------------- Panel

void Panel::Fields(engine::FieldIO& f) {
  f("isAwayShow", isAwayShow);
  f("physicBackEnable", physicBackEnable);
}

void Panel::Show(std::any d, bool dup) {
  data = std::move(d);
  duplicated = dup;
  transform()->SetAsLastSibling();
  gameObject()->SetActive(true);
}

void Panel::Hide(std::any) {
  if (duplicated)
    engine::GameObject::Destroy(gameObject());
  else
    gameObject()->SetActive(false);
}

void Panel::Back() {
  if (PhysicBackEnable()) Hide({});
}

bool Panel::PressButton(engine::Button* button) {
  if (!button || !button->IsInteractable()) return false;
  button->onClick.Invoke();
  return true;
}

// ---------------------------------------------------------------- MenuBase

void MenuBase::Fields(engine::FieldIO& f) {
  f("PrefabResourcesPath", PrefabResourcesPath);
  f("panels", panels);
}

bool MenuBase::Activing(const Panel* p) const {
  if (!p) return false;
  return std::any_of(activing.begin(), activing.end(), [&](const engine::Ref<Panel>& r) { return r.Get() == p; });
}

Panel* MenuBase::Top() const {
  // Entries whose object was destroyed behind the menu's back are skipped.
  for (auto it = activing.rbegin(); it != activing.rend(); ++it)
    if (Panel* p = it->Get()) return p;
  return nullptr;
}

// Drops dead entries along with the top live one, to match what Top returned: with A, B and a
// destroyed entry on the stack, it removes the destroyed one and B and leaves A.
void MenuBase::PopTop() {
  while (!activing.empty()) {
    bool live = activing.back().Get() != nullptr;
    activing.pop_back();
    if (live) return;
  }
}

void MenuBase::ReshowTop() {
  // Passing the panel's own duplicated flag keeps a copy marked as one, so its next Hide still
  // destroys it.
  if (Panel* top = Top()) top->Show({}, top->duplicated);
}

Panel* MenuBase::GetPanelByName(const std::string& className) const {
  for (auto& r : panels)
    if (Panel* p = r.Get(); p && className == p->TypeName()) return p;
  return nullptr;
}

bool MenuBase::GetActivingPanelByName(const std::string& className) const {
  Panel* p = GetPanelByName(className);
  return p && Activing(p);
}

Panel* MenuBase::GetPanel(const std::string& className) {
  if (Panel* p = GetPanelByName(className)) return p;
  engine::GameObject* proto = engine::Resources::Load(PrefabResourcesPath + className);
  if (!proto) {
    engine::Log::Error("[Menu] Can't find prefab at path Resources/" + PrefabResourcesPath + className);
    return nullptr;
  }
  engine::GameObject* go = engine::GameObject::Instantiate(proto, transform());
  Panel* panel = dynamic_cast<Panel*>(go->GetComponentByTypeName(className));
  if (panel) {
    // Keeping the panel here lets later lookups find it, so the prefab is not copied again while
    // it lives.
    panels.emplace_back(panel);
  } else {
    // The copy is of no use without its panel component.
    engine::GameObject::Destroy(go);
    engine::Log::Error("[Menu] " + className + " is not assign");
  }
  return panel;
}

void MenuBase::ReadPanelAhead(const std::string& className) {
  engine::Resources::Load(std::string(kPanelsPath) + className);
}

Panel* MenuBase::Show(const std::string& className, std::any data, ShowType showType) {
  Panel* panel = GetPanel(className);
  if (!panel) return nullptr;
  bool dup = false;
  if (Activing(panel)) {
    // A panel already on the stack is handed back as it is, without taking the new data or moving
    // up; only Duplicate goes on. The copy is not added to panels, so lookups by name keep finding
    // the original.
    if (showType != ShowType::Duplicate) return panel;
    engine::GameObject* copy = engine::GameObject::Instantiate(panel->gameObject(), transform());
    panel = dynamic_cast<Panel*>(copy->GetComponentByTypeName(className));
    if (!panel) return nullptr;
    dup = true;
  }
  if (Panel* top = Top()) {
    // isAwayShow on the current top overrides the caller's choice: even with DissmissCurrent it is
    // hidden but stays on the stack, ready for ReshowTop. NotHide and Duplicate otherwise leave
    // the top visible.
    ShowType effective = top->isAwayShow ? ShowType::PauseCurrent : showType;
    if (effective == ShowType::PauseCurrent) {
      top->Hide({});
    } else if (effective == ShowType::DissmissCurrent) {
      PopTop();
      top->Hide({});
    }
  }
  panel->Show(std::move(data), dup);
  activing.emplace_back(panel);
  return panel;
}

void MenuBase::Hide(const std::string& className, std::any) {
  Panel* top = Top();
  if (!top) return;
  if (className != top->TypeName()) {
    engine::Log::Error("[Menu] " + className + " is not in current activing!");
    return;
  }
  // The entry leaves the stack before its Hide runs, so ReshowTop finds the panel beneath.
  PopTop();
  top->Hide({});
  ReshowTop();
}

void MenuBase::HideAll() {
  while (!activing.empty()) {
    Panel* p = activing.back().Get();
    activing.pop_back();
    if (p) p->Hide({});
  }
}

void MenuBase::BackKey() {
  Panel* top = Top();
  if (!top || top->HandleBackKey()) return;
  Back();
}

void MenuBase::Back() {
  Panel* top = Top();
  if (!top || !top->PhysicBackEnable()) return;
  PopTop();
  top->Back();
  ReshowTop();
}

// ---------------------------------------------------------------- ScreenUI

void ScreenUI::Start() {
  engine::Camera* cam = engine::Camera::main();
  engine::Transform* parent = transform()->parent();
  auto* rect = dynamic_cast<engine::RectTransform*>(parent);
  if (!cam || !rect) return;
  // With orthographicSize 5 and aspect 0.5 the view is 5 by 10 world units, giving a 500 by 1000
  // rectangle.
  float w = 2 * cam->orthographicSize * cam->aspect() * 100;
  float h = 2 * cam->orthographicSize * 100;
  rect->SetSizeDelta({w, h});
}

}  // namespace game
