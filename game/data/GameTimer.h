// The game clock and the persisted list of named real-time timers. Times are whole seconds of
// the local wall clock since 1970, so a day boundary is a local midnight. The list is stored
// under "Time" in "Time.txt". A damaged or missing list starts empty (the records that own a
// timer register it again); a list that exists but cannot be read is left as it is and the
// timers run in memory only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/FieldIO.h"

namespace game {

enum class TypeCountDownTime : int { Second = 0, Day = 1 };
enum class TypeCallbackTime : int { EndTimeLoop = 0, EndTime = 1, XDayLoop = 2, Loop = 3 };
enum class TypeCallTime : int { LOCAL = 0, RUNTIME = 1, INTERNET = 2 };

// A wall-clock date and time (no time zone).
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

struct MyTime {
  TypeCountDownTime typeCountDownTime = TypeCountDownTime::Second;
  bool removeTime = false;
  std::string keyTime;
  TypeCallbackTime IDTime = TypeCallbackTime::EndTime;
  int day = 0;
  int64_t timeTarget = 0;
  int64_t timeDelay = 0;
  float amountDayReset = 0;

  void Fields(engine::FieldIO& f);
  int64_t timeRemain() const;
  bool isRemainTime() const;
  int dayRemain() const;
  void Tick();
  void Reset();
  void CallFunDoneTime();
  std::string GetSringTimeRemaing() const;
};

class GameTimer {
 public:
  static inline TypeCallTime typeCallTime = TypeCallTime::LOCAL;
  static inline int64_t TIME_START_GAME = 0;
  static inline int64_t TIME_CURR = 0;
  static inline std::vector<MyTime> ALL_TIMER;
  // The clock sources: LOCAL reads the device's local clock (engine::Device, which a test or
  // --clock can set); RUNTIME adds whole seconds since the process started to the local time at
  // SetUp, read from `processSeconds` (null: a monotonic clock); INTERNET has no source and
  // leaves the clock as it is.
  static inline std::function<int64_t()> processSeconds;

  // Start-up: the clock, the per-frame tick on GameThread, the stored timers.
  static void SetUp();
  static void Tick();
  static void RegisterTimeDay(const std::string& Key, int remainDay, TypeCallbackTime ID_ACTION);
  static void RegisterTimeDelay(const std::string& Key, long remainTime, TypeCallbackTime ID_ACTION);
  static void UnRegisterTime(const std::string& Key);
  static MyTime* GetTime(const std::string& key);
  static void Save();
  static std::vector<MyTime> Load();

  // Seconds of a wall-clock moment since 1970-01-01 00:00, and back.
  static int64_t GetDateTimeToSecond(const DateTime& t);
  static DateTime GetSecondToDateTime(int64_t seconds);
  static DateTime ConvertToDateTime(int64_t seconds) { return GetSecondToDateTime(seconds); }
  static DateTime FormatDateTime(int64_t seconds) { return GetSecondToDateTime(seconds); }
  // Days from the calendar date of start to that of end (negative when end is earlier).
  static int GetDayBetween(int64_t start, int64_t end);
  static int GetDayBetween(const DateTime& startDate, const DateTime& endDate);
  // Time of day of 1970-01-01 00:00 + seconds, "HH:mm:ss".
  static std::string Format(int64_t seconds);
  static std::string Format(const DateTime& t);
  // "YYYY-MM-DD HH:mm:ss" (log lines).
  static std::string DateTimeText(int64_t seconds);
  // The midnight that begins the date of `seconds`.
  static int64_t DateOf(int64_t seconds);

  static void ResetAll();  // tests

  // Stored times are kept within 1970 .. 9999-12-31 23:59:59 and day counts within 1 .. 3650
  // (a value outside is reported and clamped when the list is read).
  static constexpr int64_t kLatestTime = 253402300799;
  static constexpr int kMaxDays = 3650;
};

}  // namespace game
