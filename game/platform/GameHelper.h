// The analytics and device-services facade over the phone side's service class FILE_HELPER
// (reached through engine::NativeBridge; every call fire-and-forget) and a few device
// queries. Each call to the phone side is also kept as a line of this run's list (Events).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class GameHelper {
 public:
  static constexpr const char* FILE_HELPER = "com.games.helper.game.GameHelper";

  static void LogFirEventWithParam(const std::string& evtName, const std::string& prName, const std::string& prValue);
  static void LogFirEventWithParams(const std::string& evtName, const std::string& text);
  static void LogFirEventNotParam(const std::string& evtName);
  static void SetFirUserProperty(const std::string& prName, const std::string& prValue);
  static void SetUserProperty(const std::string& prName, const std::string& prValue) {
    SetFirUserProperty(prName, prValue);
  }

  static void LogViewAds(const std::string& typeAds, const std::string& location, const std::string& position);
  static void LogStartGame(const std::string& level);
  static void LogEndGame(const std::string& level, const std::string& resultGame, int moveScrew, int playTime);
  static void LogUsingItem(const std::string& level, const std::string& typeItem);

  // Pixels cut off at the top / bottom / left / right of the screen.
  static float GetUpSafeArea();
  static float GetBottomSafeArea();
  static float GetLeftSafeArea();
  static float GetRightSafeArea();
  static void OpenUrl(const std::string& url);
  // Whole local wall-clock seconds since 1970.
  static int64_t systemCurrentSecond();
  // "VI" when the system language is Vietnamese, else "EN".
  static std::string GetLanguage();
  // A short or long vibration, unless "key_vibration_x" is 0.
  static void Vibration(bool isShort);
  // Phone-side services, kept in Events as "native NAME ARGS".
  static void ShareApp(const std::string& url);
  static void RateApp();
  static void ShowLeardBoard(int idLd);
  static void SumitScore(int score, int idLd);

  // What was sent this run, one line per call: "event NAME TEXT" or "property NAME VALUE".
  static std::vector<std::string>& Events();
  static void ClearEvents() { Events().clear(); }
};

}  // namespace game
