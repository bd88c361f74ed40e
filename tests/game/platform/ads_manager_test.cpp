// The advertising manager against a recording phone side, on a test clock: start-up lists
// and pacing, trying networks, the outcome messages and their fallbacks, callbacks through
// the dispatcher, the banner retry and the return from the background.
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

constexpr int64_t T0 = 1'700'000'000;

// Fixture that puts the application object and the manager on one game object, with the fake phone
// behind the bridge and a clock set by At. Tests steer the phone through its fields and read the
// manager's requests from its recorded calls.
class Ads : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    phone = std::make_shared<FakePhone>();
    engine::NativeBridge::Install(phone);
    At(T0);
    auto* go = engine::GameObject::Create("App", nullptr, true);
    app = go->AddComponent<MyApp>();
    ads = go->AddComponent<AdsManager>();
    // A fresh MyApp holds -1 here, and at -1 the manager refuses interstitials, rewarded
    // advertisements and the banner retry.
    app->mOpenAtt = 0;  // the tracking step has run
  }
  void At(int64_t t) { engine::Device::SetClockOverride(t); }
  // Start-up sends requests of its own, so the record is emptied afterwards and a test counts only
  // what it caused.
  void Init() {
    ads->initAdsManager();
    phone->calls.clear();
  }
  // A callback that records "STATE NETWORK TAG".
  DelegateShowAdsCb Recorder() {
    return [this](int s, int n, int tag) {
      heard.push_back(std::to_string(s) + " " + std::to_string(n) + " " + std::to_string(tag));
    };
  }
  // `text` is "STATE-NETWORK"; the tag a callback hears comes from the show call, not from the
  // message.
  void Message(const char* method, const char* text) {
    engine::NativeBridge::SendMessage("AdsManager", method, text);
    engine::MainThread::RunPending();  // delivers the message; the callback waits a pass
  }

  std::shared_ptr<FakePhone> phone;
  MyApp* app = nullptr;
  AdsManager* ads = nullptr;
  std::vector<std::string> heard;
};

TEST_F(Ads, FreshInstallListsGapAndTheFirstInterstitialAfterHalfAGap) {
  // Index 3 is the bottom inset, 33.2 here, which becomes 34. It is set first because
  // initAdsManager sends the banner request.
  app->mPadding = {0, 0, 0, 33.2f};
  ads->initAdsManager();
  EXPECT_EQ(ads->ListStepShowFull, (std::vector<int>{4, 4}));
  EXPECT_EQ(ads->ListStepShowGift, (std::vector<int>{4, 4}));
  EXPECT_EQ(ads->mDelTimeAds, 60);
  EXPECT_EQ(engine::Prefs::GetInt("key_save_rq_chl_x"), 1);
  EXPECT_EQ(phone->Calls("initAds"), (std::vector<std::string>(4, "initAds 4 false")));
  EXPECT_EQ(phone->Calls("requestBanner"), std::vector<std::string>{"requestBanner 34"}) << "bottom inset, rounded up";
  EXPECT_EQ(phone->Calls("showBanner").size(), 1u);
  EXPECT_TRUE(ads->GetRqBanner());
  phone->calls.clear();

  // The first interstitial needs half of the 60 s gap: 29 s after start-up is too early, 30 s is
  // enough.
  At(T0 + 29);
  EXPECT_FALSE(ads->ShowFull(Recorder(), nullptr, false, 0));
  EXPECT_TRUE(phone->Calls("showFullWithType").empty());
  EXPECT_TRUE(ads->ShowFull(Recorder(), nullptr, true, 0)) << "a request ignores the gap";
  // Cleared by hand because a close message would also set mPreTimeAds to T0 + 29, and the show at
  // T0 + 30 would then be refused.
  ads->mIsShowingAds = false;
  At(T0 + 30);
  EXPECT_TRUE(ads->ShowFull(Recorder(), nullptr, false, 0));
  EXPECT_TRUE(ads->mIsShowingAds);
}

TEST_F(Ads, GapCountsFromTheCloseAndUnparsableMessagesMeanClosedByNetworkZero) {
  Init();
  At(T0 + 100);
  ASSERT_TRUE(ads->ShowFull(Recorder(), nullptr, false, 9));
  Message("nativeOnShowFull", "2-4");
  EXPECT_TRUE(heard.empty()) << "callbacks never run inside the message";
  engine::MainThread::RunPending();
  At(T0 + 110);
  // State 7 closes the advertisement. The flag and mPreTimeAds change as the message is delivered,
  // before the callback runs.
  Message("nativeOnShowFull", "7-4");
  EXPECT_FALSE(ads->mIsShowingAds);
  EXPECT_EQ(ads->mPreTimeAds, T0 + 110);
  engine::MainThread::RunPending();
  EXPECT_EQ(heard, (std::vector<std::string>{"2 4 9", "7 4 9"}));
  EXPECT_FALSE(ads->HasPendingFull());

  phone->calls.clear();
  // 155 - 110 = 45 s is past the 30 s half-gap but short of 60: after a close the full gap holds.
  At(T0 + 155);
  EXPECT_FALSE(ads->ShowFull(Recorder(), nullptr, false, 0)) << "45 s after the close";
  EXPECT_TRUE(phone->calls.empty());

  // Each unreadable part falls back by itself, state to 7 and network to 0, so "x-3" keeps network
  // 3 and "6-y" keeps state 6. A third part is ignored.
  struct Case {
    const char* text;
    const char* heard;
  } cases[] = {{"abc", "7 0 0"}, {"", "7 0 0"}, {"x-3", "7 3 0"}, {"6-y", "6 0 0"}, {"7-1-9", "7 1 0"}};
  for (auto& c : cases) {
    heard.clear();
    // The pointer difference is the case's index, so shows are 100 s apart and the 60 s gap never
    // blocks one.
    At(T0 + 1000 + 100 * (&c - cases));
    ASSERT_TRUE(ads->ShowFull(Recorder(), nullptr, false, 0));
    Message("nativeOnShowFull", c.text);
    engine::MainThread::RunPending();
    EXPECT_EQ(heard, std::vector<std::string>{c.heard}) << "'" << c.text << "'";
  }
}

TEST_F(Ads, NetworksAreTriedFromTheCounterWithAFinalNetworkZeroTry) {
  engine::Prefs::SetString("idxshowfull", "4,1");
  Init();
  // Network 4 at index 0 fails and network 1 at index 1 shows. The counter moves once per show
  // call, not per try, so it ends at 1; the next call wraps it to 0.
  phone->fills = {1};
  At(T0 + 100);
  ASSERT_TRUE(ads->ShowFull(Recorder(), nullptr, false, 0));
  EXPECT_EQ(phone->Calls("showFullWithType"), (std::vector<std::string>{"showFullWithType 4", "showFullWithType 1"}));
  EXPECT_EQ(ads->mCountShowFull, 1);
  EXPECT_EQ(phone->Calls("requestAdsFull"), std::vector<std::string>{"requestAdsFull 1"});
  Message("nativeOnShowFull", "7-1");
  phone->calls.clear();
  At(T0 + 200);
  ASSERT_TRUE(ads->ShowFull(Recorder(), nullptr, false, 0));
  EXPECT_EQ(phone->Calls("showFullWithType"), std::vector<std::string>{"showFullWithType 1"}) << "starts at network 1";
  EXPECT_EQ(ads->mCountShowFull, 0);

  // Nothing fills: the last try is network 0, the counter still moves, no callback is kept.
  phone->fills = {};
  phone->calls.clear();
  heard.clear();
  // No gift list was stored, so the default {4, 4} is tried before network 0.
  EXPECT_FALSE(ads->ShowGift(Recorder(), nullptr, 3));
  EXPECT_EQ(phone->Calls("showGiftWithType"),
            (std::vector<std::string>{"showGiftWithType 4", "showGiftWithType 4", "showGiftWithType 0"}));
  EXPECT_EQ(ads->mCountShowGift, 1);
  EXPECT_FALSE(ads->PendingGift());
  EXPECT_EQ(ads->PendingGiftTag(), -1);
  phone->fills = {0};
  EXPECT_TRUE(ads->ShowGift(Recorder(), nullptr, 3)) << "network 0 alone can show";

  // Installing a list: non-numbers are network 0, the list is saved on request.
  ads->setStepShowFull("3,x, 2", true);
  // The space before 2 is accepted, and the preference keeps the text as given, not the parsed
  // numbers.
  EXPECT_EQ(ads->ListStepShowFull, (std::vector<int>{3, 0, 2}));
  EXPECT_EQ(engine::Prefs::GetString("idxshowfull"), "3,x, 2");
  // With mIsRqChl set, "4,1" keeps its length but both entries become network 0.
  ads->mIsRqChl = true;
  ads->setStepShowGift("4,1", false);
  EXPECT_EQ(ads->ListStepShowGift, (std::vector<int>{0, 0}));
  EXPECT_EQ(engine::Prefs::GetString("idxshowgift", "unset"), "unset");
}

TEST_F(Ads, RewardedOutcomeIsHeardOnceAndNothingShowsBeforeTheTrackingStep) {
  Init();
  // This succeeds at T0 itself: rewarded advertisements do not wait for the gap.
  ASSERT_TRUE(ads->ShowGift(Recorder(), nullptr, 2));
  // State 5 already releases the callback, so the close that follows has nobody to tell.
  Message("nativeOnShowGift", "5-4");
  EXPECT_FALSE(ads->mIsShowingAds);
  Message("nativeOnShowGift", "7-4");
  engine::MainThread::RunPending();
  EXPECT_EQ(heard, std::vector<std::string>{"5 4 2"});
  EXPECT_FALSE(ads->PendingGift());

  heard.clear();
  ASSERT_TRUE(ads->ShowGift(Recorder(), nullptr, 4));
  Message("nativeOnShowGift", "junk");
  engine::MainThread::RunPending();
  EXPECT_EQ(heard, std::vector<std::string>{"4 0 4"}) << "an unreadable answer releases the caller as not completed";

  app->mOpenAtt = -1;
  phone->calls.clear();
  EXPECT_FALSE(ads->ShowGift(Recorder(), nullptr, 2));
  // The gap is long over by now, so mOpenAtt alone causes the refusal.
  At(T0 + 1000);
  EXPECT_FALSE(ads->ShowFull(Recorder(), nullptr, false, 0));
  EXPECT_TRUE(phone->calls.empty());
}

TEST_F(Ads, BannerIsRequestedAgainOnlyAfterNineSecondsAndTheTrackingStep) {
  Init();  // requested at T0
  phone->banner = false;
  // Exactly 9 s is still too soon; the request goes out at 10 s, once mOpenAtt is 0 as well.
  At(T0 + 9);
  ads->ShowBanner();
  EXPECT_TRUE(phone->Calls("requestBanner").empty());
  At(T0 + 10);
  app->mOpenAtt = -1;
  ads->ShowBanner();
  EXPECT_TRUE(phone->Calls("requestBanner").empty());
  app->mOpenAtt = 0;
  ads->ShowBanner();
  EXPECT_EQ(phone->Calls("requestBanner").size(), 1u);
  EXPECT_EQ(ads->mPreTimeRqBn, T0 + 10);
  ads->HideBanner();
  EXPECT_FALSE(ads->GetRqBanner());
  EXPECT_EQ(phone->Calls("hideBanner").size(), 1u);
  phone->bannerHeight = 150;
  EXPECT_EQ(ads->GetHeightBanner(), 150);
}

TEST_F(Ads, ReturnFromTheBackground) {
  int sleeps = 0;
  auto sub = ads->ShowFullFromSleep.Subscribe([&] { ++sleeps; });
  Init();
  engine::Device::onApplicationPause(true);  // while focused: ignored
  At(T0 + 500);
  engine::Device::onApplicationPause(false);
  EXPECT_EQ(sleeps, 0);

  engine::Device::onApplicationFocus(false);
  engine::Device::onApplicationPause(true);
  // The return sets isXFocus and moves timeStPause to the current time, so each later trip must
  // take the focus away again first.
  At(T0 + 500 + 180);
  engine::Device::onApplicationPause(false);
  EXPECT_EQ(sleeps, 1);
  EXPECT_TRUE(ads->isXFocus);
  EXPECT_EQ(ads->timeStPause, T0 + 680);
  EXPECT_TRUE(phone->Calls("showFullWithType").empty()) << "three minutes away show nothing";

  // This absence lasts 2000 - 680 = 1320 s, so only the flag holds the event back.
  ads->mIsShowingAds = true;
  engine::Device::onApplicationFocus(false);
  engine::Device::onApplicationPause(true);
  At(T0 + 2000);
  engine::Device::onApplicationPause(false);
  EXPECT_EQ(sleeps, 1) << "an advertisement on screen";
  ads->mIsShowingAds = false;
  engine::Device::onApplicationFocus(false);
  engine::Device::onApplicationPause(true);
  At(T0 + 2119);
  engine::Device::onApplicationPause(false);
  EXPECT_EQ(sleeps, 1) << "119 s away";
}

}  // namespace
