// Start-up from the start scene: the decision by profile level and consent, the consent
// popup, the persistent objects, music on level start and at home, a second manager, the
// rewarded-advertisement request, the per-frame list and the action queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/platform/DesktopPhoneSide.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/app/GameMananger.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/core/GameThread.h"
#include "game/data/Config.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataShop.h"
#include "game/data/SaveHealth.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/platform/AdsManager.h"
#include "game/platform/FakePhone.h"
#include "game/platform/GameHelper.h"
#include "game/screens/PopUpPolicy.h"
#include "game/ui/GameText.h"
#include "game/ui/Menu.h"
#include "game/ui/Notification.h"
#include "game/ui/SoundManager.h"

using namespace game;

namespace {

// Boots the game from its start scene, frame by frame, and checks which scene, music, notices and
// saved records result. The fixture prepares the save file and the consent flag, and Boot then
// loads the scene, so both must be in place before it runs. Afterwards the tests reach the live
// objects through their Instance() accessors, raise GameAction events or feed answers from the
// phone side, and step more frames wherever the work is deferred. Runtime, game data and
// preferences are global, so a test that boots more than once resets them itself.
class Startup : public shelltest::ShellTest {
 protected:
  // Replaces the whole save file with just these fields. The stream is a temporary, so the file is
  // flushed and closed by the end of the statement and complete before Boot can read it.
  void Profile(int level) {
    std::ofstream(dataDir / "DataPlayer.txt")
        << R"({"DataPlayer": {"level": )" << level << R"(, "levelUI": )" << level << R"(, "useItem": [1, 1, 1, 1]}})";
  }
  void Consent() { engine::Prefs::SetInt(Config::KEY_POLICY, 1); }
  // Loads the start scene and runs up to `frames` frames, stopping once the manager is idle
  // after having loaded something.
  void Boot(int frames = 400) {
    // A failed ASSERT in a helper leaves only Boot, not the calling test, which goes on with its
    // own checks.
    ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      GameMananger* gm = GameMananger::Instance();
      // Without the test on async, the loop would end as soon as a manager with no queued step
      // exists, before any load. Running out of frames is no failure here: the caller's check of
      // the active scene has to catch it.
      if (gm && gm->async && gm->async->isDone && gm->loadStep.empty()) return;
    }
  }
  std::string Active() const { return engine::SceneManager::ActiveScene()->name(); }
};

// The cases straddle the boundary: level 4 still opens its own stage, level 5 is the first to open
// Home. A fresh install and level 0 both land on the first stage.
TEST_F(Startup, FirstSceneFollowsTheProfileLevel) {
  struct Case {
    int level;  // -1: fresh install
    const char* scene;
  } cases[] = {{-1, "1.1"}, {0, "1.1"}, {1, "1.1"}, {4, "4.1"}, {5, "Home"}, {30, "Home"}};
  for (auto& c : cases) {
    // Every round must look like a new process on a clean disk. Preferences are re-read once the
    // directory is empty, and consent and profile are written only after that, or the reset would
    // wipe them.
    engine::Runtime::ResetAll();
    game::ResetGameState();
    for (auto& e : std::filesystem::directory_iterator(dataDir)) std::filesystem::remove_all(e.path());
    engine::Prefs::Reload();
    Consent();
    if (c.level >= 0) Profile(c.level);  // level 0 is out of range: read as 1
    engine::LogCapture log;
    GameMananger::MainFrameOpener() = [] {};  // the home screen's main frame is not part of this fixture
    Boot();
    EXPECT_EQ(Active(), c.scene) << "level " << c.level;
    EXPECT_TRUE(log.Contains(std::string("Load Sence : ") + c.scene)) << c.scene;
    if (std::string(c.scene) != "Home") {
      auto* gc = engine::FindObjectOfType<GameController>();
      ASSERT_NE(gc, nullptr);
      EXPECT_EQ(gc->index, 1);
      // Both -1 (no file) and 0 are expected to play as level 1, hence the max.
      EXPECT_EQ(gc->level, std::max(c.level, 1));
      // Stages use tracks 0 and 1, Home uses 2 and 3. Either of the pair is accepted because the
      // pick within it varies.
      EXPECT_TRUE(SoundManager::Instance()->currBg == 0 || SoundManager::Instance()->currBg == 1);
    } else {
      EXPECT_TRUE(SoundManager::Instance()->currBg == 2 || SoundManager::Instance()->currBg == 3);
    }
    // Exactly one start: booting must not begin one track and then replace it with another.
    EXPECT_EQ(SoundManager::Instance()->musicStarts, 1);
  }
}

// The first load replaces the start scene, so whatever has to outlive it must belong to the
// persistent scene by then. No profile is written, which makes this a fresh install as well.
TEST_F(Startup, PersistentObjectsSurviveTheFirstLoad) {
  Consent();
  Boot();
  ASSERT_EQ(Active(), "1.1");
  GameMananger* gm = GameMananger::Instance();
  ASSERT_NE(gm, nullptr);
  auto* persistent = engine::SceneManager::PersistentScene();
  EXPECT_EQ(gm->gameObject()->scene(), persistent);
  EXPECT_EQ(SoundManager::Instance()->gameObject()->scene(), persistent);
  EXPECT_EQ(AdsManager::Instance()->gameObject()->scene(), persistent);
  EXPECT_EQ(GameThread::Instance()->gameObject()->scene(), persistent);
  ASSERT_TRUE(gm->bg);
  EXPECT_EQ(gm->bg->transform()->parent(), gm->transform()) << "the background lives with the manager";
  EXPECT_FALSE(gm->UILoading->gameObject()->activeSelf());
  // Start-up wrote the records and the timer list.
  for (const char* f : {"DataShop.txt", "DataIAP.txt", "DataPlayer.txt", "Time.txt"})
    EXPECT_TRUE(engine::SaveStore::FileExists(f)) << f;
}

TEST_F(Startup, WithoutConsentNothingLoadsUntilAccepted) {
  Profile(4);
  // With consent missing no load begins, so Boot is expected to use up all 300 frames.
  Boot(300);
  EXPECT_EQ(Active(), "Start");
  PopupUI* menu = PopupUI::Instance();
  ASSERT_NE(menu, nullptr);
  auto* popup = menu->GetPanelByName<PopUpPolicy>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
  // Only the newest event is compared, so an event sent after this step would break the check even
  // if the step itself was reported.
  EXPECT_EQ(GameHelper::Events().back(), "property vermo_pr_step OpenGame");

  popup->btnAccept->onClick.Invoke();
  EXPECT_EQ(engine::Prefs::GetInt(Config::KEY_POLICY), 1);
  EXPECT_EQ(GameHelper::Events().back(), "property vermo_pr_step LoadingScreen");
  // Accepting only starts the load. The scene changes some frames later, and the bound keeps a
  // stuck load from hanging the test.
  for (int f = 0; f < 300 && Active() != "4.1"; ++f) Frames(1);
  EXPECT_EQ(Active(), "4.1");
  // A later start skips the popup.
  engine::Prefs::Reload();
  // Reading after a reload shows that the accepted flag was stored and not merely held in memory.
  EXPECT_EQ(engine::Prefs::GetInt(Config::KEY_POLICY), 1);
}

TEST_F(Startup, SecondManagerRemovesItselfAndTheFirstKeepsRunning) {
  Consent();
  Boot();
  GameMananger* first = GameMananger::Instance();
  bool done = false;
  // The scene loaded here brings a manager of its own, GameMananger2, while the first one is still
  // alive.
  first->LoadScenceNow("WithManager", [&] { done = true; });
  for (int f = 0; f < 20 && !done; ++f) Frames(1);
  ASSERT_TRUE(done);
  // The callback reports the load, not the clean-up, so two more frames pass before the duplicate
  // is looked for.
  Frames(2);
  EXPECT_EQ(GameMananger::Instance(), first);
  EXPECT_EQ(engine::GameObject::Find("GameMananger2"), nullptr);
  // No callback this time, so the loop below polls the active scene instead.
  first->LoadScenceNow("Plain", nullptr);
  for (int f = 0; f < 20 && Active() != "Plain"; ++f) Frames(1);
  EXPECT_EQ(Active(), "Plain") << "the first manager still loads scenes";
}

// ShowAds either refuses at once with a notice or keeps a callback that waits for the phone's
// answer. The answer counts only if its placement equals the one requested (2 here): completed
// grants the reward, not completed shows a notice, and the other states tried change nothing.
TEST_F(Startup, RewardedAdvertisement) {
  Consent();
  Boot();
  GameMananger* gm = GameMananger::Instance();
  AdsManager* ads = AdsManager::Instance();
  int granted = 0;
  auto notices = [&] { return gm->notification->transNotif->childCount(); };
  // Notices are counted as children of their container, relative to this baseline, so any already
  // there do not matter.
  int before = notices();

  // No advertisement available: refused with the notice.
  EXPECT_FALSE(gm->ShowAds([&] { ++granted; }, 2));
  EXPECT_EQ(notices(), before + 1);
  EXPECT_EQ(gm->notification->txtNotif->text(), GameText::GetText(TypeText::NOTI_NO_ADS));

  // Installed only now, because the refusal above depends on there being no phone side to supply
  // an advertisement.
  engine::NativeBridge::Install(std::make_shared<platformtest::FakePhone>());
  ASSERT_TRUE(gm->ShowAds([&] { ++granted; }, 2));
  // Kept in a local so that the test can fire the same callback repeatedly, even after the reward
  // has been granted.
  DelegateShowAdsCb cb = ads->PendingGift();
  ASSERT_TRUE(cb);
  cb(ADS_S_COM_C, ADS_IRON_C, 3);  // another placement: no reward, no notice
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(notices(), before + 1);
  cb(ADS_S_WILL_SHOW_C, ADS_IRON_C, 2);  // other states are ignored
  cb(ADS_S_DID_DIS_C, ADS_IRON_C, 2);
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(notices(), before + 1);
  cb(ADS_S_NOT_COM_C, ADS_IRON_C, 2);  // closed early
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(notices(), before + 2);
  cb(ADS_S_COM_C, ADS_IRON_C, 2);
  // A repeated completion must not pay twice.
  cb(ADS_S_COM_C, ADS_IRON_C, 2);
  EXPECT_EQ(granted, 1) << "the reward runs once";

  // The phone side's answer arrives on the main loop.
  ASSERT_TRUE(gm->ShowAds([&] { ++granted; }, 4));
  ads->nativeOnShowGift("5-4");
  // Still 1 right after the native call: the answer is only queued, and the reward runs in the
  // next frame.
  EXPECT_EQ(granted, 1);
  Frames(1);
  EXPECT_EQ(granted, 2);
  // Notices go away one second after they appeared.
  Frames(61);
  // At 60 frames a second, 61 frames are about 1.02 s, just past the lifetime of a notice, so the
  // count is back at the baseline.
  EXPECT_EQ(notices(), before);
}

TEST_F(Startup, AdvertisementsThroughTheDesktopPhoneSideAndItsThread) {
  Consent();
  // Installed before Boot, so that the phone side is there when start-up begins advertising and
  // asks for the banner.
  auto side = engine::DesktopPhoneSide::InstallDesktop({});
  Boot();
  GameMananger* gm = GameMananger::Instance();
  AdsManager* ads = AdsManager::Instance();
  EXPECT_TRUE(side->bannerVisible()) << "the banner shows once advertising has started";
  EXPECT_GT(ads->GetHeightBanner(), 0);
  // Each frame lets the sender thread finish, so what it sent is delivered on the next pass.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      side->Flush();
    }
  };
  int granted = 0;
  ASSERT_TRUE(gm->ShowAds([&] { ++granted; }, 3));
  EXPECT_EQ(side->showing(), engine::DesktopPhoneSide::Ad::Gift);
  frames(290);  // 4.83 s
  EXPECT_EQ(granted, 0);
  // 310 frames in total are 5.17 s, so the reward has to fall between 4.83 s and 5.17 s after the
  // request.
  frames(20);
  EXPECT_EQ(granted, 1);
  // Once the reward is paid, neither the showing flag nor the callback may linger, or they could
  // affect the next request.
  EXPECT_FALSE(ads->mIsShowingAds);
  EXPECT_FALSE(ads->PendingGift());

  // The interstitial waits for the close; a tap on the close button releases the caller.
  int closed = 0;
  // The comparison adds 1 for the closing state and 0 for any other, so closed counts closes and
  // not callbacks in general.
  ASSERT_TRUE(ads->ShowFull([&](int state, int, int) { closed += state == ADS_S_DID_DIS_C; }, nullptr, true, 0));
  frames(190);
  engine::Rect b = side->closeButton();
  // The tap is fed by hand because the press has to fall inside a frame that handles it, with the
  // release coming afterwards.
  engine::Input::BeginFrame();
  engine::Input::FeedPointerDown(b.center());
  engine::Runtime::Frame(1.0f / 60.0f);
  side->Flush();
  engine::Input::FeedPointerUp(b.center());
  EXPECT_EQ(side->showing(), engine::DesktopPhoneSide::Ad::None);
  // The close comes back through the main loop, so the caller hears of it only after further
  // frames.
  frames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ads->ShowFull(nullptr, nullptr, false, 0)) << "the gap counts from the close";
}

// Covers the level typed into a text field and the switch that opens everything. The field is
// created and wired by hand before use.
TEST_F(Startup, DeveloperAids) {
  Consent();
  Boot();
  GameMananger* gm = GameMananger::Instance();
  auto* go = engine::GameObject::Create("Input", nullptr, true);
  gm->input = go->AddComponent<engine::Text>();
  // "4a" and "4.1" begin with a valid number, so the whole text must be consumed, not just a
  // leading part. The last entry has only digits but does not fit a 32-bit int.
  for (const char* bad : {"", "  ", "4a", "4.1", "x", "99999999999"}) {
    gm->input->SetText(bad);
    gm->LoadLevelInput();
    EXPECT_TRUE(gm->loadStep.empty()) << "'" << bad << "' is not a whole number";
  }
  // Blanks around the number are accepted, unlike a text of nothing but blanks.
  gm->input->SetText(" 4 ");
  gm->LoadLevelInput();
  for (int f = 0; f < 300 && Active() != "4.1"; ++f) Frames(1);
  EXPECT_EQ(Active(), "4.1");

  gm->OpenAll();
  // Drops the records held in memory, so the checks below read what OpenAll saved.
  GameData::Clear();
  EXPECT_EQ(GameData::GetData<DataPlayer>().level, 30);
  for (auto& it : GameData::GetData<DataShop>().shopBG) EXPECT_NE(it.typeStatusGame, TypeStatusItemGame::Lock);
}

// The level event picks a track each time it is raised, and music restarts only if the pick
// differs from the current track. With even picks, 40 rounds would all give the same track with a
// chance of 1 in 2^39.
TEST_F(Startup, MusicTrackChangesOnlyWhenTheChoiceChanges) {
  Consent();
  Boot();
  SoundManager* s = SoundManager::Instance();
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    int before = s->currBg, starts = s->musicStarts;
    GameAction::ActionStartToPlay.Invoke();
    seen.insert(s->currBg);
    EXPECT_EQ(s->musicStarts - starts, s->currBg == before ? 0 : 1);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1})) << "both level tracks are chosen";
  int now = s->musicStarts;
  // Asks for the current track directly, without the random pick, so the result does not depend on
  // luck.
  s->PlayMusicMainMenu(s->currBg);
  EXPECT_EQ(s->musicStarts, now) << "the same track again does not restart";
  GameAction::ActionBackToHome.Invoke();
  EXPECT_TRUE(s->currBg == 2 || s->currBg == 3);
}

TEST_F(Startup, SkinChangeReappliesTheBackground) {
  Consent();
  Boot();
  GameMananger* gm = GameMananger::Instance();
  auto* sr = gm->bg->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  ASSERT_TRUE(sr->sprite);
  EXPECT_EQ(sr->sprite->assetPath(), "Skin/BG/bgr_0");
  // The choice is stored first and the event raised second, since the handler reads the stored
  // choice. Index 2 gives the sprite ending in 2.
  GameData::GetData<DataShop>().SetSelectBG(2);
  GameAction::ActionUpdateSkin.Invoke();
  EXPECT_EQ(sr->sprite->assetPath(), "Skin/BG/bgr_2");
}

}  // namespace

namespace {

// Width divided by height is 0.45, 0.83 and 0.5625 for the three screens. Only the first, narrower
// than 9:16, matches the width (0); 9:16 itself already matches the height (1).
TEST_F(Startup, HomeRaisesItsHookThenFitsTheScalerThenOpensTheMainFrame) {
  struct Case {
    int w, h;
    float match;
  } cases[] = {{1080, 2400, 0.0f}, {1600, 1920, 1.0f}, {1080, 1920, 1.0f}};
  Consent();
  Profile(5);
  std::vector<std::string> order;
  GameMananger::MainFrameOpener() = [&] { order.push_back("mainFrame"); };
  Boot();
  ASSERT_EQ(Active(), "Home");
  for (auto& c : cases) {
    // Boot has already opened the main frame once, so the record starts afresh before each direct
    // call of StartHome.
    order.clear();
    engine::Device::SetScreenSize(c.w, c.h);
    auto* canvas = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>();
    // Neither expected value, so a scaler that was left untouched cannot pass.
    canvas->matchWidthOrHeight = 0.5f;
    GameAction::ActionBackToHome.Add([&] { order.push_back("backToHome"); });
    GameMananger::Instance()->StartHome();
    EXPECT_EQ(order, (std::vector<std::string>{"backToHome", "mainFrame"}));
    EXPECT_EQ(canvas->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    // Without this the next round would add a second handler and record the hook twice.
    GameAction::ActionBackToHome.Clear();
  }
}

}  // namespace

namespace {

// A save that fails during play is told once, in the player's language; the change is kept in
// memory and reaches the disk once writing works again.
TEST_F(Startup, SaveFailureIsToldOnceInThePlayersLanguage) {
  struct Case {
    int language;
    const char* notice;
  } cases[] = {{0, "Progress cannot be saved"}, {1, "Không lưu được tiến trình"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.notice);
    engine::Runtime::ResetAll();
    game::ResetGameState();
    for (auto& e : std::filesystem::directory_iterator(dataDir)) std::filesystem::remove_all(e.path());
    engine::Prefs::Reload();
    Consent();
    // A reward left owed by an earlier kill: start-up grants it, and that save fails.
    std::ofstream(dataDir / "DataPlayer.txt")
        << R"({"DataPlayer": {"level": 2, "levelUI": 1, "gold": 5, "indexCountry": )" << c.language
        << R"(, "useItem": [1, 1, 1, 1], "levelRewardPending": 1}})";
    // A directory with a file inside takes the name of the save's temporary file. It can neither
    // be opened for writing nor be removed as if it were a plain file, so each save of the profile
    // fails until the test clears it.
    const auto blocker = dataDir / "DataPlayer.txt.tmp";
    std::filesystem::create_directories(blocker);
    std::ofstream(blocker / "keep") << "x";
    Boot();
    GameMananger* gm = GameMananger::Instance();
    ASSERT_NE(gm, nullptr);
    engine::Text* text = gm->notification->txtNotif.Get();
    EXPECT_EQ(text->text(), c.notice);
    DataPlayer& p = GameData::GetData<DataPlayer>();
    // The owed reward adds 10 to the 5 in the file, and memory keeps the sum although the save
    // failed.
    EXPECT_EQ(p.gold, 15);

    // Emptied so that a second notice would show up as new text.
    text->SetText("");
    p.AddCoins(1);
    Frames(3);
    EXPECT_EQ(text->text(), "") << "told once";

    std::filesystem::remove_all(blocker);
    // The limit is 60 * 31 = 1860 frames, or 31 s, but the loop ends as soon as the record counts
    // as saved.
    for (int f = 0; f < 60 * 31 && SaveHealth::IsUnsaved("DataPlayer.txt"); ++f) Frames(1);  // the back-off runs out
    std::ifstream in(dataDir / "DataPlayer.txt");
    nlohmann::json disk = nlohmann::json::parse(in)["DataPlayer"];
    // 5 from the file, 10 from the reward and 1 from AddCoins: both changes made while saving
    // failed arrive together.
    EXPECT_EQ(disk["gold"], 16);
    // Cleared on disk as well, so a later start does not grant the reward again.
    EXPECT_EQ(disk["levelRewardPending"], 0);
  }
}

}  // namespace
