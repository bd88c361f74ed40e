// Screens and popups: a Panel is shown and hidden through a Menu, a per-scene object that owns
// the panels of one layer and the stack of those currently shown. ScreenUI holds full screens,
// PopupUI the popups drawn above them. A panel of class P is found by its class name; the first
// time it is needed its template "Prefabs/UI/Panels/" + P is copied under the menu and kept.
//
// Calling convention: show with the form that hands the panel back, then call its Init; close
// with Hide<P>() from the panel's own close button.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {
class Button;
}

namespace game {

class Panel : public engine::Component {
 public:
  void Fields(engine::FieldIO& f) override;

  virtual void OnPointerDown() {}
  virtual void OnResetData() {}
  // Start step of the panel: nothing in the base.
  void Start() override {}
  // Stores data and the copy flag, draws the panel above its siblings, activates it.
  virtual void Show(std::any data, bool duplicated);
  // Destroys a copy, deactivates an original. `data` is not used.
  virtual void Hide(std::any data);
  virtual bool PhysicBackEnable() const { return physicBackEnable; }
  // Hides the panel when the back action may close it.
  void Back();
  // The back key (Escape, a phone's back button) on this panel while it is the top one.
  // Returns true when the panel handled it itself; false lets the menu run Back.
  virtual bool HandleBackKey() { return false; }
  // Runs a button's click as a tap would (false when there is none or it is not interactable).
  static bool PressButton(engine::Button* button);

  bool isAwayShow = false;
  bool physicBackEnable = true;
  bool duplicated = false;
  std::any data;
};

// Core of every menu; Menu<T> adds the per-kind instance.
class MenuBase : public engine::Component {
 public:
  enum class ShowType : int { NotHide = 0, DissmissCurrent = 1, PauseCurrent = 2, Duplicate = 3 };

  void Fields(engine::FieldIO& f) override;

  static constexpr const char* kPanelsPath = "Prefabs/UI/Panels/";
  std::string PrefabResourcesPath = kPanelsPath;
  std::vector<engine::Ref<Panel>> panels;
  std::vector<engine::Ref<Panel>> activing;  // back = top

  int ActivingCount() const { return static_cast<int>(activing.size()); }
  bool Activing(const Panel* p) const;
  void HideAll();
  void Back();
  // The back key: the top panel handles it, else Back.
  void BackKey();

  // By class name ("PopUpWinGame"); the typed forms below call these.
  Panel* GetPanelByName(const std::string& className) const;
  bool GetActivingPanelByName(const std::string& className) const;
  Panel* GetPanel(const std::string& className);
  // Reads the template of a panel kept under the default PrefabResourcesPath (a scene load does
  // it while its overlay shows), so that the first GetPanel of it in the scene only copies it.
  static void ReadPanelAhead(const std::string& className);
  // Shows the panel of that class; hands back the panel shown (or already shown), or null.
  Panel* Show(const std::string& className, std::any data = {}, ShowType showType = ShowType::NotHide);
  void Hide(const std::string& className, std::any data = {});

  template <class P>
  P* GetPanelByName() const {
    return dynamic_cast<P*>(GetPanelByName(P::kTypeName));
  }
  template <class P>
  bool GetActivingPanelByName() const {
    return GetActivingPanelByName(P::kTypeName);
  }
  template <class P>
  P* GetPanel() {
    return dynamic_cast<P*>(GetPanel(P::kTypeName));
  }
  template <class P>
  void Show(std::any data = {}, ShowType showType = ShowType::NotHide) {
    Show(P::kTypeName, std::move(data), showType);
  }
  template <class P>
  void Show(P*& panel, std::any data = {}, ShowType showType = ShowType::NotHide) {
    panel = dynamic_cast<P*>(Show(P::kTypeName, std::move(data), showType));
  }
  template <class P>
  void Hide(std::any data = {}) {
    Hide(P::kTypeName, std::move(data));
  }

 protected:
  Panel* Top() const;
  void PopTop();
  // Shows the new top again after the panel above it left.
  void ReshowTop();
};

template <class T>
class Menu : public MenuBase {
 public:
  // The live menu of this kind: the cached one, else the first found in the loaded scenes.
  static T* Instance() {
    if (T* t = instance_.Get()) return t;
    T* found = engine::FindObjectOfType<T>();
    if (found) instance_ = found;
    return found;
  }
  // Registration at creation: the first live menu of a kind becomes the instance; another
  // one destroys its own object.
  void Awake() override {
    T* self = static_cast<T*>(this);
    T* live = instance_.Get();
    if (live && live != self) {
      engine::GameObject::Destroy(gameObject());
      return;
    }
    instance_ = self;
  }
  static void ResetInstance() { instance_.Reset(); }

 private:
  static inline engine::Ref<T> instance_;
};

class ScreenUI : public Menu<ScreenUI> {
  PW_COMPONENT(ScreenUI)
 public:
  // Sizes the parent rectangle to the main camera's view at 100 canvas units per world unit.
  void Start() override;
};

class PopupUI : public Menu<PopupUI> {
  PW_COMPONENT(PopupUI)
};

using ShowType = MenuBase::ShowType;

}  // namespace game
