// Messages from the phone side, delivered to the live receivers, with the main-thread queue
// run after each so that the callbacks they post run too. Receivers of later messages add a
// case here.
#include "engine/core/MainThread.h"
#include "engine/scene/GameObject.h"
#include "fuzz/FuzzSupport.h"
#include "game/platform/AdsManager.h"
#include "game/platform/NativeMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static game::AdsManager* ads = [] {
    auto* go = engine::GameObject::Create("Ads");
    return go->AddComponent<game::AdsManager>();
  }();
  std::string text = fuzzsupport::Text(data, size);
  ads->ShowGift([](int, int, int) {}, nullptr, 2);
  ads->nativeOnShowGift(text);
  engine::MainThread::RunPending();
  for (auto part : game::native::Split(text, '-')) game::native::ToInt(part);
  return 0;
}
