/*
 * Sets up the application at launch and keeps the settings that the phone side sends. Awake claims
 * the single live instance and registers the message receiver; Start then reads the insets, asks
 * for the advertising settings and runs the tracking step, which opens the gate AdsManager checks
 * and queues its start-up. Later messages change the interstitial interval or schedule the
 * reminders. The rating rule and the desktop window size stand apart from this and work from
 * preferences alone.
 */
#include "game/platform/MyApp.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/platform/NativeBridge.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"
#include "game/data/Config.h"
#include "game/platform/AdsManager.h"
#include "game/platform/GameHelper.h"

namespace game {

PW_REGISTER_COMPONENT(MyApp)

namespace {

constexpr const char* KEY_RUN_FIRST = "key_run_first_x";
constexpr const char* KEY_DAILY_NOTIFY = "key_daily_notify_x";
constexpr const char* KEY_HEIGHT_SCREEN = "key_height_screen_x";

struct Reminder {
  int hour, minute, weekday;
};
// One reminder a weekday at 20:00, Monday first (weekday 0 = Sunday).
constexpr Reminder kReminders[7] = {{20, 0, 1}, {20, 0, 2}, {20, 0, 3}, {20, 0, 4}, {20, 0, 5}, {20, 0, 6}, {20, 0, 0}};

// Accepts the text only if it is a number from first to last character; spaces are not trimmed, so
// " 5" gives `def`.
int ParseInt(const std::string& text, int def) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : def;
}

// Day of the year (1 to 366) of the local date. The game's clock already holds local time, so
// its calendar fields are read without a time zone.
int DayOfYear() {
  std::time_t t = static_cast<std::time_t>(engine::Device::LocalClockSeconds());
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm_yday counts from 0, so 1 January becomes 1.
  return tm.tm_yday + 1;
}

}  // namespace

void MyApp::Awake() {
  engine::Device::sleepTimeout = -1;
  engine::Time::targetFrameRate = 60;
  MyApp* live = Cached();
  if (live && live != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  Cache(this);
  // Anything but 0 makes AdsManager refuse to show ads; OpenTrackATT sets the 0.
  mOpenAtt = -1;
  isPolicy = engine::Prefs::GetInt(Config::KEY_POLICY, 0) != 0;
  engine::GameObject::DontDestroyOnLoad(gameObject());
  engine::Ref<MyApp> self(this);
  engine::NativeBridge::SetReceiver("MyApp", [self](const std::string& method, const std::string& text) {
    MyApp* app = self.Get();
    if (!app) return;
    if (method == "nativeOnGetFull")
      app->nativeOnGetFull(text);
    else if (method == "nativeOnGetFullFail")
      app->nativeOnGetFullFail(text);
    else if (method == "nativeOnGetStatusATT")
      app->nativeOnGetStatusATT(text);
    else if (method == "nativeOnGrandNotify")
      app->nativeOnGrandNotify();
    else
      engine::Log::Warning("[MyApp] unknown message " + method);
  });
  // A desktop window takes its remembered size unless the command line gave one.
  if (!engine::Device::headless() && !engine::Device::isMobile() && !engine::Device::windowSizeFixed() &&
      engine::Device::usableDisplayHeight() > 0)
    SetSizeStandalone();
}

void MyApp::OnDestroy() {
  if (Cached() == this) engine::NativeBridge::SetReceiver("MyApp", nullptr);
}

void MyApp::Start() {
  // Keeps a duplicate from running the start-up a second time.
  if (Cached() != this) return;
  // Negative insets are raised to 0. This must come before OpenTrackATT, whose queued work reads
  // the bottom inset to place the banner.
  mPadding = {std::max(0.0f, GameHelper::GetLeftSafeArea()), std::max(0.0f, GameHelper::GetUpSafeArea()),
              std::max(0.0f, GameHelper::GetRightSafeArea()), std::max(0.0f, GameHelper::GetBottomSafeArea())};
  engine::NativeBridge::Call(FILE_GAME_HELPER, "getIdxShowAds");
  OpenTrackATT(1);
  // The first run only leaves its mark; the notification request starts with the second run.
  if (engine::Prefs::GetInt(KEY_RUN_FIRST, 0) != 0)
    RequestDeviceNotify();
  else
    engine::Prefs::SetInt(KEY_RUN_FIRST, 1);
}

// Start passes 1 and the phone side's status message passes 0. Each call queues initAdsManager
// again, which reloads the network lists and resets the counters and pacing.
void MyApp::OpenTrackATT(int open) {
  if (open == 1) GetStatusATT();
  mOpenAtt = 0;
  engine::MainThread::Post([] {
    if (AdsManager* ads = AdsManager::Instance()) ads->initAdsManager();
  });
}

void MyApp::RequestDeviceNotify() {
  if (!mIsRqNotify) mIsRqNotify = true;
}

void MyApp::CreateDailyNotify() {
  // A reboot overrides the saved flag, so the reminders are scheduled anew. The slot number serves
  // as the reminder's index: slot 0 is Monday (weekday 1), slot 6 is Sunday (weekday 0).
  bool rebooted = engine::NativeBridge::CallBool(FILE_GAME_HELPER, "getReboot", {}, false);
  if (!rebooted && engine::Prefs::GetInt(KEY_DAILY_NOTIFY, 0) == 1) return;
  engine::Prefs::SetInt(KEY_DAILY_NOTIFY, 1);
  for (int slot = 0; slot < 7; ++slot)
    DailyNotify(kReminders[slot].hour, kReminders[slot].minute, kReminders[slot].weekday, slot);
}

void MyApp::DailyNotify(int hour, int minute, int week, int index) {
  engine::NativeBridge::Call(FILE_GAME_HELPER, "dailyNotify", {hour, minute, week, index});
}

// "12-45" gives version 12 and 45 seconds; text after a second dash is ignored. "12-" falls back
// to 30 seconds, and a text without a dash changes nothing.
void MyApp::nativeOnGetFull(const std::string& text) {
  if (text.empty()) return;
  size_t dash = text.find('-');
  if (dash == std::string::npos) return;
  std::string second = text.substr(dash + 1);
  second = second.substr(0, second.find('-'));
  onGetFull(ParseInt(text.substr(0, dash), 0), ParseInt(second, 30));
}

void MyApp::onGetFull(int maxVer, int time) {
  // The stored version only ever rises here. The interval is replaced each time: on the live
  // manager for immediate effect, and in the preferences for the next initAdsManager.
  if (engine::Prefs::GetInt(Config::KEY_MAX_VER_FB, 0) < maxVer) engine::Prefs::SetInt(Config::KEY_MAX_VER_FB, maxVer);
  if (AdsManager* ads = AdsManager::Instance()) ads->mDelTimeAds = time;
  engine::Prefs::SetInt("timeshowfull", time);
}

// Asks at most once a day, and not at all while the stored version is below VS_CURR or
// KEY_CHECK_RATE is 1. The day's first call sets the count to 1 whatever `add` is. With add = 1
// the calls count 1, 2, 3, 4, 5, and the fifth returns true and stores the day, so later calls
// that day stop early.
bool MyApp::IsCallShowRate(int add) {
  using engine::Prefs;
  if (Prefs::GetInt(Config::KEY_MAX_VER_FB, 100) < Config::VS_CURR || Prefs::GetInt(Config::KEY_CHECK_RATE, 0) == 1)
    return false;
  const int today = DayOfYear();
  if (today == Prefs::GetInt(Config::KEY_SAVE_DAY_RATE, -1)) return false;
  int count;
  if (today == Prefs::GetInt(Config::KEY_SAVE_NUMBER_DATE_RATE, 0)) {
    count = add + Prefs::GetInt(Config::KEY_SAVE_NUMBER_RATE, 0);
  } else {
    Prefs::SetInt(Config::KEY_SAVE_NUMBER_DATE_RATE, today);
    count = 1;
  }
  Prefs::SetInt(Config::KEY_SAVE_NUMBER_RATE, count);
  if (count <= 4) return false;
  Prefs::SetInt(Config::KEY_SAVE_DAY_RATE, today);
  return true;
}

void MyApp::SetSizeStandalone() {
  // Zero means no height has been saved yet.
  int height = engine::Prefs::GetInt(KEY_HEIGHT_SCREEN, 0);
  if (height == 0) {
    height = static_cast<int>(static_cast<double>(engine::Device::usableDisplayHeight()) * 0.87);
    engine::Prefs::SetInt(KEY_HEIGHT_SCREEN, height);
  }
  // Multiplies before dividing, since 9 / 16 in whole numbers would be 0. A usable height of 1000
  // gives 870, and a width of 7830 / 16 = 489.
  engine::Device::RequestWindowSize(height * 9 / 16, height);
}

}  // namespace game
