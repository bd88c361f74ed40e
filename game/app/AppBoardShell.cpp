// The board's shell in the running game: scene loads and notices through the game manager,
// the HUD and popups of the gameplay screens, advertisements and analytics through the
// platform layer. Installed once at start-up.
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/app/GameMananger.h"
#include "game/board/BoardShell.h"
#include "game/board/GameController.h"
#include "game/platform/AdsManager.h"
#include "game/platform/GameHelper.h"
#include "game/screens/BoardPopups.h"
#include "game/screens/ScreenGamePlay.h"
#include "game/screens/TutorialPopups.h"
#include "game/ui/Menu.h"

namespace game {

namespace {

// Turns a missing manager into a logged error that names the request. The navigation calls below
// test the result, so without a manager they change nothing.
GameMananger* Manager(const char* what) {
  GameMananger* m = GameMananger::Instance();
  if (!m) engine::Log::Error(std::string("[GameController] no game manager for ") + what);
  return m;
}

// Holds no state of its own: each singleton is looked up at the moment of the call, and the HUD
// pointer lives on the GameController that is passed in. A call whose target is absent does
// nothing or returns a neutral value.
class AppBoardShell final : public BoardShell {
 public:
  void LoadLevel(int level, int index) override {
    if (GameMananger* m = Manager("LoadLevel")) m->LoadLevel(level, index);
  }
  void LoadLevelBlank(int level, int index) override {
    if (GameMananger* m = Manager("LoadLevelBlank")) m->LoadLevelBlank(level, index);
  }
  void LoadLevelNow(int level, int index) override {
    if (GameMananger* m = Manager("LoadLevelNow")) m->LoadLevelNow(level, index);
  }
  void LoadHome() override {
    if (GameMananger* m = Manager("LoadHome")) m->LoadHome();
  }
  // Without a manager the text still reaches the log, so a notice is not lost silently.
  void Notif(const std::string& text) override {
    if (GameMananger* m = GameMananger::Instance())
      m->Notif(text);
    else
      engine::Log::Info("[Notif] " + text);
  }
  // The result tells whether an advertisement was started, not whether the reward was earned; that
  // comes later through onReward. Without a manager the answer is false and onReward is dropped
  // uncalled.
  bool ShowAds(std::function<void()> onReward, int type) override {
    GameMananger* m = GameMananger::Instance();
    return m && m->ShowAds(std::move(onReward), type);
  }

  void ShowHud(GameController& gc) override {
    ScreenUI* menu = ScreenUI::Instance();
    if (!menu) {
      engine::Log::Error("[GameController] the stage has no ScreenUI for the HUD");
      return;
    }
    // Show hands the panel back through this pointer, whose type selects the panel. It is stored
    // on the controller before Init runs, and stored even when null, so the other HUD calls then
    // skip their work.
    ScreenGamePlay* hud = nullptr;
    menu->Show(hud, {}, ShowType::DissmissCurrent);
    gc.screenGamePlay = hud;
    if (hud) hud->Init();
  }
  void ReadHudAhead() override { MenuBase::ReadPanelAhead(ScreenGamePlay::kTypeName); }
  void SetHudAnim(GameController& gc, bool active) override {
    if (gc.screenGamePlay) gc.screenGamePlay->SetAnim(active);
  }
  void SetHudTimer(GameController& gc, const std::string& text) override {
    if (gc.screenGamePlay && gc.screenGamePlay->txtTimeUpdate) gc.screenGamePlay->txtTimeUpdate->SetText(text);
  }
  void SetWarringShown(GameController& gc, bool shown) override {
    if (gc.screenGamePlay && gc.screenGamePlay->transWarring)
      gc.screenGamePlay->transWarring->gameObject()->SetActive(shown);
  }
  // The popup methods share one pattern: the pointer's type tells Show which popup to open, and it
  // stays null without a PopupUI, in which case Init is skipped.
  void ShowPausePopup() override {
    PopUpPause* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
    if (p) p->Init();
  }
  void ShowLosePopup(float bonusTime) override {
    PopUpLoseGame* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
    if (p) p->Init(bonusTime);
  }
  void ShowWinPopup(int lv) override {
    PopUpWinGame* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
    if (p) p->Init(lv);
  }
  // Unlike the other popups here, this one passes DissmissCurrent instead of NotHide. If it does
  // not come up, done is never called.
  void ShowUnlockScewPopup(std::function<void()> done) override {
    PopupUnlockScew* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::DissmissCurrent);
    if (p) p->Init(std::move(done));
  }
  void ShowBonusItemPopup(TypeItem typeItem) override {
    PopupBonusItem* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
    if (p) p->Init(typeItem);
  }
  void ShowUnlockItemPopup(TypeItem typeItem) override {
    PopupUnlockItem* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
    if (p) p->Init(typeItem);
  }
  void ShowUnlockFeaturePopup() override {
    PopupUnlockFeaureScreen* p = nullptr;
    if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
    if (p) p->Init();
  }
  // Switches the HUD's first child only, so the panel object itself stays active and
  // gc.screenGamePlay remains usable.
  void SetHudContainerShown(GameController& gc, bool shown) override {
    if (ScreenGamePlay* hud = gc.screenGamePlay.Get())
      if (hud->transform()->childCount() > 0) hud->transform()->GetChild(0)->gameObject()->SetActive(shown);
  }
  void HideAllPopups() override {
    if (PopupUI* menu = PopupUI::Instance()) menu->HideAll();
  }
  engine::Transform* PopupRoot() override {
    PopupUI* menu = PopupUI::Instance();
    return menu ? menu->transform() : nullptr;
  }
  // An overlay counts as shown while it is active in the hierarchy and not fully transparent. One
  // without a CanvasGroup has no alpha to test, so being active is enough; one faded to alpha 0
  // does not count although its object is still active.
  bool LoadingOverlayShown() override {
    GameMananger* m = GameMananger::Instance();
    if (!m) return false;
    for (engine::Transform* overlay : {m->UILoading.Get(), m->UILoadingBlank.Get()}) {
      if (!overlay || !overlay->gameObject()->activeInHierarchy()) continue;
      auto* group = overlay->gameObject()->GetComponent<engine::CanvasGroup>();
      if (!group || group->alpha > 0) return true;
    }
    return false;
  }

  int GetHeightBanner() override {
    AdsManager* ads = AdsManager::Instance();
    return ads ? ads->GetHeightBanner() : 0;
  }
  float GetUpSafeArea() override { return GameHelper::GetUpSafeArea(); }
  float GetBottomSafeArea() override { return GameHelper::GetBottomSafeArea(); }
  // Returns whether the advertisement manager took the request. Without a manager the answer is
  // false and onDismissed is not called, so the caller must carry on by itself.
  bool ShowFull(std::function<void()> onDismissed) override {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return false;
    // Shared by all copies of the callback, so a repeated dismissal report runs onDismissed once.
    // The flag is set before the call, which also covers a report that arrives during it.
    auto fired = std::make_shared<bool>(false);
    return ads->ShowFull(
        [onDismissed, fired](int state, int, int) {
          if (state != ADS_S_DID_DIS_C || *fired) return;
          *fired = true;
          if (onDismissed) onDismissed();
        },
        nullptr, false, 0);
  }

  void LogStartGame(const std::string& level) override { GameHelper::LogStartGame(level); }
  void LogEndGame(const std::string& level, const std::string& result, int moves, int timePlay) override {
    GameHelper::LogEndGame(level, result, moves, timePlay);
  }
  void LogUsingItem(const std::string& level, const std::string& item) override {
    GameHelper::LogUsingItem(level, item);
  }
  void LogViewAds(const std::string& type, const std::string& location, const std::string& position) override {
    GameHelper::LogViewAds(type, location, position);
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    GameHelper::SetUserProperty(name, value);
  }
};

// Must stay above installed: objects in one source file are initialised in order, so the shell is
// complete when its address is handed to Install. The comma expression merely gives the constant a
// value.
AppBoardShell appShell;
[[maybe_unused]] const bool installed = (BoardShell::Install(&appShell), true);

}  // namespace

}  // namespace game
