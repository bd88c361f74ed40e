/*
 * Decides which shell the board's calls reach: the one last given to Install, or a built-in
 * fallback when that pointer is null. The fallback gives neutral answers (false, zero, null), so
 * callers need no test for a missing shell. The choice is made afresh at each Installed() call, so
 * a reference kept from before an Install still points at the earlier shell.
 */
#include "game/board/BoardShell.h"

#include "engine/core/Log.h"

namespace game {

namespace {

// Stands in while no application shell is installed (a tool or test that links the board
// alone): every call is reported, none has an effect.
class MissingShell final : public BoardShell {
 public:
  void LoadLevel(int, int) override { Missing("LoadLevel"); }
  void LoadLevelBlank(int, int) override { Missing("LoadLevelBlank"); }
  void LoadLevelNow(int, int) override { Missing("LoadLevelNow"); }
  void LoadHome() override { Missing("LoadHome"); }
  void Notif(const std::string& text) override { engine::Log::Info("[Notif] " + text); }
  // The comma logs first, then yields false; the reward callback is dropped unrun, so a caller
  // must not wait for it.
  bool ShowAds(std::function<void()>, int) override { return Missing("ShowAds"), false; }
  void ShowHud(GameController&) override { Missing("ShowHud"); }
  void SetHudAnim(GameController&, bool) override {}
  void SetHudTimer(GameController&, const std::string&) override {}
  void SetWarringShown(GameController&, bool) override {}
  void ShowPausePopup() override { Missing("ShowPausePopup"); }
  void ShowLosePopup(float) override { Missing("ShowLosePopup"); }
  void ShowWinPopup(int) override { Missing("ShowWinPopup"); }
  void ShowUnlockScewPopup(std::function<void()>) override { Missing("ShowUnlockScewPopup"); }
  void ShowBonusItemPopup(TypeItem) override { Missing("ShowBonusItemPopup"); }
  void ShowUnlockItemPopup(TypeItem) override { Missing("ShowUnlockItemPopup"); }
  void ShowUnlockFeaturePopup() override { Missing("ShowUnlockFeaturePopup"); }
  void SetHudContainerShown(GameController&, bool) override {}
  void HideAllPopups() override {}
  engine::Transform* PopupRoot() override { return nullptr; }
  int GetHeightBanner() override { return 0; }
  float GetUpSafeArea() override { return 0; }
  float GetBottomSafeArea() override { return 0; }
  bool ShowFull(std::function<void()>) override { return false; }
  void LogStartGame(const std::string&) override {}
  void LogEndGame(const std::string&, const std::string&, int, int) override {}
  void LogUsingItem(const std::string&, const std::string&) override {}
  void LogViewAds(const std::string&, const std::string&, const std::string&) override {}
  void SetUserProperty(const std::string&, const std::string&) override {}

 private:
  static void Missing(const char* what) {
    engine::Log::Error(std::string("[GameController] no application shell for ") + what);
  }
};

}  // namespace

BoardShell& BoardShell::Installed() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static MissingShell missing;
  return installed_ ? *installed_ : missing;
}

// Stores the bare pointer: ownership stays with the caller, and a replaced shell is not deleted.
void BoardShell::Install(BoardShell* shell) { installed_ = shell; }

}  // namespace game
