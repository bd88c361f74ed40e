// Messages from the phone side, sent through the bridge to the live receivers (AdsManager and
// MyApp) as a phone would send them, with the main-thread queue run after each so that the
// callbacks they post run too. The first byte picks the message (receiver and method, one of
// them unknown), the rest is its text. An interstitial and a rewarded advertisement are kept
// pending so that the outcome messages reach a caller. A new receiver or message adds a row to
// kMessages. At exit, the executions per message are printed.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/MainThread.h"
#include "engine/platform/NativeBridge.h"
#include "engine/scene/GameObject.h"
#include "fuzz/FuzzSupport.h"
#include "game/platform/AdsManager.h"
#include "game/platform/MyApp.h"
#include "game/platform/NativeMessage.h"

namespace {

struct Message {
  const char* receiver;
  const char* method;
};
constexpr Message kMessages[] = {
    {"AdsManager", "nativeOnShowFull"}, {"AdsManager", "nativeOnShowGift"}, {"AdsManager", "nativeOnVisibleBanner"},
    {"AdsManager", "nativeOnRevenue"},  {"AdsManager", "nativeOnUnknown"},  {"MyApp", "nativeOnGetFull"},
    {"MyApp", "nativeOnGetFullFail"},   {"MyApp", "nativeOnGetStatusATT"},  {"MyApp", "nativeOnGrandNotify"},
    {"Nobody", "nativeOnShowFull"},
};
constexpr size_t kCount = sizeof(kMessages) / sizeof(kMessages[0]);
std::atomic<long> g_runs[kCount];

// Every network fills and the banner shows; everything else answers nothing.
class FillingPhone final : public engine::PhoneSide {
 public:
  engine::NativeValue CallStatic(const std::string&, const std::string& method,
                                 const std::vector<engine::NativeValue>&) override {
    if (method == "showFullWithType" || method == "showGiftWithType" || method == "showBanner" ||
        method == "isShowingBanner")
      return true;
    if (method == "getHeightBanner") return 150;
    if (method == "getReboot") return false;
    return {};
  }
};

void PrintCounts() {
  std::fprintf(stderr, "native_fuzz: executions per message\n");
  for (size_t i = 0; i < kCount; ++i)
    std::fprintf(stderr, "  %-10s %-22s %ld\n", kMessages[i].receiver, kMessages[i].method, g_runs[i].load());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static game::AdsManager* ads = [] {
    engine::NativeBridge::Install(std::make_shared<FillingPhone>());
    auto* app = engine::GameObject::Create("App")->AddComponent<game::MyApp>();
    app->OpenTrackATT(0);
    auto* m = engine::GameObject::Create("Ads")->AddComponent<game::AdsManager>();
    engine::MainThread::RunPending();
    std::atexit(PrintCounts);
    return m;
  }();
  if (size == 0) return 0;
  const size_t pick = data[0] % kCount;
  ++g_runs[pick];
  std::string text = fuzzsupport::Text(data + 1, size - 1);
  if (!ads->HasPendingFull()) ads->ShowFull([](int, int, int) {}, nullptr, true, 0);
  if (!ads->PendingGift()) ads->ShowGift([](int, int, int) {}, nullptr, 2);
  engine::NativeBridge::SendMessage(kMessages[pick].receiver, kMessages[pick].method, text);
  engine::MainThread::RunPending();
  engine::MainThread::RunPending();
  for (auto part : game::native::Split(text, '-')) game::native::ToInt(part);
  return 0;
}
