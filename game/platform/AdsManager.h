// The advertising manager: full-screen interstitials ("full"), rewarded advertisements
// ("gift") and the bottom banner, shown through the phone side's advertising class
// (FILE_ADS_HELPER, reached through engine::NativeBridge). It keeps the order in which the
// networks are tried, spaces interstitials in time, holds the caller's callback until the
// phone side reports the outcome, and hands every outcome back through the main-thread
// dispatcher, never inside the phone side's message.
//
// Preferences: "idxshowfull" / "idxshowgift" (network lists, default "4,4"), "timeshowfull"
// (least seconds between interstitials, default 60), "key_save_rq_chl_x".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "game/core/Singleton.h"

namespace game {

// Networks.
constexpr int ADS_ADMODE_C = 0;
constexpr int ADS_FB_C = 1;
constexpr int ADS_VIDNET_C = 2;
constexpr int ADS_VUNGLE_C = 3;
constexpr int ADS_IRON_C = 4;
// Outcome states.
constexpr int ADS_S_LOADFAIL_C = 0;
constexpr int ADS_S_LOAD_OK_C = 1;
constexpr int ADS_S_WILL_SHOW_C = 2;
constexpr int ADS_S_DID_CLICK_C = 3;
constexpr int ADS_S_NOT_COM_C = 4;  // rewarded ad closed before its end
constexpr int ADS_S_COM_C = 5;      // rewarded ad watched to its end
constexpr int ADS_S_WILL_DIS_C = 6;
constexpr int ADS_S_DID_DIS_C = 7;  // ad closed
constexpr int ADS_S_START_FAIL_C = 8;

// (state, network, the caller's tag)
using DelegateShowAdsCb = std::function<void(int state, int type, int typeInGame)>;
using DelegateOnRevenue = std::function<void(const std::string& revenue, int typeInGame)>;

class AdsManager : public SingletonX<AdsManager> {
  PW_COMPONENT(AdsManager)
 public:
  static constexpr const char* FILE_ADS_HELPER = "com.games.helper.ads.AdsHelper";

  void Awake() override;
  void OnDestroy() override;

  // Start-up: network lists, pacing and the banner (queued by MyApp's tracking step).
  void initAdsManager();
  // True when an interstitial is now showing; `callback` then hears every state up to the
  // close. Refused within mDelTimeAds of the last close (unless isRequest) and before the
  // tracking step has run.
  bool ShowFull(DelegateShowAdsCb callback, DelegateOnRevenue cbRevenue, bool isRequest, int typeInGame);
  // True when a rewarded advertisement is now showing.
  bool ShowGift(DelegateShowAdsCb callback, DelegateOnRevenue cbRevenue, int typeInGame);

  void ShowBanner();
  void HideBanner();
  bool IsShowingBanner();
  int GetHeightBanner();
  bool GetRqBanner() const { return mRqShowBanner; }

  // Network orders: ids joined by ","; an entry that is not a number means network 0.
  void setStepShowFull(const std::string& slist, bool isSave);
  void setStepShowGift(const std::string& slist, bool isSave);

  // Messages of the phone side.
  void nativeOnShowFull(const std::string& text);
  void nativeOnShowGift(const std::string& text);
  void nativeOnVisibleBanner(const std::string&) {}
  void nativeOnRevenue(const std::string&) {}
  void onShowFull(int state, int type);
  void onShowGift(int state, int type);

  // Focus and pause of the application (hooked to the device's events in Awake).
  void OnApplicationFocus(bool focus);
  void OnApplicationPause(bool paused);
  // Runs after a return from at least 120 s in the background with no ad showing.
  engine::Action<> ShowFullFromSleep;

  // Thin calls to the phone side.
  void initAds(int type);
  void requestAdsFull(int type);
  void requestAdsGift(int type);
  void requestBanner(int gravity);
  bool showFullWithType(int type);
  bool showGiftWithType(int type);

  // The pending rewarded callback and its tag (tests, tools).
  const DelegateShowAdsCb& PendingGift() const { return mGiftDelegate; }
  int PendingGiftTag() const { return mTypeInGameGift; }
  bool HasPendingFull() const { return static_cast<bool>(mFullDelegate); }

  std::vector<int> ListStepShowFull, ListStepShowGift;
  int64_t mDelTimeAds = 60;
  int64_t mPreTimeAds = 0;
  int64_t mPreTimeRqBn = 0;
  int mCountShowFull = 0, mCountShowGift = 0;
  int mTypeInGameFull = -1, mTypeInGameGift = -1;
  bool mIsShowingAds = false;
  bool mRqShowBanner = false;
  bool mIsRqChl = false;
  int64_t timeStPause = 0;
  bool isXFocus = true;

 private:
  void SetStep(std::vector<int>& list, const std::string& slist, bool isSave, const char* key, bool gift);
  bool TryNetworks(std::vector<int>& list, int& counter, bool gift);
  int BottomInset() const;

  DelegateShowAdsCb mFullDelegate, mGiftDelegate;
  engine::Subscription subFocus_, subPause_;
};

}  // namespace game
