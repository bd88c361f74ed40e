// What the board needs from the application above it: the game manager's scene loads and
// notices, the HUD and the board's popups, full-screen advertisements, device insets and
// analytics. The board declares it; app/ implements it and installs that implementation at
// start-up. A controller uses the shell handed to it by SetShell (a test's fake), else the
// installed one; with neither, each call logs an error and does nothing.
#pragma once

#include <functional>
#include <string>

#include "game/core/TypeItem.h"

namespace engine {
class Transform;
}

namespace game {

class GameController;

class BoardShell {
 public:
  virtual ~BoardShell() = default;

  // Game manager.
  virtual void LoadLevel(int level, int index) = 0;
  virtual void LoadLevelBlank(int level, int index) = 0;
  virtual void LoadLevelNow(int level, int index) = 0;
  virtual void LoadHome() = 0;
  virtual void Notif(const std::string& text) = 0;
  // Rewarded advertisement through the game manager; `onReward` runs when it pays out.
  // False when nothing was shown.
  virtual bool ShowAds(std::function<void()> onReward, int type) = 0;

  // The HUD of `gc` (its screenGamePlay) and the board's popups.
  virtual void ShowHud(GameController& gc) = 0;
  // Reads the HUD's template ahead of a stage's set-up (the scene loader does it while its
  // overlay shows), so that ShowHud only copies it.
  virtual void ReadHudAhead() {}
  virtual void SetHudAnim(GameController& gc, bool active) = 0;
  virtual void SetHudTimer(GameController& gc, const std::string& text) = 0;
  virtual void SetWarringShown(GameController& gc, bool shown) = 0;
  virtual void ShowPausePopup() = 0;
  virtual void ShowLosePopup(float bonusTime) = 0;
  virtual void ShowWinPopup(int level) = 0;
  virtual void ShowUnlockScewPopup(std::function<void()> done) = 0;
  virtual void ShowBonusItemPopup(TypeItem typeItem) = 0;
  // The tutorial's introductions: a booster met for the first time, the tilt feature.
  virtual void ShowUnlockItemPopup(TypeItem typeItem) = 0;
  virtual void ShowUnlockFeaturePopup() = 0;
  // The HUD's first child (its bars and buttons), which the first-move walk-through hides.
  virtual void SetHudContainerShown(GameController& gc, bool shown) = 0;
  virtual void HideAllPopups() = 0;
  // The transform the popups hang under, or null without a popup layer.
  virtual engine::Transform* PopupRoot() = 0;
  // Whether a loading overlay still hides the screen (shown and not yet faded out): a popup
  // opened behind it is not yet seen by the player.
  virtual bool LoadingOverlayShown() { return false; }

  // Advertising and device insets.
  virtual int GetHeightBanner() = 0;
  virtual float GetUpSafeArea() = 0;
  virtual float GetBottomSafeArea() = 0;
  // Full-screen advertisement; `onDismissed` runs once when it reports its dismissed state.
  // False when nothing was shown.
  virtual bool ShowFull(std::function<void()> onDismissed) = 0;

  // Analytics.
  virtual void LogStartGame(const std::string& level) = 0;
  virtual void LogEndGame(const std::string& level, const std::string& result, int moves, int timePlay) = 0;
  virtual void LogUsingItem(const std::string& level, const std::string& item) = 0;
  virtual void LogViewAds(const std::string& type, const std::string& location, const std::string& position) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;

  // The installed shell, else one whose calls log an error and do nothing.
  static BoardShell& Installed();
  // Installs `shell` (null uninstalls). The shell must live for the rest of the run.
  static void Install(BoardShell* shell);

 private:
  static inline BoardShell* installed_ = nullptr;
};

}  // namespace game
