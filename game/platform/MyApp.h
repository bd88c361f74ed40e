// The application object (start scene, survives loads): launch settings (60 fps, the screen
// never sleeps, the desktop window's size), the safe-area insets, the tracking step that
// starts advertising, the phone side's remote advertising settings, the weekly evening
// reminders and the rule that decides when to ask for a store rating.
//
// Preferences: "key_policy_x", "key_run_first_x", "key_daily_notify_x", "key_max_ver_fb_",
// "timeshowfull", "key_height_screen_x" and the rating counters of Config.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/core/Singleton.h"

namespace game {

class MyApp : public SingletonX<MyApp> {
  PW_COMPONENT(MyApp)
 public:
  static constexpr const char* FILE_GAME_HELPER = "com.games.helper.game.GameHelper";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The tracking step: marks it done and queues AdsManager::initAdsManager.
  void OpenTrackATT(int open);
  int GetStatusATT() { return 3; }

  void RequestDeviceNotify();
  // Schedules the seven weekly reminders once per installation (again after a reboot).
  void CreateDailyNotify();
  void DailyNotify(int hour, int minute, int week, int index);

  void onGetFull(int maxVer, int time);
  void onGetFullFail() {}
  // True when a rating prompt may be shown now; counts calls per day.
  bool IsCallShowRate(int add);
  // The desktop window: 87 % of the usable display height at 9:16, remembered.
  void SetSizeStandalone();

  // Messages of the phone side.
  void nativeOnGetFull(const std::string& text);
  void nativeOnGetFullFail(const std::string&) {}
  void nativeOnGetStatusATT(const std::string&) { OpenTrackATT(0); }
  void nativeOnGrandNotify() { CreateDailyNotify(); }

  int mOpenAtt = -1;
  std::array<float, 4> mPadding{};  // left, top, right, bottom, pixels
  bool isPolicy = false;
  bool mIsRqNotify = false;
};

}  // namespace game
