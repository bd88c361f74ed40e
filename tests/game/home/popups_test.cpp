// The home scene's popups on the shipped templates: the reward chest's timing and grants, the
// settings switches and the language drop-down, and the consent popup's steps.
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataRewad.h"
#include "game/home/HomeHarness.h"
#include "game/platform/GameHelper.h"
#include "game/screens/BoardPopups.h"
#include "game/screens/HomePopups.h"
#include "game/screens/PopUpPolicy.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

using namespace hometest;

namespace {

class PopupsTest : public HomeTest {
 protected:
  game::PopupReward* OpenReward(int lv) {
    game::PopupReward* p = nullptr;
    game::PopupUI::Instance()->Show(p, {}, game::ShowType::NotHide);
    if (p) p->Init(game::DataRewad::GetReward(lv));
    return p;
  }
  int Rows(game::PopupReward* p) {
    int n = 0;
    for (auto& r : p->uIRewards)
      if (r && r->gameObject()->activeSelf()) ++n;
    return n;
  }
  void Press() {
    engine::Input::BeginFrame();
    engine::Input::FeedPointerDown({540, 700});
    engine::Runtime::Frame(1.0f / 60.0f);
    engine::Input::BeginFrame();
    engine::Input::FeedPointerUp({540, 700});
    engine::Runtime::Frame(1.0f / 60.0f);
  }
};

// Level 9's reward (20, 1, 0, 1, 0, 0): nothing before 1 s; then the grant and rows at 0, 0.2
// and 0.6 s; a press before 2 s is ignored (back too), the first from 2 s closes it.
TEST_F(PopupsTest, RewardGrantsAfterOneSecondAndClosesOnAPressFromTwo) {
  StartHome(8, 8);
  Player().SetCoins(5);
  Player().SetTicket(0);
  Player().SetItemReplay(2);
  game::PopupReward* p = OpenReward(9);
  ASSERT_NE(p, nullptr);
  Frames(55);
  EXPECT_EQ(Player().gold, 5) << "not granted before 1 s";
  Frames(7);  // 62 frames: past 1 s
  EXPECT_EQ(Player().gold, 25);
  EXPECT_EQ(Player().tickets, 1);
  EXPECT_EQ(Player().remainItemReplay(), 3);
  EXPECT_EQ(frame->txtGold->text(), "25") << "the counters refresh";
  Frames(3);
  EXPECT_EQ(Rows(p), 1);
  Frames(12);  // 0.25 s after the load
  EXPECT_EQ(Rows(p), 2);
  Frames(12);
  EXPECT_EQ(Rows(p), 2) << "the replay row waits for 0.6 s";
  Frames(14);
  EXPECT_EQ(Rows(p), 3);

  Press();
  Key(engine::Key::Escape);
  EXPECT_TRUE(p->gameObject()->activeSelf()) << "before 2 s neither a press nor back closes it";
  Frames(30);
  Press();
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(Player().gold, 25) << "granted once";

  // A second showing replaces the rows.
  p = OpenReward(30);
  Frames(80);
  EXPECT_EQ(Rows(p), 1);
  EXPECT_EQ(Player().gold, 35);
}

TEST_F(PopupsTest, SettingSwitchesStoreAndShowTheirValue) {
  StartHome(5, 5);
  Tap(frame->btnSetting.Get());
  auto* s = game::PopupUI::Instance()->GetPanelByName<game::PopupSetting>();
  ASSERT_NE(s, nullptr);
  auto* sound = game::SoundManager::Instance();
  struct Switch {
    engine::Ref<engine::Button>* button;
    std::array<engine::Ref<engine::Transform>, 2>* looks;
    const char* key;
  } switches[] = {{&s->btnSound, &s->btnOnOffSound, game::SoundManager::KeySoundEffectEnable},
                  {&s->btnMusic, &s->btnOnOffMusic, game::SoundManager::KeyBackgroundMusicEnable},
                  {&s->btnVibration, &s->btnOnOffVibration, game::SoundManager::KeyVibrationEnable}};
  for (auto& sw : switches) {
    SCOPED_TRACE(sw.key);
    EXPECT_FALSE(engine::Prefs::HasKey(sw.key));
    EXPECT_TRUE((*sw.looks)[0]->gameObject()->activeSelf()) << "no stored value reads on";
    EXPECT_FALSE((*sw.looks)[1]->gameObject()->activeSelf());
    for (int expect : {0, 1}) {
      Tap(sw.button->Get());
      EXPECT_EQ(engine::Prefs::GetInt(sw.key, -1), expect);
      EXPECT_EQ((*sw.looks)[0]->gameObject()->activeSelf(), expect == 1);
      EXPECT_EQ((*sw.looks)[1]->gameObject()->activeSelf(), expect == 0);
    }
  }
  // Music off pauses it at once, on starts it again; vibration keeps the phone's key in step.
  Tap(s->btnMusic.Get());
  EXPECT_FALSE(sound->backgroundMusic->isPlaying());
  Tap(s->btnMusic.Get());
  EXPECT_TRUE(sound->backgroundMusic->isPlaying());
  Tap(s->btnVibration.Get());
  EXPECT_EQ(engine::Prefs::GetInt(game::Config::KEY_VIBRATION, 1), 0);

  Tap(s->btnX.Get());
  EXPECT_FALSE(s->gameObject()->activeSelf());
  engine::Prefs::SetInt(game::SoundManager::KeySoundEffectEnable, 0);
  Tap(frame->btnSetting.Get());
  EXPECT_TRUE(s->btnOnOffSound[1]->gameObject()->activeSelf()) << "read back on every showing";
}

// One option per language column, in column order; choosing one stores it at once and every
// open text switches.
TEST_F(PopupsTest, LanguageChoiceIsStoredAndRefreshesOpenTexts) {
  StartHome(5, 5);
  Tap(frame->btnSetting.Get());
  auto* s = game::PopupUI::Instance()->GetPanelByName<game::PopupSetting>();
  engine::Dropdown* d = s->dropDownLangauge.Get();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->options, (std::vector<std::string>{"English", "Tiếng Việt"}));
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(home->txtLevel->text(), "Level 5");
  auto* title = s->transform()->Find("Frame/Ribbon/Title")->gameObject()->GetComponent<engine::Text>();
  EXPECT_EQ(title->text(), "Settings");

  Tap(d);  // opens the list
  ASSERT_TRUE(d->isShown());
  Tap(d->rows().at(1)->transform());
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(Player().indexCountry, 1);
  EXPECT_EQ(title->text(), "Cài đặt");
  EXPECT_EQ(home->txtLevel->text(), "Màn 5");
  // Stored at once: the saved profile reads the new language.
  game::GameData::Clear();
  EXPECT_EQ(game::GameData::GetData<game::DataPlayer>().indexCountry, 1);
}

TEST_F(PopupsTest, ConsentRecordsItsStepsAndOpensOnlyWebLinks) {
  StartHome(5, 5);
  game::GameHelper::ClearEvents();
  game::PopUpPolicy* p = nullptr;
  game::PopupUI::Instance()->Show(p, {}, game::ShowType::NotHide);
  ASSERT_NE(p, nullptr);
  int ran = 0;
  p->InitData([&] { ++ran; });
  engine::Prefs::DeleteKey(game::Config::KEY_POLICY);
  engine::Device::SetHeadless(true);  // links are logged, not opened
  engine::LogCapture log;
  p->OpenLinkClick(0);
  p->OpenLinkClick(1);
  EXPECT_TRUE(log.Contains("OpenURL: " + game::Config::LINK_POLICY()));
  EXPECT_TRUE(log.Contains("OpenURL: " + game::Config::LINK_TERMS()));
  EXPECT_TRUE(p->gameObject()->activeSelf()) << "the links keep the popup";
  Key(engine::Key::Escape);
  EXPECT_TRUE(p->gameObject()->activeSelf()) << "no way on without accepting";
  EXPECT_EQ(ran, 0);
  p->OnAcceptClick();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(engine::Prefs::GetInt(game::Config::KEY_POLICY), 1);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(game::GameHelper::Events(),
            (std::vector<std::string>{"property vermo_pr_step OpenGame", "property vermo_pr_step LoadingScreen"}));
}

}  // namespace
