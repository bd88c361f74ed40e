// The board's calls into the shell above it, seen through a recording fake.
#include <algorithm>
#include <vector>

#include "BoardHarness.h"
#include "game/board/BoardShell.h"

using namespace boardtest;

namespace {

// Records every call as one line; ShowFull reports `adShown` and keeps the dismissal for the
// test to run.
class FakeShell final : public game::BoardShell {
 public:
  void LoadLevel(int l, int i) override { Add("LoadLevel " + std::to_string(l) + " " + std::to_string(i)); }
  void LoadLevelBlank(int l, int i) override { Add("LoadLevelBlank " + std::to_string(l) + " " + std::to_string(i)); }
  void LoadLevelNow(int l, int i) override { Add("LoadLevelNow " + std::to_string(l) + " " + std::to_string(i)); }
  void LoadHome() override { Add("LoadHome"); }
  void Notif(const std::string& text) override { Add("Notif " + text); }
  // The comma operator runs Add first and then yields false, so the call is recorded and reported
  // as not shown. The callback is unnamed and dropped, so it never runs here.
  bool ShowAds(std::function<void()>, int type) override { return Add("ShowAds " + std::to_string(type)), false; }
  void ShowHud(game::GameController&) override { Add("ShowHud"); }
  // This call and the next two add no line to calls, so Has cannot be used to check them.
  void SetHudAnim(game::GameController&, bool) override {}
  void SetHudTimer(game::GameController&, const std::string&) override {}
  void SetWarringShown(game::GameController&, bool) override {}
  void ShowPausePopup() override { Add("ShowPausePopup"); }
  // The bonus is cut to a whole number before it is recorded, so a bonus of 60.0 is matched as
  // "ShowLosePopup 60".
  void ShowLosePopup(float bonus) override { Add("ShowLosePopup " + std::to_string(static_cast<int>(bonus))); }
  void ShowWinPopup(int level) override { Add("ShowWinPopup " + std::to_string(level)); }
  void ShowUnlockScewPopup(std::function<void()>) override { Add("ShowUnlockScewPopup"); }
  void ShowBonusItemPopup(game::TypeItem t) override { Add("ShowBonusItemPopup " + game::ToString(t)); }
  void ShowUnlockItemPopup(game::TypeItem t) override { Add("ShowUnlockItemPopup " + game::ToString(t)); }
  void ShowUnlockFeaturePopup() override { Add("ShowUnlockFeaturePopup"); }
  void SetHudContainerShown(game::GameController&, bool shown) override {
    Add(std::string("SetHudContainerShown ") + (shown ? "1" : "0"));
  }
  void HideAllPopups() override {}
  engine::Transform* PopupRoot() override { return nullptr; }
  int GetHeightBanner() override { return 0; }
  float GetUpSafeArea() override { return 0; }
  float GetBottomSafeArea() override { return 0; }
  // The callback is kept only when the answer is true. On false it is discarded, and the board has
  // to go on by itself.
  bool ShowFull(std::function<void()> onDismissed) override {
    Add("ShowFull");
    if (adShown) dismiss = std::move(onDismissed);
    return adShown;
  }
  void LogStartGame(const std::string& level) override { Add("LogStartGame " + level); }
  // The two numbers are left out of the recorded line, so tests match on stage and result alone.
  void LogEndGame(const std::string& level, const std::string& result, int, int) override {
    Add("LogEndGame " + level + " " + result);
  }
  void LogUsingItem(const std::string& level, const std::string& item) override {
    Add("LogUsingItem " + level + " " + item);
  }
  void LogViewAds(const std::string& type, const std::string& location, const std::string& position) override {
    Add("LogViewAds " + type + " " + location + " " + position);
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    Add("SetUserProperty " + name + " " + value);
  }

  // Compares whole lines, so "ShowWinPopup 2" does not match "ShowWinPopup 20". It tells neither
  // how often nor in what order calls came.
  bool Has(const std::string& call) const { return std::count(calls.begin(), calls.end(), call) > 0; }

  std::vector<std::string> calls;
  bool adShown = false;
  std::function<void()> dismiss;

 private:
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

game::DataPlayer& Player() { return game::GameData::GetData<game::DataPlayer>(); }

}  // namespace

class BoardShellTest : public BoardTest {
 protected:
  // The shell must be set before Intialize, because the start itself already calls ShowHud and
  // LogStartGame.
  void StartWithShell(int level, int index) {
    LoadScene("two_screws");
    gc->SetShell(&shell);
    gc->Intialize(level, index, 360);
  }
  // Drops every plate past the win line and runs the win check.
  void Win() {
    for (auto* p : gc->AllElementPlate)
      if (p->typeElement != game::TypeElement::BasketPlate) p->transform()->SetPosition({0, -14, 0});
    // UpdateWinLose is called directly here, not through Frame, so the time step is set by hand.
    engine::Time::deltaTime = 0.02f;
    gc->UpdateWinLose();
  }
  FakeShell shell;
};

// A stage start, a booster and a loss: what the board asks of its shell.
TEST_F(BoardShellTest, StartReplayBoosterAndLossGoThroughTheShell) {
  StartWithShell(3, 1);
  EXPECT_TRUE(shell.Has("ShowHud"));
  EXPECT_TRUE(shell.Has("LogStartGame 3_1"));

  // A stock of one lets the first use succeed and leaves the second with nothing to spend.
  Player().SetItemReplay(1);
  gc->DoUseItem(game::TypeItem::ItemReplay);
  // The booster acts in the frame after DoUseItem. The fake only records LoadLevel, so the same
  // board stays usable for the steps below.
  Frame();
  EXPECT_TRUE(shell.Has("LogUsingItem 3_1 Replay"));
  EXPECT_TRUE(shell.Has("LoadLevel 3 1"));
  EXPECT_EQ(Player().remainItemReplay(), 0);

  gc->DoUseItem(game::TypeItem::ItemReplay);
  EXPECT_TRUE(shell.Has("ShowBonusItemPopup ItemReplay")) << "an empty stock offers more";

  // Less than one frame of 1/60 s is left, so the next frame runs the clock out.
  gc->timeUpdate = 0.001f;
  Frame();
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Over);
  EXPECT_TRUE(shell.Has("ShowLosePopup 60"));
  EXPECT_TRUE(shell.Has("LogEndGame 3_1 0"));
}

// Winning stage 1 loads stage 2 of the same level after 3 s.
TEST_F(BoardShellTest, StageOneWinLoadsStageTwo) {
  StartWithShell(3, 1);
  Win();
  Frames(170);  // 2.83 s
  EXPECT_FALSE(shell.Has("LoadLevelBlank 3 2"));
  // 185 frames in all make 3.08 s, just past the 3 s delay.
  Frames(15);
  EXPECT_TRUE(shell.Has("LoadLevelBlank 3 2"));
  EXPECT_TRUE(shell.Has("LogEndGame 3_1 1"));
  EXPECT_TRUE(shell.Has("SetUserProperty vermo_pr_step Completed_3.1"));
}

// Winning stage 2 raises the profile level, then after 2 s shows the win popup or, every fifth
// level, goes home; past level 4 a full-screen advertisement comes first when one shows.
struct StageTwoWinGoesOnByProfileLevelCase {
  // Used both as the profile level before the win and as the level played.
  int level;
  bool adShown;
  // Whether ShowFull must be called at all, whatever it then answers.
  bool adOffered;
  // The exact recorded line expected at the end. The win popup carries the level just won, not the
  // raised one: winning 2 raises the profile to 3 but shows "ShowWinPopup 2".
  const char* next;
};
const StageTwoWinGoesOnByProfileLevelCase kStageTwoWinGoesOnByProfileLevelCases[] = {
    {2, true, false, "ShowWinPopup 2"},  // level 3 reached: no advertisement yet
    {4, true, true, "LoadHome"},         // level 5 reached: home, after the advertisement
    {6, false, true, "ShowWinPopup 6"},  // no advertisement to show: straight on
    {7, true, true, "ShowWinPopup 7"},
};

class StageTwoWinGoesOnByProfileLevel : public BoardShellTest,
                                        public ::testing::WithParamInterface<StageTwoWinGoesOnByProfileLevelCase> {};

TEST_P(StageTwoWinGoesOnByProfileLevel, EachCase) {
  const StageTwoWinGoesOnByProfileLevelCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "level " << c.level << (c.adShown ? " with ad" : " without ad"));
  shell = FakeShell{};
  shell.adShown = c.adShown;
  Player().SetLevel(c.level);
  StartWithShell(c.level, 2);
  Win();
  // Checked before any frame runs: the level rises within the win check, not after the delay.
  EXPECT_EQ(Player().level, c.level + 1);
  Frames(110);  // 1.83 s
  EXPECT_FALSE(shell.Has("ShowFull"));
  // 125 frames in all make 2.08 s, just past the 2 s delay.
  Frames(15);
  EXPECT_EQ(shell.Has("ShowFull"), c.adOffered);
  EXPECT_TRUE(shell.Has("LogEndGame " + std::to_string(c.level) + "_2 1"));
  EXPECT_TRUE(shell.Has("SetUserProperty vermo_pr_step Completed_" + std::to_string(c.level) + ".2"));
  // Only here did the fake keep a dismissal. In the other cases the next step must already have
  // been taken.
  if (c.adOffered && c.adShown) {
    EXPECT_TRUE(shell.Has("LogViewAds Inter PopupWin Win"));
    EXPECT_FALSE(shell.Has(c.next)) << "waits for the advertisement";
    // Calling an empty std::function throws, so the test stops here if no dismissal was kept.
    ASSERT_TRUE(shell.dismiss);
    // Plays the part of the advertisement closing. The next step must follow within this call, as
    // no frame runs before the check.
    shell.dismiss();
  }
  EXPECT_TRUE(shell.Has(c.next));
}
INSTANTIATE_TEST_SUITE_P(BoardShellTest, StageTwoWinGoesOnByProfileLevel,
                         ::testing::ValuesIn(kStageTwoWinGoesOnByProfileLevelCases));
