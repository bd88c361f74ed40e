// The desktop phone side: what a phone's native advertising and services classes do, played
// out on a desktop so that every flow of the game can be seen and tested.
//
// - Advertisements are drawn over the game as a full-screen card with the network's id, a
//   countdown and a close button. An interstitial can be closed after 3 s (tap the button or
//   press Escape); a rewarded one completes after 5 s, or reports "not completed" when
//   closed earlier. Every state goes back as the message "STATE-NETWORK" to the receiver
//   "AdsManager", sent from a sender thread as a real phone side does.
// - Which networks fill: a setting (PINWOOD_ADS = all | none | a list of ids such as 1,4).
// - A bottom banner strip of a phone banner's height (50 density-independent pixels on a
//   360-wide screen), drawn above the bottom inset it was requested with.
// - Analytics events and user properties are appended as JSON lines to analytics.jsonl in the
//   data folder; reminders go to reminders.json; the remote advertising settings answer
//   (PINWOOD_REMOTE_ADS, default "101-60") comes a short while after it is asked for; the
//   reboot flag is false; vibration, sharing, rating and leaderboards are logged.
//
// Timers run on the game's frame time, so tests drive them with their own clock.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/platform/NativeBridge.h"
#include "engine/scene/Transform.h"

namespace engine {

struct DesktopPhoneSettings {
  bool fillAll = true;  // every network fills
  std::set<int> fill;   // else only these
  std::string remoteAds = "101-60";
  float remoteDelay = 0.5f;        // seconds before getIdxShowAds answers
  float fullCloseAfter = 3.0f;     // an interstitial's close button appears
  float giftCompleteAfter = 5.0f;  // a rewarded advertisement completes

  bool Fills(int network) const { return fillAll || fill.count(network) > 0; }
  bool AnyFills() const { return fillAll || !fill.empty(); }
  // "all" (or empty), "none", or ids joined by ",". False with `error` set on anything else.
  static bool ParseFill(const std::string& text, DesktopPhoneSettings& out, std::string* error);
  // PINWOOD_ADS and PINWOOD_REMOTE_ADS; a bad PINWOOD_ADS is reported and every network fills.
  static DesktopPhoneSettings FromEnvironment();
};

class DesktopPhoneSide final : public PhoneSide {
 public:
  static constexpr const char* kAdsClass = "com.games.helper.ads.AdsHelper";
  static constexpr const char* kGameClass = "com.games.helper.game.GameHelper";

  // `threaded`: messages leave through a sender thread (false: sent at once, for builds
  // without threads).
  explicit DesktopPhoneSide(DesktopPhoneSettings settings, bool threaded = true);
  ~DesktopPhoneSide() override;
  DesktopPhoneSide(const DesktopPhoneSide&) = delete;
  DesktopPhoneSide& operator=(const DesktopPhoneSide&) = delete;

  NativeValue CallStatic(const std::string& cls, const std::string& method,
                         const std::vector<NativeValue>& args) override;

  // One frame: timers of the advertisement on screen and of answers that wait; while an
  // advertisement covers the game it takes the frame's input.
  void Update(float dt);
  // The advertisement or the banner, over everything else. Output size in pixels.
  void Draw(int w, int h);
  // Returns once every message given to the sender thread has been handed to the bridge.
  void Flush();

  enum class Ad { None, Full, Gift };
  Ad showing() const { return ad_; }
  int showingNetwork() const { return adNetwork_; }
  bool bannerVisible() const { return bannerVisible_; }
  int bannerHeight() const;
  Rect closeButton() const;  // screen pixels, y up
  const DesktopPhoneSettings& settings() const { return settings_; }

  // Makes a desktop phone side the bridge's and runs its frame step and drawing each frame.
  static std::shared_ptr<DesktopPhoneSide> InstallDesktop(DesktopPhoneSettings settings);

 private:
  void Send(const std::string& receiver, const std::string& method, const std::string& text);
  void SendAdState(int state);
  bool StartAd(Ad kind, int network);
  void CloseAd();
  void AppendAnalytics(const std::string& json);
  void WriteReminder(int hour, int minute, int weekday, int slot);
  void SenderLoop();

  DesktopPhoneSettings settings_;
  bool threaded_;
  Ad ad_ = Ad::None;
  int adNetwork_ = 0;
  float adTime_ = 0;
  bool bannerLoaded_ = false, bannerVisible_ = false;
  int bannerBottom_ = 0;
  float remoteWait_ = -1;  // < 0: nothing asked
  char textOwners_[8] = {};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  struct Message {
    std::string receiver, method, text;
  };
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Message> outbox_;
  bool sending_ = false, stop_ = false;
  std::thread sender_;
};

}  // namespace engine
