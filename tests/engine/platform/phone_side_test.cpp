// The native bridge and the desktop phone side: defaults without a phone side, messages
// delivered on the main loop after the sender thread, the fill setting, the advertisement
// timelines, the banner and the files written for analytics and reminders.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopPhoneSide.h"
#include "engine/platform/NativeBridge.h"
#include "engine/storage/Storage.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Tests the calls a game makes through NativeBridge and the answers DesktopPhoneSide gives back.
// The fixture registers two receivers that record what they hear, and a test installs a phone side
// with Make, usually before its first call. Direct answers return at once, while messages go
// through the sender thread and reach the receivers only when the main loop's pending work runs.
// Advertisement time is simulated by passing frame lengths to Update, so a test steps frames first
// and then delivers before it checks what was heard.
constexpr const char* kAds = DesktopPhoneSide::kAdsClass;
constexpr const char* kGame = DesktopPhoneSide::kGameClass;

class PhoneSideTest : public testsupport::EngineTest {
 protected:
  // The receivers capture this fixture, so the bridge is reset in TearDown as well as here.
  // Capturing `r` by value is enough because it points at a string literal, which outlives the
  // loop.
  void SetUp() override {
    EngineTest::SetUp();
    NativeBridge::Reset();
    for (const char* r : {"AdsManager", "MyApp"})
      NativeBridge::SetReceiver(r, [this, r](const std::string& m, const std::string& t) {
        heard.push_back(std::string(r) + " " + m + " " + t);
        // Pushed together with the text, so threads[i] is the thread on which heard[i] arrived.
        threads.push_back(std::this_thread::get_id());
      });
  }
  void TearDown() override {
    side.reset();
    NativeBridge::Reset();
    EngineTest::TearDown();
  }
  // A second call replaces the phone side with a fresh one. A failed ASSERT here returns from Make
  // only, so the test goes on with whatever `side` held before.
  void Make(const std::string& fill = "all") {
    DesktopPhoneSettings s;
    std::string err;
    ASSERT_TRUE(DesktopPhoneSettings::ParseFill(fill, s, &err)) << err;
    side = std::make_shared<DesktopPhoneSide>(s, true);
    NativeBridge::Install(side);
  }
  // Everything the sender thread has sent reaches the receivers on the next main-loop pass.
  void Deliver() {
    // Flush has to come first: a message still with the sender thread would miss this main-loop
    // pass, and the test would depend on timing.
    side->Flush();
    MainThread::RunPending();
  }
  // `seconds` of frames of 1/60 s.
  void Run(float seconds) {
    // No real time passes; 2.5 seconds is about 150 updates.
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
      Input::BeginFrame();
      side->Update(1.0f / 60.0f);
    }
  }
  // Presses Escape for a single frame. The key is released after the update, so a later Close
  // counts as a new press.
  void Close() {
    Input::BeginFrame();
    Input::FeedKeyDown(Key::Escape);
    side->Update(1.0f / 60.0f);
    Input::FeedKeyUp(Key::Escape);
  }
  // Gives one object per line in the order written, or an empty list if the file does not exist. A
  // malformed line throws from parse and fails the test.
  std::vector<nlohmann::json> Jsonl() {
    std::vector<nlohmann::json> out;
    std::ifstream in(DataDir::Get() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Shared with the bridge and empty until Make runs.
  std::shared_ptr<DesktopPhoneSide> side;
  std::vector<std::string> heard;
  std::vector<std::thread::id> threads;
};

TEST_F(PhoneSideTest, WithoutAPhoneSideCallsAnswerTheCallersDefault) {
  NativeBridge::Call(kAds, "requestBanner", {10});
  EXPECT_FALSE(NativeBridge::CallBool(kAds, "showFullWithType", {4}, false));
  EXPECT_TRUE(NativeBridge::CallBool(kGame, "getReboot", {}, true));
  EXPECT_EQ(NativeBridge::CallInt(kAds, "getHeightBanner", {}, 0), 0);
  Make();
  // Network 4 fills here and the call answers with a bool, so asking for an int gives back the
  // caller's -3.
  EXPECT_EQ(NativeBridge::CallInt(kAds, "showFullWithType", {4}, -3), -3) << "an answer of another type";
}

TEST_F(PhoneSideTest, MessagesLeaveOnTheSenderThreadAndArriveOnTheMainLoop) {
  Make();
  ASSERT_TRUE(NativeBridge::CallBool(kAds, "showFullWithType", {4}, false));
  side->Flush();
  EXPECT_TRUE(heard.empty()) << "nothing reaches a receiver inside the sender";
  MainThread::RunPending();
  ASSERT_EQ(heard, std::vector<std::string>{"AdsManager nativeOnShowFull 2-4"});
  // RunPending was called from the test's own thread, so the receiver must have run there too.
  EXPECT_EQ(threads[0], std::this_thread::get_id());

  LogCapture log;
  NativeBridge::SetReceiver("AdsManager", nullptr);
  NativeBridge::SendMessage("AdsManager", "nativeOnShowFull", "7-4");
  MainThread::RunPending();
  EXPECT_TRUE(log.Contains("[NativeBridge] no receiver AdsManager for nativeOnShowFull(7-4)"));
}

// An empty setting fills like "all", letter case and surrounding spaces do not matter, and a list
// fills just the ids it names. A bad or empty item or a negative id rejects the whole text with a
// message.
TEST_F(PhoneSideTest, FillSetting) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> fills, empty;
  } cases[] = {
      {"", true, {0, 1, 4}, {}},     {"all", true, {0, 4, 9}, {}}, {"None", true, {}, {0, 1, 4}},
      {"1,4", true, {1, 4}, {0, 2}}, {" 4 ", true, {4}, {0, 1}},   {"1,x", false, {}, {}},
      {"1,,4", false, {}, {}},       {"-1", false, {}, {}},
  };
  for (auto& c : cases) {
    DesktopPhoneSettings s;
    std::string err;
    EXPECT_EQ(DesktopPhoneSettings::ParseFill(c.text, s, &err), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(err.empty());
      continue;
    }
    for (int id : c.fills) EXPECT_TRUE(s.Fills(id)) << c.text << " " << id;
    for (int id : c.empty) EXPECT_FALSE(s.Fills(id)) << c.text << " " << id;
  }
}

TEST_F(PhoneSideTest, InterstitialClosesOnlyAfterThreeSeconds) {
  Make("1,4");
  EXPECT_FALSE(NativeBridge::CallBool(kAds, "showFullWithType", {2}, false)) << "network 2 does not fill";
  ASSERT_TRUE(NativeBridge::CallBool(kAds, "showFullWithType", {4}, false));
  // Gift network 1 is in the fill list, so the refusal can come only from the interstitial already
  // showing.
  EXPECT_FALSE(NativeBridge::CallBool(kAds, "showGiftWithType", {1}, false)) << "one advertisement at a time";
  Run(2.5f);
  Close();
  EXPECT_EQ(side->showing(), DesktopPhoneSide::Ad::Full) << "the close button is not there yet";
  // With the 2.5 seconds and the frame used by Close, this makes about 3.12 seconds, just past the
  // three-second wait.
  Run(0.6f);
  // A tap on the game under the advertisement is taken by it.
  Input::BeginFrame();
  Input::FeedPointerDown({10, 10});
  side->Update(1.0f / 60.0f);
  // The update has taken the press, so game code asking later in the same frame sees none.
  EXPECT_FALSE(Input::GetMouseButtonDown());
  Input::FeedPointerUp({10, 10});
  EXPECT_EQ(side->showing(), DesktopPhoneSide::Ad::Full);
  Rect b = side->closeButton();
  Input::BeginFrame();
  Input::FeedPointerDown(b.center());
  side->Update(1.0f / 60.0f);
  Input::FeedPointerUp(b.center());
  EXPECT_EQ(side->showing(), DesktopPhoneSide::Ad::None);
  Deliver();
  // The number after the dash is the network asked for. The early Escape left no message of its
  // own.
  EXPECT_EQ(heard, (std::vector<std::string>{"AdsManager nativeOnShowFull 2-4", "AdsManager nativeOnShowFull 6-4",
                                             "AdsManager nativeOnShowFull 7-4"}));
}

TEST_F(PhoneSideTest, RewardedCompletesAfterFiveSecondsOrReportsAnEarlyClose) {
  Make();
  ASSERT_TRUE(NativeBridge::CallBool(kAds, "showGiftWithType", {1}, false));
  Run(4.9f);
  EXPECT_EQ(side->showing(), DesktopPhoneSide::Ad::Gift);
  // 4.9 and 0.2 seconds pass the five-second mark, and the advertisement ends without a close
  // press.
  Run(0.2f);
  EXPECT_EQ(side->showing(), DesktopPhoneSide::Ad::None);
  ASSERT_TRUE(NativeBridge::CallBool(kAds, "showGiftWithType", {3}, false));
  Run(2);
  Close();
  Deliver();
  // The full run reports 5 before 7, the early close 4 before 7. Both end in 7, so only the
  // message before it tells them apart.
  EXPECT_EQ(heard, (std::vector<std::string>{"AdsManager nativeOnShowGift 2-1", "AdsManager nativeOnShowGift 5-1",
                                             "AdsManager nativeOnShowGift 7-1", "AdsManager nativeOnShowGift 2-3",
                                             "AdsManager nativeOnShowGift 4-3", "AdsManager nativeOnShowGift 7-3"}));
}

TEST_F(PhoneSideTest, BannerFillsLikeTheNetworks) {
  Device::SetScreenSize(1080, 1920);
  Make("none");
  NativeBridge::Call(kAds, "requestBanner", {40});
  // The defaults in this test are mostly the opposite of the expected answer, so a call that fell
  // through to its default would fail.
  EXPECT_FALSE(NativeBridge::CallBool(kAds, "showBanner", {}, true));
  EXPECT_EQ(NativeBridge::CallInt(kAds, "getHeightBanner", {}, -1), 0);
  // The new phone side knows nothing of the request made to the old one, so the banner must be
  // requested again.
  Make();
  EXPECT_FALSE(NativeBridge::CallBool(kAds, "showBanner", {}, true)) << "not requested yet";
  NativeBridge::Call(kAds, "requestBanner", {40});
  EXPECT_TRUE(NativeBridge::CallBool(kAds, "showBanner", {}, false));
  EXPECT_TRUE(NativeBridge::CallBool(kAds, "isShowingBanner", {}, false));
  EXPECT_EQ(NativeBridge::CallInt(kAds, "getHeightBanner", {}, 0), 150);
  NativeBridge::Call(kAds, "hideBanner");
  EXPECT_FALSE(NativeBridge::CallBool(kAds, "isShowingBanner", {}, true));
  EXPECT_EQ(NativeBridge::CallInt(kAds, "getHeightBanner", {}, -1), 0);
}

TEST_F(PhoneSideTest, AnalyticsLinesRemindersRemoteSettingsAndReboot) {
  Device::SetClockOverride(1'000'000);
  Make();
  // The parameters come as one string, split at '#' into pairs and at '=' into name and value. The
  // values stay strings: "0" is written, not 0.
  NativeBridge::Call(kGame, "logFirEventWithParams",
                     {std::string("vermo_evt_EndGame"), std::string("Level_location=7_2#result_game=0#move_screw=0")});
  NativeBridge::Call(kGame, "logFirEventWithParam",
                     {std::string("vermo_evt_StartGame"), std::string("Level_location"), std::string("3_1")});
  NativeBridge::Call(kGame, "setFirUserProperty", {std::string("vermo_pr_step"), std::string("OpenGame")});
  auto lines = Jsonl();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"event", "vermo_evt_EndGame"},
                                      {"Level_location", "7_2"},
                                      {"result_game", "0"},
                                      {"move_screw", "0"},
                                      {"time", 1'000'000}}));
  EXPECT_EQ(lines[1]["Level_location"], "3_1");
  EXPECT_EQ(lines[2], (nlohmann::json{{"property", "vermo_pr_step"}, {"value", "OpenGame"}, {"time", 1'000'000}}));

  // The arguments are hour, minute, weekday and slot. Three calls over slots 0 and 1 leave two
  // reminders, and slot 0 keeps the last one, 21:30.
  NativeBridge::Call(kGame, "dailyNotify", {20, 0, 1, 0});
  NativeBridge::Call(kGame, "dailyNotify", {20, 0, 2, 1});
  NativeBridge::Call(kGame, "dailyNotify", {21, 30, 1, 0});  // the same slot again replaces it
  std::ifstream in(DataDir::Get() / "reminders.json");
  auto rem = nlohmann::json::parse(in)["reminders"];
  ASSERT_EQ(rem.size(), 2u);
  EXPECT_EQ(rem[0], (nlohmann::json{{"slot", 0}, {"hour", 21}, {"minute", 30}, {"weekday", 1}}));
  EXPECT_FALSE(NativeBridge::CallBool(kGame, "getReboot", {}, true));

  NativeBridge::Call(kGame, "getIdxShowAds");
  Run(0.4f);
  Deliver();
  // This also shows that the analytics and reminder calls above sent no message to either
  // receiver.
  EXPECT_TRUE(heard.empty()) << "the remote answer takes a moment";
  // About 0.6 seconds in all since the request, so the answer comes somewhere between 0.4 and 0.6.
  Run(0.2f);
  Deliver();
  EXPECT_EQ(heard, std::vector<std::string>{"MyApp nativeOnGetFull 101-60"});
}

}  // namespace
