#include "game/platform/GameHelper.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "game/data/Config.h"

namespace game {

namespace {
void Record(const std::string& line, const nlohmann::json& entry) {
  GameHelper::Events().push_back(line);
  // The desktop stand-in of the analytics service: one JSON line per call. A failure to
  // write must not disturb the game.
  std::ofstream out(engine::DataDir::Get() / "analytics.jsonl", std::ios::app);
  if (out) out << entry.dump() << '\n';
}
}  // namespace

std::vector<std::string>& GameHelper::Events() {
  static std::vector<std::string> events;
  return events;
}

void GameHelper::LogFirEventWithParam(const std::string& evtName, const std::string& prName, const std::string& prValue) {
  Record("event " + evtName + " " + prName + "=" + prValue,
         {{"event", evtName}, {"params", prName + "=" + prValue}});
}

void GameHelper::LogFirEventWithParams(const std::string& evtName, const std::string& text) {
  Record("event " + evtName + " " + text, {{"event", evtName}, {"params", text}});
}

void GameHelper::LogFirEventNotParam(const std::string& evtName) {
  Record("event " + evtName, {{"event", evtName}});
}

void GameHelper::SetFirUserProperty(const std::string& prName, const std::string& prValue) {
  Record("property " + prName + " " + prValue, {{"property", prName}, {"value", prValue}});
}

void GameHelper::LogViewAds(const std::string& typeAds, const std::string& location, const std::string& position) {
  LogFirEventWithParams("vermo_evt_viewAds",
                        "vermo_adsType=" + typeAds + "#vermo_location=" + location + "#vermo_postion=" + position);
}

void GameHelper::LogStartGame(const std::string& level) {
  LogFirEventWithParam("vermo_evt_StartGame", "Level_location", level);
}

void GameHelper::LogEndGame(const std::string& level, const std::string& resultGame, int moveScrew, int playTime) {
  LogFirEventWithParams("vermo_evt_EndGame", "Level_location=" + level + "#result_game=" + resultGame +
                                                 "#move_screw=" + std::to_string(moveScrew) +
                                                 "#play_time=" + std::to_string(playTime));
}

void GameHelper::LogUsingItem(const std::string& level, const std::string& typeItem) {
  LogFirEventWithParams("vermo_evt_Item", "Level_location=" + level + "#using_item=" + typeItem);
}

float GameHelper::GetUpSafeArea() {
  engine::Rect sa = engine::Device::safeArea();
  return static_cast<float>(engine::Device::screenHeight()) - (sa.y + sa.height);
}

float GameHelper::GetBottomSafeArea() { return engine::Device::safeArea().y; }

float GameHelper::GetLeftSafeArea() { return engine::Device::safeArea().x; }

float GameHelper::GetRightSafeArea() {
  engine::Rect sa = engine::Device::safeArea();
  return static_cast<float>(engine::Device::screenWidth()) - (sa.x + sa.width);
}

void GameHelper::OpenUrl(const std::string& url) { engine::Device::OpenURL(url); }

int64_t GameHelper::systemCurrentSecond() { return engine::Device::LocalClockSeconds(); }

std::string GameHelper::GetLanguage() { return engine::Device::systemLanguage() == "Vietnamese" ? "VI" : "EN"; }

void GameHelper::Vibration(bool isShort) {
  if (engine::Prefs::GetInt(Config::KEY_VIBRATION, 1) == 0) return;
  Record(std::string("native vibrationShort ") + (isShort ? "true" : "false"),
         {{"native", "vibrationShort"}, {"isShort", isShort}});
  engine::Device::Vibrate();
}

void GameHelper::ShareApp(const std::string&) { Record("native shareApp", {{"native", "shareApp"}}); }
void GameHelper::RateApp() { Record("native rate", {{"native", "rate"}}); }
void GameHelper::ShowLeardBoard(int idLd) {
  Record("native showLeaderBoard " + std::to_string(idLd), {{"native", "showLeaderBoard"}, {"id", idLd}});
}
void GameHelper::SumitScore(int score, int idLd) {
  Record("native submitScore " + std::to_string(score) + " " + std::to_string(idLd),
         {{"native", "submitScore"}, {"score", score}, {"id", idLd}});
}

}  // namespace game
