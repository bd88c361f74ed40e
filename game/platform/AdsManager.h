// The advertising manager. Desktop cut: no advertisement network is present, so every request
// is refused (ShowFull and ShowGift return false) and there is no banner. For play-testing and
// tests a rewarded advertisement can be made available (fillGift); its outcome then arrives as
// the phone side would send it, through nativeOnShowGift, on the main loop.
#pragma once

#include <functional>
#include <string>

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
  void Fields(engine::FieldIO& f) override;
  void Awake() override;

  bool ShowFull(DelegateShowAdsCb callback, DelegateOnRevenue cbRevenue, bool isRequest, int typeInGame);
  bool ShowGift(DelegateShowAdsCb callback, DelegateOnRevenue cbRevenue, int typeInGame);
  int GetHeightBanner() const { return 0; }
  // An answer of the phone side: "STATE-NETWORK".
  void nativeOnShowGift(const std::string& text);

  // The result callback of the rewarded advertisement on screen (empty when none), and its tag.
  const DelegateShowAdsCb& PendingGift() const { return mGiftDelegate; }
  int PendingGiftTag() const { return mTypeInGameGift; }

  bool fillGift = false;  // a rewarded advertisement is available
  bool mIsShowingAds = false;

 private:
  DelegateShowAdsCb mGiftDelegate;
  int mTypeInGameGift = 0;
};

}  // namespace game
