/*
 * Turns game events into calls on the phone side's service class and answers a few questions about
 * the device. The calls to that class go through Native, which first appends a readable line to
 * the run's list and then passes the same values to the bridge. The higher-level log methods only
 * build a parameter text and hand it to the general ones. The safe-area, clock, language and link
 * methods go to engine::Device and leave no line in the list.
 */
#include "game/platform/GameHelper.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/platform/NativeBridge.h"
#include "engine/storage/Storage.h"
#include "game/data/Config.h"

namespace game {

namespace {
using engine::NativeBridge;
using engine::NativeValue;

// Every call to the phone side is also kept as a line of this run's list.
void Native(const std::string& line, const char* method, std::vector<NativeValue> args) {
  // Recorded before the call, so the line is there whatever the bridge does with it.
  GameHelper::Events().push_back(line);
  NativeBridge::Call(GameHelper::FILE_HELPER, method, args);
}
}  // namespace

// Returned by reference to one static list, so Native and ClearEvents work on the same lines. The
// list grows until it is cleared.
std::vector<std::string>& GameHelper::Events() {
  static std::vector<std::string> events;
  return events;
}

void GameHelper::LogFirEventWithParam(const std::string& evtName, const std::string& prName,
                                      const std::string& prValue) {
  Native("event " + evtName + " " + prName + "=" + prValue, "logFirEventWithParam", {evtName, prName, prValue});
}

void GameHelper::LogFirEventWithParams(const std::string& evtName, const std::string& text) {
  Native("event " + evtName + " " + text, "logFirEventWithParams", {evtName, text});
}

void GameHelper::LogFirEventNotParam(const std::string& evtName) {
  Native("event " + evtName, "logFirEventNotParam", {evtName});
}

void GameHelper::SetFirUserProperty(const std::string& prName, const std::string& prValue) {
  Native("property " + prName + " " + prValue, "setFirUserProperty", {prName, prValue});
}

void GameHelper::LogViewAds(const std::string& typeAds, const std::string& location, const std::string& position) {
  // Parameters travel as one text of name=value pairs joined by '#', for example
  // "vermo_adsType=Inter#vermo_location=PopupLose#vermo_postion=Xbutton". The names are part of
  // the data sent, so respelling one changes what is reported.
  LogFirEventWithParams("vermo_evt_viewAds",
                        "vermo_adsType=" + typeAds + "#vermo_location=" + location + "#vermo_postion=" + position);
}

void GameHelper::LogStartGame(const std::string& level) {
  LogFirEventWithParam("vermo_evt_StartGame", "Level_location", level);
}

void GameHelper::LogEndGame(const std::string& level, const std::string& resultGame, int moveScrew, int playTime) {
  LogFirEventWithParams("vermo_evt_EndGame", "Level_location=" + level + "#result_game=" + resultGame + "#move_screw=" +
                                                 std::to_string(moveScrew) + "#play_time=" + std::to_string(playTime));
}

void GameHelper::LogUsingItem(const std::string& level, const std::string& typeItem) {
  LogFirEventWithParams("vermo_evt_Item", "Level_location=" + level + "#using_item=" + typeItem);
}

float GameHelper::GetUpSafeArea() {
  engine::Rect sa = engine::Device::safeArea();
  // The safe area is measured from the bottom edge, so the top cut is what remains above it:
  // height 2400 with y 60 and area height 2240 leaves 100.
  return static_cast<float>(engine::Device::screenHeight()) - (sa.y + sa.height);
}

float GameHelper::GetBottomSafeArea() { return engine::Device::safeArea().y; }

float GameHelper::GetLeftSafeArea() { return engine::Device::safeArea().x; }

float GameHelper::GetRightSafeArea() {
  engine::Rect sa = engine::Device::safeArea();
  // Width left over beyond the area's right edge, by the same reckoning as the top.
  return static_cast<float>(engine::Device::screenWidth()) - (sa.x + sa.width);
}

void GameHelper::OpenUrl(const std::string& url) { engine::Device::OpenURL(url); }

int64_t GameHelper::systemCurrentSecond() { return engine::Device::LocalClockSeconds(); }

std::string GameHelper::GetLanguage() { return engine::Device::systemLanguage() == "Vietnamese" ? "VI" : "EN"; }

void GameHelper::Vibration(bool isShort) {
  // Counts as on until a setting is stored. When off, nothing is sent and no line is recorded
  // either.
  if (engine::Prefs::GetInt(Config::KEY_VIBRATION, 1) == 0) return;
  Native(std::string("native vibrationShort ") + (isShort ? "true" : "false"), "vibrationShort", {isShort});
}

void GameHelper::ShareApp(const std::string&) { Native("native shareApp", "shareApp", {}); }
void GameHelper::RateApp() { Native("native rate", "rate", {}); }
void GameHelper::ShowLeardBoard(int idLd) {
  Native("native showLeaderBoard " + std::to_string(idLd), "showLeaderBoard", {idLd});
}
void GameHelper::SumitScore(int score, int idLd) {
  Native("native submitScore " + std::to_string(score) + " " + std::to_string(idLd), "submitScore", {score, idLd});
}

}  // namespace game
