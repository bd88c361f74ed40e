// The application object against a recording phone side: first and second launch, the
// tracking step that starts advertising on the next pass, remote settings, reminders, the
// rating rule over days and the desktop window size.
#include <gtest/gtest.h>

#include "engine/core/MainThread.h"
#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/Storage.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/platform/AdsManager.h"
#include "game/platform/FakePhone.h"
#include "game/platform/MyApp.h"

using namespace game;
using platformtest::FakePhone;

namespace {

// 2026-12-24 12:00 and the next day, local clock.
constexpr int64_t kDay = 1'798'113'600, kNextDay = kDay + 86'400;

// Fixture that prepares the phone and the clock but leaves the launch to the test, so insets and
// preferences can be set before the application object exists.
class App : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    phone = std::make_shared<FakePhone>();
    engine::NativeBridge::Install(phone);
    engine::Device::SetClockOverride(kDay);
  }
  // Creates the components without calling Start, which a test runs itself when it needs it. Each
  // launch also points `ads` at the new manager.
  MyApp* Launch() {
    auto* go = engine::GameObject::Create("App", nullptr, true);
    MyApp* app = go->AddComponent<MyApp>();
    ads = go->AddComponent<AdsManager>();
    return app;
  }
  std::shared_ptr<FakePhone> phone;
  AdsManager* ads = nullptr;
};

TEST_F(App, StartMeasuresInsetsAndStartsAdvertisingOnTheNextPassFirstAndSecondLaunch) {
  // The first inset, 60, lands in mPadding[1] and the second, 40, in mPadding[3], the bottom value
  // that the banner request carries.
  engine::Device::SetInsets({60, 40, 0, 0});
  MyApp* app = Launch();
  EXPECT_EQ(app->mOpenAtt, -1);
  EXPECT_FALSE(app->isPolicy);
  app->Start();
  EXPECT_EQ(app->mPadding, (std::array<float, 4>{0, 60, 0, 40}));
  EXPECT_EQ(app->mOpenAtt, 0);
  EXPECT_EQ(phone->Calls("getIdxShowAds").size(), 1u);
  EXPECT_TRUE(ads->ListStepShowFull.empty()) << "advertising starts on the main loop's next pass";
  engine::MainThread::RunPending();
  EXPECT_EQ(ads->ListStepShowFull, (std::vector<int>{4, 4}));
  EXPECT_EQ(phone->Calls("requestBanner"), std::vector<std::string>{"requestBanner 40"});
  // This mark is what the second launch finds, and there Start sets mIsRqNotify.
  EXPECT_EQ(engine::Prefs::GetInt("key_run_first_x"), 1);
  EXPECT_FALSE(app->mIsRqNotify) << "the first launch asks nothing";

  // Second launch (a new process: a fresh object over the same preferences).
  engine::Runtime::ResetAll();
  engine::NativeBridge::Install(phone);
  // Stored before Launch because isPolicy is already expected to be true before Start runs.
  engine::Prefs::SetInt("key_policy_x", 1);
  app = Launch();
  EXPECT_TRUE(app->isPolicy);
  app->Start();
  EXPECT_TRUE(app->mIsRqNotify);
}

TEST_F(App, RemoteAdvertisingSettings) {
  MyApp* app = Launch();
  // The text is "VERSION-GAP". The stored version only rises, so 5 leaves 101 in place, and an
  // unreadable one changes nothing. An unreadable gap becomes 30, while text without a dash
  // changes neither value.
  struct Case {
    const char* text;
    int storedBefore;  // "key_max_ver_fb_", 0: unset
    int version;       // stored after
    int gap;           // mDelTimeAds after (60: unchanged)
  } cases[] = {
      {"120-45", 101, 120, 45}, {"5-x", 101, 101, 30}, {"x-50", 7, 7, 50},
      {"7", 0, 0, 60},          {"", 0, 0, 60},        {"130-20-9", 0, 130, 20},
  };
  for (auto& c : cases) {
    engine::Prefs::DeleteAll();
    if (c.storedBefore) engine::Prefs::SetInt("key_max_ver_fb_", c.storedBefore);
    // The manager is shared by the cases, so its gap is reset along with the preferences.
    ads->mDelTimeAds = 60;
    engine::NativeBridge::SendMessage("MyApp", "nativeOnGetFull", c.text);
    engine::MainThread::RunPending();
    EXPECT_EQ(engine::Prefs::GetInt("key_max_ver_fb_"), c.version) << c.text;
    EXPECT_EQ(ads->mDelTimeAds, c.gap) << c.text;
    EXPECT_EQ(engine::Prefs::GetInt("timeshowfull", 60), c.gap) << c.text;
  }
  (void)app;
}

TEST_F(App, RemindersAreScheduledOncePerInstallationAndAgainAfterAReboot) {
  Launch();
  // Both messages arrive in one pass; the first stores key_daily_notify_x, so the second schedules
  // nothing.
  engine::NativeBridge::SendMessage("MyApp", "nativeOnGrandNotify", "");
  engine::NativeBridge::SendMessage("MyApp", "nativeOnGrandNotify", "");
  engine::MainThread::RunPending();
  // The last argument i runs from 0 to 6 and the one before it is (i + 1) % 7, hence the final "0
  // 6".
  EXPECT_EQ(phone->Calls("dailyNotify"),
            (std::vector<std::string>{"dailyNotify 20 0 1 0", "dailyNotify 20 0 2 1", "dailyNotify 20 0 3 2",
                                      "dailyNotify 20 0 4 3", "dailyNotify 20 0 5 4", "dailyNotify 20 0 6 5",
                                      "dailyNotify 20 0 0 6"}));
  EXPECT_EQ(engine::Prefs::GetInt("key_daily_notify_x"), 1);
  phone->reboot = true;
  // A direct call needs no pass of the main loop. The record was not cleared, so 7 + 7 = 14.
  MyApp::Instance()->nativeOnGrandNotify();
  EXPECT_EQ(phone->Calls("dailyNotify").size(), 14u);
}

TEST_F(App, RatingRuleOverADayAndIntoTheNext) {
  MyApp* app = Launch();
  // Six calls would pass the fifth, the one that answers true below, yet without a stored version
  // the counter is not even created.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(app->IsCallShowRate(1)) << "no remote version stored";
  EXPECT_FALSE(engine::Prefs::HasKey("key_save_number_rate_x"));

  engine::Prefs::SetInt("key_max_ver_fb_", 101);
  std::vector<bool> day;
  // Only the fifth call of a day answers true; the sixth and seventh are false again.
  for (int i = 0; i < 7; ++i) day.push_back(app->IsCallShowRate(1));
  EXPECT_EQ(day, (std::vector<bool>{false, false, false, false, true, false, false}));
  engine::Device::SetClockOverride(kNextDay);
  EXPECT_FALSE(app->IsCallShowRate(1));
  EXPECT_EQ(engine::Prefs::GetInt("key_save_number_rate_x"), 1) << "a new day counts from 1";
  // The date is kept as the day of the year: 25 December in a 365-day year is 365 - 6 = 359.
  EXPECT_EQ(engine::Prefs::GetInt("key_save_number_date_rate_x"), 359);
  // The count stands at 1, so six more calls would reach five; the stored mark keeps the answer
  // false.
  engine::Prefs::SetInt("key_check_rate_x", 1);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(app->IsCallShowRate(1)) << "already rated";
}

TEST_F(App, DesktopWindowIsEightySevenPercentOfTheDisplayAtNineBySixteen) {
  MyApp* app = Launch();
  engine::Device::SetUsableDisplayHeight(2000);
  app->SetSizeStandalone();
  // 2000 * 0.87 = 1740 high, and 1740 * 9 / 16 = 978.75 is cut to 978 wide.
  EXPECT_EQ(engine::Device::TakeWindowSizeRequest(), std::make_pair(978, 1740));
  EXPECT_EQ(engine::Prefs::GetInt("key_height_screen_x"), 1740);
  // A fresh calculation would give a height of 870, but the stored 1740 wins over the new display
  // height.
  engine::Device::SetUsableDisplayHeight(1000);
  app->SetSizeStandalone();
  EXPECT_EQ(engine::Device::TakeWindowSizeRequest(), std::make_pair(978, 1740)) << "remembered";
}

}  // namespace
