/*
 * Chooses which network shows an advertisement, when one may be shown, and how the outcome gets
 * back to the caller. A show call stores the callback and tag, walks the network list from a
 * rotating counter, and asks the phone side to show. The answer comes later as a text message,
 * which is parsed, updates the pacing state and posts the stored callback to the main thread.
 * Interstitials and rewarded ads keep separate callbacks, lists and counters but share
 * mIsShowingAds. Both are refused until MyApp's tracking step has set mOpenAtt to 0, and that step
 * also queues initAdsManager.
 */
#include "game/platform/AdsManager.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/device/Device.h"
#include "engine/platform/NativeBridge.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"
#include "game/data/Config.h"
#include "game/platform/GameHelper.h"
#include "game/platform/MyApp.h"

namespace game {

PW_REGISTER_COMPONENT(AdsManager)

namespace {

using engine::NativeBridge;

// A whole decimal number, surrounding spaces allowed; `def` otherwise.
int ParseInt(const std::string& text, int def) {
  // Trims spaces only, then insists that the number reaches the last kept character: " 12 " gives
  // 12, while "12x", a blank text or a value too large for an int gives `def`.
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return def;
  int v = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e + 1, v);
  return ec == std::errc() && end == text.data() + e + 1 ? v : def;
}

// Empty parts are kept, so the result has at least one entry: "" gives {""} and "4," gives {"4",
// ""}.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// "STATE-NETWORK" with the given fallbacks.
void ParseState(const std::string& text, int fallbackState, int& state, int& network) {
  // Both outputs get their fallbacks first, so the early returns still leave them set. "5-1" gives
  // state 5 and network 1; "5" alone has no second part and keeps both fallbacks.
  state = fallbackState;
  network = ADS_ADMODE_C;
  if (text.empty()) return;
  std::vector<std::string> parts = Split(text, '-');
  if (parts.size() < 2) return;
  state = ParseInt(parts[0], fallbackState);
  network = ParseInt(parts[1], ADS_ADMODE_C);
}

// False while there is no MyApp or its mOpenAtt still holds the starting -1.
bool TrackingDone() {
  MyApp* app = MyApp::Instance();
  return app && app->mOpenAtt == 0;
}

}  // namespace

// The first instance becomes the live one and takes the phone side's messages. A duplicate leaves
// before registering anything, so the receiver stays with the live instance.
void AdsManager::Awake() {
  AdsManager* live = Cached();
  if (live && live != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  Cache(this);
  engine::GameObject::DontDestroyOnLoad(gameObject());
  // The handlers below outlive this call, so they hold a Ref and test it on each message instead
  // of using a raw `this`.
  engine::Ref<AdsManager> self(this);
  NativeBridge::SetReceiver("AdsManager", [self](const std::string& method, const std::string& text) {
    AdsManager* m = self.Get();
    if (!m) return;
    if (method == "nativeOnShowFull")
      m->nativeOnShowFull(text);
    else if (method == "nativeOnShowGift")
      m->nativeOnShowGift(text);
    else if (method == "nativeOnVisibleBanner")
      m->nativeOnVisibleBanner(text);
    else if (method == "nativeOnRevenue")
      m->nativeOnRevenue(text);
    else
      engine::Log::Warning("[AdsManager] unknown message " + method);
  });
  subFocus_ = engine::Device::onApplicationFocus.Subscribe([self](bool focus) {
    if (AdsManager* m = self.Get()) m->OnApplicationFocus(focus);
  });
  subPause_ = engine::Device::onApplicationPause.Subscribe([self](bool paused) {
    if (AdsManager* m = self.Get()) m->OnApplicationPause(paused);
  });
}

void AdsManager::OnDestroy() {
  // A duplicate being destroyed must not remove the live instance's receiver, hence the test.
  if (Cached() == this) NativeBridge::SetReceiver("AdsManager", nullptr);
}

// ---------------------------------------------------------------- start-up and lists

void AdsManager::initAdsManager() {
  // Must be cleared before the lists are set: while it is true SetStep turns each entry into
  // network 0, and initAds passes it on to the phone side.
  mIsRqChl = false;
  engine::Prefs::SetInt(Config::KEY_SAVE_RQ_CHL, 1);
  // The text has just come from the preferences, or is the default, so it is not written back.
  setStepShowFull(engine::Prefs::GetString("idxshowfull", "4,4"), false);
  setStepShowGift(engine::Prefs::GetString("idxshowgift", "4,4"), false);
  mDelTimeAds = engine::Prefs::GetInt("timeshowfull", 60);
  mCountShowFull = mCountShowGift = 0;
  // Counts half the interval as already spent. With 60 s the first interstitial is allowed 30 s
  // after start-up instead of at once or after a full minute.
  mPreTimeAds = GameHelper::systemCurrentSecond() - mDelTimeAds / 2;
  // Requesting first also stamps mPreTimeRqBn, so if the ShowBanner below finds no banner ready it
  // does not send a second request straight away.
  requestBanner(BottomInset());
  ShowBanner();
}

void AdsManager::setStepShowFull(const std::string& slist, bool isSave) {
  SetStep(ListStepShowFull, slist, isSave, "idxshowfull", false);
}

void AdsManager::setStepShowGift(const std::string& slist, bool isSave) {
  SetStep(ListStepShowGift, slist, isSave, "idxshowgift", true);
}

// Replaces the list, and initialises and preloads each entry as it is read, repeated ids included:
// "4,4" does so twice for network 4. An empty text becomes one entry of network 0. The rotating
// counter is left alone; TryNetworks wraps it if the new list is shorter.
void AdsManager::SetStep(std::vector<int>& list, const std::string& slist, bool isSave, const char* key, bool gift) {
  std::vector<std::string> parts = Split(slist, ',');
  if (parts.empty()) return;
  list.clear();
  for (const std::string& part : parts) {
    int id = mIsRqChl ? 0 : ParseInt(part, 0);
    list.push_back(id);
    initAds(id);
    if (gift)
      requestAdsGift(id);
    else
      requestAdsFull(id);
  }
  if (isSave) engine::Prefs::SetString(key, slist);
}

// Rounds up so that a fractional inset is fully covered: 33.2 pixels gives 34. MyApp fills
// mPadding before it queues initAdsManager.
int AdsManager::BottomInset() const {
  MyApp* app = MyApp::Instance();
  return app ? static_cast<int>(std::ceil(app->mPadding[3])) : 0;
}

// ---------------------------------------------------------------- showing

bool AdsManager::TryNetworks(std::vector<int>& list, int& counter, bool gift) {
  // Starts at the counter and wraps round the list until a network shows. With {4, 1} and counter
  // 1 it tries 1, then 4, then network 0 as the last resort. The counter then moves one step, here
  // to 0, whether or not anything was shown, and that entry (4) is requested so it can load for
  // the next call.
  bool shown = false;
  const size_t n = list.size();
  for (size_t i = 0; i < n && !shown; ++i) {
    int id = list[(static_cast<size_t>(counter) + i) % n];
    shown = gift ? showGiftWithType(id) : showFullWithType(id);
  }
  if (!shown) shown = gift ? showGiftWithType(ADS_ADMODE_C) : showFullWithType(ADS_ADMODE_C);
  if (n > 0) {
    counter = (counter + 1) % static_cast<int>(n);
    if (gift)
      requestAdsGift(list[static_cast<size_t>(counter)]);
    else
      requestAdsFull(list[static_cast<size_t>(counter)]);
  }
  return shown;
}

// isRequest skips the time spacing but not the tracking test. A refusal also drops the callback
// held so far, and the new one is not called.
bool AdsManager::ShowFull(DelegateShowAdsCb callback, DelegateOnRevenue, bool isRequest, int typeInGame) {
  if (!isRequest && GameHelper::systemCurrentSecond() - mPreTimeAds < mDelTimeAds) {
    mFullDelegate = nullptr;
    return false;
  }
  if (!TrackingDone()) {
    mFullDelegate = nullptr;
    return false;
  }
  // Callback and tag are stored before the networks are tried, because onShowFull ignores a state
  // when no callback is held. If nothing shows, both are taken back below.
  mFullDelegate = std::move(callback);
  mTypeInGameFull = typeInGame;
  mIsShowingAds = TryNetworks(ListStepShowFull, mCountShowFull, false);
  if (mIsShowingAds) return true;
  mTypeInGameFull = -1;
  mFullDelegate = nullptr;
  return false;
}

// Works like ShowFull but has no time spacing, since rewarded ads are not limited by mDelTimeAds.
bool AdsManager::ShowGift(DelegateShowAdsCb callback, DelegateOnRevenue, int typeInGame) {
  if (!TrackingDone()) {
    mGiftDelegate = nullptr;
    return false;
  }
  mGiftDelegate = std::move(callback);
  mTypeInGameGift = typeInGame;
  mIsShowingAds = TryNetworks(ListStepShowGift, mCountShowGift, true);
  if (mIsShowingAds) return true;
  mTypeInGameGift = -1;
  mGiftDelegate = nullptr;
  return false;
}

// ---------------------------------------------------------------- outcomes

void AdsManager::nativeOnShowFull(const std::string& text) {
  int state, network;
  // An unreadable state counts as closed, so a caller waiting for the close is released and the
  // pacing clock restarts.
  ParseState(text, ADS_S_DID_DIS_C, state, network);
  onShowFull(state, network);
}

void AdsManager::nativeOnShowGift(const std::string& text) {
  int state, network;
  // An unreadable state counts as closed early, so a broken message cannot pass for an ad watched
  // to its end.
  ParseState(text, ADS_S_NOT_COM_C, state, network);
  onShowGift(state, network);
}

// The showing flag and the close time change at once, while the callback waits for the main
// thread. The interval therefore runs from the close of an ad, not from its start.
void AdsManager::onShowFull(int state, int type) {
  if (state == ADS_S_DID_DIS_C) {
    mIsShowingAds = false;
    mPreTimeAds = GameHelper::systemCurrentSecond();
  }
  if (!mFullDelegate) return;
  engine::Ref<AdsManager> self(this);
  engine::MainThread::Post([self, state, type] {
    AdsManager* m = self.Get();
    // Tested again because the callback may have been cleared between the post and this moment.
    if (!m || !m->mFullDelegate) return;
    DelegateShowAdsCb cb = m->mFullDelegate;
    int tag = m->mTypeInGameFull;
    // Cleared before the call, on a copy, so that a callback which starts another interstitial
    // does not have its new delegate wiped afterwards. Earlier states leave it in place to hear
    // the close.
    if (state == ADS_S_DID_DIS_C) m->mFullDelegate = nullptr;
    cb(state, type, tag);
  });
}

void AdsManager::onShowGift(int state, int type) {
  // A rewarded ad ends with either of these two states, and the callback is released on whichever
  // comes first. Other states are passed on and keep it.
  const bool closing = state == ADS_S_COM_C || state == ADS_S_NOT_COM_C;
  if (closing) mIsShowingAds = false;
  if (!mGiftDelegate) return;
  engine::Ref<AdsManager> self(this);
  engine::MainThread::Post([self, state, type, closing] {
    AdsManager* m = self.Get();
    if (!m || !m->mGiftDelegate) return;
    DelegateShowAdsCb cb = m->mGiftDelegate;
    int tag = m->mTypeInGameGift;
    if (closing) m->mGiftDelegate = nullptr;
    cb(state, type, tag);
  });
}

// ---------------------------------------------------------------- banner

void AdsManager::ShowBanner() {
  // Records the wish even when no banner can be shown yet; GetRqBanner reports it.
  mRqShowBanner = true;
  if (NativeBridge::CallBool(FILE_ADS_HELPER, "showBanner", {}, false)) return;
  // Seconds are whole, so a new request goes out only when at least 10 s have passed since the
  // last.
  if (TrackingDone() && GameHelper::systemCurrentSecond() - mPreTimeRqBn > 9) requestBanner(BottomInset());
}

void AdsManager::HideBanner() {
  mRqShowBanner = false;
  NativeBridge::Call(FILE_ADS_HELPER, "hideBanner");
}

bool AdsManager::IsShowingBanner() { return NativeBridge::CallBool(FILE_ADS_HELPER, "isShowingBanner", {}, false); }

int AdsManager::GetHeightBanner() { return NativeBridge::CallInt(FILE_ADS_HELPER, "getHeightBanner", {}, 0); }

// ---------------------------------------------------------------- pause and resume

void AdsManager::OnApplicationFocus(bool focus) {
  // Losing focus arms the pause handling. isXFocus starts true and turns true again on resume, so
  // a pause is timed only if a loss of focus came before it.
  if (!focus) isXFocus = false;
}

void AdsManager::OnApplicationPause(bool paused) {
  if (isXFocus) return;
  const int64_t now = GameHelper::systemCurrentSecond();
  if (paused) {
    timeStPause = now;
    return;
  }
  isXFocus = true;
  // Leaving at second 1000 and returning at 1120 gives 120, which is enough; 1119 is not. An ad
  // still marked as showing suppresses the action, as time spent in the ad itself is not an
  // absence.
  int64_t away = now - timeStPause;
  timeStPause = now;
  if (away >= 120 && !mIsShowingAds) ShowFullFromSleep();
}

// ---------------------------------------------------------------- thin calls

void AdsManager::initAds(int type) { NativeBridge::Call(FILE_ADS_HELPER, "initAds", {type, mIsRqChl}); }
void AdsManager::requestAdsFull(int type) { NativeBridge::Call(FILE_ADS_HELPER, "requestAdsFull", {type}); }
void AdsManager::requestAdsGift(int type) { NativeBridge::Call(FILE_ADS_HELPER, "requestAdsGift", {type}); }
void AdsManager::requestBanner(int gravity) {
  mPreTimeRqBn = GameHelper::systemCurrentSecond();
  NativeBridge::Call(FILE_ADS_HELPER, "requestBanner", {gravity});
}
bool AdsManager::showFullWithType(int type) {
  return NativeBridge::CallBool(FILE_ADS_HELPER, "showFullWithType", {type}, false);
}
bool AdsManager::showGiftWithType(int type) {
  return NativeBridge::CallBool(FILE_ADS_HELPER, "showGiftWithType", {type}, false);
}

}  // namespace game
