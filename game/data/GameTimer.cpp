/*
 * Runs the countdown timers and stores them in Time.txt. SetUp sets the current time, hooks Tick
 * into thread1 and loads the list; each Tick then updates TIME_CURR, lets every timer compare its
 * target with it, and drops those marked for removal. Targets are absolute seconds, so time spent
 * with the game closed counts as well. A looping timer that runs out moves its target to a later
 * midnight and refills the daily pack. Registering a timer saves the list at once, while
 * unregistering only marks it for the next Tick.
 */
#include "game/data/GameTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "game/core/GameAction.h"
#include "game/core/GameThread.h"
#include "game/data/DataIAP.h"
#include "game/data/SaveHealth.h"

namespace game {

namespace {
constexpr int64_t kDay = 86400;
const char* const kFile = "Time.txt";
const char* const kKey = "Time";

// Rounds down for negative values too, where plain division rounds towards zero: -1 / 86400 gives
// 0, but FloorDiv gives -1, the day before day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

const auto kProcessStart = std::chrono::steady_clock::now();
// A set processSeconds replaces the real clock. The steady clock is used otherwise because
// changing the device time does not move it.
int64_t SecondsSinceStart() {
  if (GameTimer::processSeconds) return GameTimer::processSeconds();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - kProcessStart).count();
}

nlohmann::json ListToJson(std::vector<MyTime>& list) {
  nlohmann::json arr = nlohmann::json::array();
  for (auto& t : list) {
    nlohmann::json j = nlohmann::json::object();
    // Fields takes its argument by non-const reference, so the writer needs a name and can't be
    // passed as a temporary.
    auto w = engine::FieldIO::Writer(j);
    t.Fields(w);
    arr.push_back(std::move(j));
  }
  return arr;
}
}  // namespace

// ---------------------------------------------------------------- MyTime

void MyTime::Fields(engine::FieldIO& f) {
  f("typeCountDownTime", typeCountDownTime);
  f("removeTime", removeTime);
  f("keyTime", keyTime);
  f("IDTime", IDTime);
  f("day", day);
  f("timeTarget", timeTarget);
  f("timeDelay", timeDelay);
  f("amountDayReset", amountDayReset);
}

namespace {
// a - b without overflow (values far outside any real time saturate).
int64_t Diff(int64_t a, int64_t b) {
  int64_t out;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
}  // namespace

int64_t MyTime::timeRemain() const { return std::max<int64_t>(0, Diff(timeTarget, GameTimer::TIME_CURR)); }
bool MyTime::isRemainTime() const { return Diff(timeTarget, GameTimer::TIME_CURR) > 0; }
// Counts midnights crossed, not full 24-hour spans: from 23:59 to 00:01 the next day is 1.
int MyTime::dayRemain() const { return GameTimer::GetDayBetween(GameTimer::TIME_CURR, timeTarget); }
std::string MyTime::GetSringTimeRemaing() const { return GameTimer::Format(timeRemain()); }

void MyTime::Tick() {
  if (timeRemain() > 0) return;
  if (typeCountDownTime == TypeCountDownTime::Day) engine::Log::Info("Call Done");
  CallFunDoneTime();
}

// Counts whole days from today's midnight, not from the moment of expiry, so a late tick causes no
// drift. With amountDayReset 1 and TIME_CURR 90000, the target is 86400 + 86400 = 172800.
// Fractions of a day are cut off.
void MyTime::Reset() {
  if (IDTime != TypeCallbackTime::EndTimeLoop) return;
  float days =
      std::isfinite(amountDayReset) ? std::clamp(amountDayReset, 0.0f, static_cast<float>(GameTimer::kMaxDays)) : 1.0f;
  timeTarget = GameTimer::DateOf(GameTimer::TIME_CURR) + static_cast<int64_t>(days) * kDay;
}

void MyTime::CallFunDoneTime() {
  engine::Log::Info("Call Done 0");
  if (IDTime != TypeCallbackTime::EndTimeLoop) return;
  // The target moves before the list is saved; with the old one in the file, the next start would
  // find the timer run out and refill the counters again.
  Reset();
  engine::Log::Info("Call Done 1");
  GameData::GetData<DataIAP>().Reset();
  GameTimer::Save();
  if (!GameAction::actionUpdateUIIAP.Empty()) GameAction::actionUpdateUIIAP.Invoke();
}

// ---------------------------------------------------------------- GameTimer

int64_t GameTimer::DateOf(int64_t seconds) { return FloorDiv(seconds, kDay) * kDay; }

int GameTimer::GetDayBetween(int64_t start, int64_t end) {
  return static_cast<int>(FloorDiv(end, kDay) - FloorDiv(start, kDay));
}

// Shows only the part within a day and drops whole days: 90000 seconds reads "01:00:00".
std::string GameTimer::Format(int64_t seconds) {
  int64_t s = seconds - DateOf(seconds);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return buf;
}

namespace {
// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at its end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
  // and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t z = days + 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  // The corrections take out the leap days so that dividing by 365 yields the year within the era.
  // Day 0 gives doe 135080, yoe 369, doy 306 and mp 10, which comes back as 1970-01-01.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}
}  // namespace

// Does no time zone conversion: the fields are taken as they are, so local values give local
// seconds, matching the local clock that feeds TIME_CURR.
int64_t GameTimer::GetDateTimeToSecond(const DateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime GameTimer::GetSecondToDateTime(int64_t seconds) {
  DateTime t;
  CivilFromDays(FloorDiv(seconds, kDay), t.year, t.month, t.day);
  int64_t s = seconds - DateOf(seconds);
  t.hour = static_cast<int>(s / 3600);
  t.minute = static_cast<int>(s / 60 % 60);
  t.second = static_cast<int>(s % 60);
  return t;
}

int GameTimer::GetDayBetween(const DateTime& startDate, const DateTime& endDate) {
  return GetDayBetween(GetDateTimeToSecond(startDate), GetDateTimeToSecond(endDate));
}

std::string GameTimer::Format(const DateTime& t) { return Format(GetDateTimeToSecond(t)); }

std::string GameTimer::DateTimeText(int64_t seconds) {
  DateTime t = GetSecondToDateTime(seconds);
  char buf[48];
  // The space at the end of the pattern separates the date from the time appended below: 86400
  // reads "1970-01-02 00:00:00".
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d ", t.year, t.month, t.day);
  return buf + Format(seconds);
}

void GameTimer::SetUp() {
  if (typeCallTime == TypeCallTime::LOCAL) {
    TIME_START_GAME = TIME_CURR = engine::Device::LocalClockSeconds();
  } else if (typeCallTime == TypeCallTime::RUNTIME) {
    TIME_START_GAME = engine::Device::LocalClockSeconds();
    TIME_CURR = TIME_START_GAME + SecondsSinceStart();
  }
  GameThread::Instance()->thread1.Add([] { Tick(); });
  // Replaces the whole list with the loaded one. TIME_CURR is already set by now, which
  // registrations made before the first Tick rely on for their targets.
  ALL_TIMER = Load();
}

// In LOCAL mode a change of the device clock moves the timers at once; in RUNTIME mode time
// advances only with SecondsSinceStart.
void GameTimer::Tick() {
  if (typeCallTime == TypeCallTime::LOCAL)
    TIME_CURR = engine::Device::LocalClockSeconds();
  else if (typeCallTime == TypeCallTime::RUNTIME)
    TIME_CURR = TIME_START_GAME + SecondsSinceStart();
  std::vector<std::string> removed;
  // Loops by index and tests the size again after the call, because a callback run from the
  // timer's Tick may change ALL_TIMER, which could invalidate iterators or leave i past the end.
  for (size_t i = 0; i < ALL_TIMER.size(); ++i) {
    ALL_TIMER[i].Tick();
    if (i < ALL_TIMER.size() && ALL_TIMER[i].removeTime) removed.push_back(ALL_TIMER[i].keyTime);
  }
  if (removed.empty()) return;
  // Erasing waits until the loop is over, since removing entries inside it would shift the next
  // timer into a position already passed.
  std::erase_if(ALL_TIMER, [](const MyTime& t) { return t.removeTime; });
  Save();
}

// A key already taken is refused and the earlier timer keeps its target. The target is a midnight:
// with remainDay 1 it is the coming one, whatever the hour now.
void GameTimer::RegisterTimeDay(const std::string& Key, int remainDay, TypeCallbackTime ID_ACTION) {
  for (auto& t : ALL_TIMER)
    if (t.keyTime.find(Key) != std::string::npos) {
      engine::Log::Error("ERROR SAME KEY : " + Key);
      return;
    }
  MyTime t;
  t.typeCountDownTime = TypeCountDownTime::Day;
  t.timeTarget = DateOf(TIME_CURR) + static_cast<int64_t>(remainDay) * kDay;
  engine::Log::Info("time Target  : " + DateTimeText(t.timeTarget));
  engine::Log::Info("time Curr  : " + DateTimeText(TIME_CURR));
  t.keyTime = Key;
  t.IDTime = ID_ACTION;
  t.day = t.dayRemain();
  // Reset reads this value, so a looping timer repeats with the interval it was registered with.
  t.amountDayReset = static_cast<float>(remainDay);
  ALL_TIMER.push_back(t);
  Save();
}

void GameTimer::RegisterTimeDelay(const std::string& Key, long remainTime, TypeCallbackTime ID_ACTION) {
  for (auto& t : ALL_TIMER)
    if (t.keyTime.find(Key) != std::string::npos) {
      engine::Log::Error("ERROR SAME KEY : " + Key);
      return;
    }
  MyTime t;
  t.typeCountDownTime = TypeCountDownTime::Second;
  // Counts from the current second, not from midnight as day timers do.
  t.timeTarget = TIME_CURR + remainTime;
  engine::Log::Info("UPDATE TIME  : " + std::to_string(t.timeRemain()));
  t.keyTime = Key;
  t.IDTime = ID_ACTION;
  t.timeDelay = remainTime;
  ALL_TIMER.push_back(t);
  Save();
}

// Only marks the timer. Until the next Tick erases it and saves, GetTime still finds it and its
// key still counts as taken.
void GameTimer::UnRegisterTime(const std::string& Key) {
  for (auto& t : ALL_TIMER)
    if (t.keyTime == Key) t.removeTime = true;
}

MyTime* GameTimer::GetTime(const std::string& key) {
  for (auto& t : ALL_TIMER)
    if (t.keyTime == key) return &t;
  return nullptr;
}

namespace {
bool gListUnreadable = false;  // Time.txt exists but cannot be read: it is never written this run

bool SaveList() {
  if (gListUnreadable) {
    SaveHealth::HeldBack(kFile);
    return false;
  }
  // A list the store took is written at the frame's end (the write queue tells SaveHealth how
  // that went); one it refused is marked unsaved here and tried again.
  bool ok = engine::SaveStore::Save(kKey, ListToJson(GameTimer::ALL_TIMER), kFile);
  // The retry calls SaveList afresh, so it writes the list as it stands then, not the state that
  // was refused.
  if (!ok) SaveHealth::Failed(kFile, [] { return SaveList(); });
  return ok;
}

// Puts v into [lo, hi], reporting a change.
template <class V>
void TimerValueInRange(V& v, V lo, V hi, const std::string& what) {
  V fixed = v < lo ? lo : (v > hi ? hi : v);
  if (fixed == v) return;
  engine::Log::Error(std::string(kFile) + ": " + what + " is out of range; read as " + std::to_string(fixed));
  v = fixed;
}

void Repair(MyTime& t) {
  const std::string name = "timer \"" + t.keyTime + "\" ";
  TimerValueInRange<int64_t>(t.timeTarget, 0, GameTimer::kLatestTime, name + "timeTarget");
  TimerValueInRange<int64_t>(t.timeDelay, 0, GameTimer::kLatestTime, name + "timeDelay");
  // A day timer needs at least 1. With 0, Reset would aim at today's midnight, which has already
  // passed, and the timer would run out again on every Tick.
  float lo = t.typeCountDownTime == TypeCountDownTime::Day ? 1.0f : 0.0f;
  // Handled ahead of the range check because a NaN compares false with both bounds and would come
  // out of it unchanged.
  if (!std::isfinite(t.amountDayReset)) {
    engine::Log::Error(std::string(kFile) + ": " + name + "amountDayReset is not a number; read as 1");
    t.amountDayReset = 1;
  }
  TimerValueInRange<float>(t.amountDayReset, lo, static_cast<float>(GameTimer::kMaxDays), name + "amountDayReset");
}
}  // namespace

// Writes the list as it is. (Emptying the list when the file is missing, before writing, would
// drop a timer registered before the file first existed.)
void GameTimer::Save() { SaveList(); }

std::vector<MyTime> GameTimer::Load() {
  using S = engine::SaveStore::Status;
  // Cleared before reading: SaveList below refuses to write while it is set, so a flag left from
  // an earlier load would block the new file.
  gListUnreadable = false;
  engine::SaveStore::ReadResult r = engine::SaveStore::Read(kKey, kFile);
  std::vector<MyTime> out;
  switch (r.status) {
    case S::Unreadable:
      gListUnreadable = true;
      SaveHealth::HeldBack(kFile);
      // The game goes on with no timers in memory, and the flag keeps this empty list from
      // overwriting the file.
      ALL_TIMER.clear();
      return out;
    case S::Ok:
      if (r.value.is_array()) break;
      engine::QuarantineFile(engine::SaveStore::PathOf(kFile), "the timer list is not a list");
      [[fallthrough]];
    case S::Missing:
    case S::NoKey:
    case S::Damaged:
      // Start from an empty list; the records that own a timer register it again when loaded.
      ALL_TIMER.clear();
      SaveList();
      return out;
  }
  // The reader looks values up by field name, so the bare array is wrapped in an object under
  // "list".
  const nlohmann::json wrapped{{"list", r.value}};
  auto reader = engine::FieldIO::Reader(wrapped, std::string(kFile) + "#");
  reader("list", out);
  for (MyTime& t : out) Repair(t);
  return out;
}

// Resets memory only: Time.txt stays as it is, and the Tick callback added by SetUp is not removed
// here.
void GameTimer::ResetAll() {
  typeCallTime = TypeCallTime::LOCAL;
  TIME_START_GAME = TIME_CURR = 0;
  ALL_TIMER.clear();
  processSeconds = nullptr;
  gListUnreadable = false;
}

}  // namespace game
