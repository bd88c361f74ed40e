#include "game/platform/AdsManager.h"

#include "engine/core/MainThread.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "game/platform/NativeMessage.h"

namespace game {

PW_REGISTER_COMPONENT(AdsManager)

void AdsManager::Fields(engine::FieldIO& f) { f("fillGift", fillGift); }

void AdsManager::Awake() {
  AdsManager* live = Cached();
  if (live && live != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  Cache(this);
  engine::GameObject::DontDestroyOnLoad(gameObject());
}

bool AdsManager::ShowFull(DelegateShowAdsCb, DelegateOnRevenue, bool, int) { return false; }

bool AdsManager::ShowGift(DelegateShowAdsCb callback, DelegateOnRevenue, int typeInGame) {
  if (!fillGift) return false;
  mGiftDelegate = std::move(callback);
  mTypeInGameGift = typeInGame;
  mIsShowingAds = true;
  return true;
}

void AdsManager::nativeOnShowGift(const std::string& text) {
  // An unparsable answer counts as not completed, so a waiting caller is always released.
  int state = ADS_S_NOT_COM_C, network = ADS_ADMODE_C;
  auto parts = native::Split(text, '-');
  if (parts.size() >= 2) {
    state = native::ToInt(parts[0]).value_or(ADS_S_NOT_COM_C);
    network = native::ToInt(parts[1]).value_or(ADS_ADMODE_C);
  }
  bool closing = state == ADS_S_COM_C || state == ADS_S_NOT_COM_C;
  if (closing) mIsShowingAds = false;
  if (!mGiftDelegate) return;
  engine::Ref<AdsManager> self(this);
  engine::MainThread::Post([self, state, network, closing]() {
    AdsManager* m = self.Get();
    if (!m || !m->mGiftDelegate) return;
    DelegateShowAdsCb cb = m->mGiftDelegate;
    int tag = m->mTypeInGameGift;
    if (closing) m->mGiftDelegate = nullptr;
    cb(state, network, tag);
  });
}

}  // namespace game
