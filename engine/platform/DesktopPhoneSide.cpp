/*
 * Calls arrive through CallStatic by class and method name and either change a little state (the
 * advertisement on screen, the banner, the wait for remote settings) or write a file or log line.
 * Update moves that state on with the frame time and Draw paints from it, so both must agree on
 * when an advertisement can be closed. Answers go out through Send as text messages. With a sender
 * thread they queue in outbox_, which is shared with that thread under mutex_ together with
 * sending_ and stop_; the remaining state is not locked and belongs to the calling thread.
 */
#include "engine/platform/DesktopPhoneSide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/TextDraw.h"
#include "engine/storage/Storage.h"

namespace engine {

namespace {

// Outcome states as the advertising manager reads them.
constexpr int kWillShow = 2, kNotCompleted = 4, kCompleted = 5, kWillDismiss = 6, kDismissed = 7;

// Weak, so that the frame hooks added in InstallDesktop do not keep a side alive; once it is gone,
// lock() gives null and they do nothing.
std::weak_ptr<DesktopPhoneSide>& Current() {
  static std::weak_ptr<DesktopPhoneSide> current;
  return current;
}

// A missing argument, or one that is neither int nor bool, gives `def`. A bool counts as 1 or 0,
// which lets BoolArg share this.
int IntArg(const std::vector<NativeValue>& args, size_t i, int def = 0) {
  if (i < args.size()) {
    if (const int* v = std::get_if<int>(&args[i])) return *v;
    if (const bool* b = std::get_if<bool>(&args[i])) return *b ? 1 : 0;
  }
  return def;
}
bool BoolArg(const std::vector<NativeValue>& args, size_t i) { return IntArg(args, i) != 0; }
std::string TextArg(const std::vector<NativeValue>& args, size_t i) {
  if (i < args.size())
    if (const std::string* s = std::get_if<std::string>(&args[i])) return *s;
  return "";
}

// "a=1#b=2" -> {"a": "1", "b": "2"}; a part without "=" becomes a field with an empty value.
void SplitParams(const std::string& text, nlohmann::json& into) {
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, '#')) {
    // Empty parts are skipped, so "a=1##b=2" still gives two fields.
    if (part.empty()) continue;
    // Only the first "=" splits: "a=1=2" gives the field a with the value "1=2". A repeated name
    // keeps its last value.
    size_t eq = part.find('=');
    if (eq == std::string::npos)
      into[part] = "";
    else
      into[part.substr(0, eq)] = part.substr(eq + 1);
  }
}

void Fill(float x0, float y0, float x1, float y1, Color c) {
  std::vector<Vertex2D> v = {{{x0, y0}, {0, 0}, c}, {{x1, y0}, {1, 0}, c}, {{x1, y1}, {1, 1}, c},
                             {{x0, y0}, {0, 0}, c}, {{x1, y1}, {1, 1}, c}, {{x0, y1}, {0, 1}, c}};
  Renderer2D::Triangles(Texture2D{}, v);
}

// One line of text centred on (cx, cy), `px` pixels high.
void Label(const void* owner, const std::shared_ptr<bool>& alive, const std::string& text, int px, float cx, float cy,
           Color c, bool bold = false) {
  // The size never goes below 6 pixels, so labels scaled from a small screen still ask for a
  // legible height. Text that yields no lines draws nothing.
  TextLayout l;
  if (!TextDraw::Layout(text, "", bold, std::max(6, px), 0, l) || l.lines.empty()) return;
  const auto& tex = TextDraw::Lines(owner, alive, "", bold, l);
  if (tex.empty() || !tex[0].tex) return;
  // The quad takes the texture's own size, so the text is not stretched. Only the first line's
  // texture is used.
  float w = static_cast<float>(tex[0].width), h = static_cast<float>(tex[0].height);
  float x = cx - w * 0.5f, y = cy - h * 0.5f;
  std::vector<Vertex2D> v = {{{x, y}, {0, 0}, c}, {{x + w, y}, {1, 0}, c},     {{x + w, y + h}, {1, 1}, c},
                             {{x, y}, {0, 0}, c}, {{x + w, y + h}, {1, 1}, c}, {{x, y + h}, {0, 1}, c}};
  Renderer2D::Triangles(tex[0], v);
}

// A colour per network, so a switch of network is visible.
Color NetworkColor(int network) {
  static const Color colors[] = {{0.20f, 0.55f, 0.95f},
                                 {0.25f, 0.40f, 0.80f},
                                 {0.85f, 0.35f, 0.30f},
                                 {0.55f, 0.30f, 0.75f},
                                 {0.95f, 0.55f, 0.15f}};
  // The cast keeps the index in range for a negative id as well: -1 becomes 4294967295, and that
  // modulo 5 is 0. Ids 1 and 6 share a colour.
  return colors[static_cast<unsigned>(network) % 5];
}

}  // namespace

// ---------------------------------------------------------------- settings

bool DesktopPhoneSettings::ParseFill(const std::string& text, DesktopPhoneSettings& out, std::string* error) {
  // Blanks and case are dropped first, so " All" and "1, 4" are accepted.
  std::string t;
  for (char ch : text)
    if (ch != ' ' && ch != '\t') t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (t.empty() || t == "all") {
    out.fillAll = true;
    out.fill.clear();
    return true;
  }
  if (t == "none") {
    out.fillAll = false;
    out.fill.clear();
    return true;
  }
  // Ids collect in a local set and reach `out` only when the whole list is good; a failed parse
  // leaves `out` as it was.
  std::set<int> ids;
  std::stringstream ss(t);
  std::string part;
  while (std::getline(ss, part, ',')) {
    char* end = nullptr;
    long id = std::strtol(part.c_str(), &end, 10);
    // strtol gives 0 for an empty part, so "1,,4" needs its own test; *end catches trailing text
    // as in "4x". A single comma at the end passes, because getline yields no part after it.
    if (part.empty() || *end || id < 0 || id > 99) {
      if (error) *error = "'" + part + "' is not a network id";
      return false;
    }
    ids.insert(static_cast<int>(id));
  }
  out.fillAll = false;
  out.fill = std::move(ids);
  return true;
}

DesktopPhoneSettings DesktopPhoneSettings::FromEnvironment() {
  DesktopPhoneSettings s;
  if (const char* ads = std::getenv("PINWOOD_ADS")) {
    std::string err;
    if (!ParseFill(ads, s, &err)) {
      Log::Warning(std::string("[PhoneSide] PINWOOD_ADS=") + ads + ": " + err + "; every network fills");
      s.fillAll = true;
      s.fill.clear();
    }
  }
  // A variable that is set but empty also replaces the default; Update then answers with the
  // failure message.
  if (const char* remote = std::getenv("PINWOOD_REMOTE_ADS")) s.remoteAds = remote;
  return s;
}

// ---------------------------------------------------------------- life

DesktopPhoneSide::DesktopPhoneSide(DesktopPhoneSettings settings, bool threaded)
    : settings_(std::move(settings)), threaded_(threaded) {
  // Started in the constructor's body, when the mutex, the condition variable and the queue that
  // SenderLoop uses all exist.
  if (threaded_) sender_ = std::thread([this] { SenderLoop(); });
}

DesktopPhoneSide::~DesktopPhoneSide() {
  *alive_ = false;
  // stop_ is set under the mutex so that the sender cannot miss it between testing its condition
  // and going to sleep. The join lasts until the queue is drained, because SenderLoop leaves only
  // when the queue is empty.
  if (sender_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    sender_.join();
  }
}

std::shared_ptr<DesktopPhoneSide> DesktopPhoneSide::InstallDesktop(DesktopPhoneSettings settings) {
#ifdef __EMSCRIPTEN__
  auto side = std::make_shared<DesktopPhoneSide>(std::move(settings), false);
#else
  auto side = std::make_shared<DesktopPhoneSide>(std::move(settings), true);
#endif
  // The hooks are added once per process and look up Current() on each run, so a later install
  // takes them over instead of adding a second frame step.
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    Runtime::earlyUpdate.Add([] {
      if (auto s = Current().lock()) s->Update(Time::deltaTime);
    });
    Renderer2D::AddOverlayPass([] {
      if (auto s = Current().lock()) s->Draw(Renderer2D::outputWidth(), Renderer2D::outputHeight());
    });
  }
  // Current() holds no ownership; the bridge and the caller's returned pointer keep the side
  // alive.
  Current() = side;
  NativeBridge::Install(side);
  return side;
}

// ---------------------------------------------------------------- messages

void DesktopPhoneSide::Send(const std::string& receiver, const std::string& method, const std::string& text) {
  if (!threaded_) {
    NativeBridge::SendMessage(receiver, method, text);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outbox_.push_back({receiver, method, text});
  }
  cv_.notify_all();
}

void DesktopPhoneSide::SenderLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Stopping alone does not end the loop: messages still queued are sent first, in the order
    // they were given.
    cv_.wait(lock, [this] { return stop_ || !outbox_.empty(); });
    if (outbox_.empty()) return;  // stopping with nothing left
    Message m = std::move(outbox_.front());
    outbox_.pop_front();
    // Marks a message that has left the queue but has not yet reached the bridge. Without it Flush
    // could return in that gap.
    sending_ = true;
    // Unlocked during the hand-over, so Send on another thread need not wait for the bridge.
    lock.unlock();
    NativeBridge::SendMessage(m.receiver, m.method, m.text);
    lock.lock();
    sending_ = false;
    // Wakes Flush, which waits on the same condition variable as this loop.
    cv_.notify_all();
  }
}

// Promises only that the bridge has the messages. Their handlers run later, when the main loop
// takes what the bridge posted.
void DesktopPhoneSide::Flush() {
  if (!threaded_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return outbox_.empty() && !sending_; });
}

// The kind of advertisement picks the method, so ad_ and adNetwork_ must be set before the first
// state and kept until the last. A rewarded one from network 4 that completes sends "5-4" to
// nativeOnShowGift.
void DesktopPhoneSide::SendAdState(int state) {
  Send("AdsManager", ad_ == Ad::Gift ? "nativeOnShowGift" : "nativeOnShowFull",
       std::to_string(state) + "-" + std::to_string(adNetwork_));
}

// ---------------------------------------------------------------- calls

NativeValue DesktopPhoneSide::CallStatic(const std::string& cls, const std::string& m,
                                         const std::vector<NativeValue>& args) {
  if (cls == kAdsClass) {
    // Nothing is loaded ahead; whether a network fills is decided in StartAd when the
    // advertisement is to be shown.
    if (m == "initAds" || m == "requestAdsFull" || m == "requestAdsGift") return {};
    if (m == "showFullWithType") return StartAd(Ad::Full, IntArg(args, 0));
    if (m == "showGiftWithType") return StartAd(Ad::Gift, IntArg(args, 0));
    if (m == "requestBanner") {
      // A missing or negative inset puts the strip at the bottom edge.
      bannerBottom_ = std::max(0, IntArg(args, 0));
      bannerLoaded_ = settings_.AnyFills();
      return {};
    }
    if (m == "showBanner") {
      // The message goes out only on the change from hidden to visible. A repeated call just
      // returns true, and a call before a banner has loaded returns false.
      if (bannerLoaded_ && !bannerVisible_) {
        bannerVisible_ = true;
        Send("AdsManager", "nativeOnVisibleBanner", "1");
      }
      return bannerVisible_;
    }
    if (m == "hideBanner") {
      // The banner stays loaded, so showBanner can bring it back without a new request.
      bannerVisible_ = false;
      return {};
    }
    if (m == "isShowingBanner") return bannerVisible_;
    if (m == "getHeightBanner") return bannerVisible_ ? bannerHeight() : 0;
  } else if (cls == kGameClass) {
    const int64_t now = Device::LocalClockSeconds();
    if (m == "logFirEventWithParam" || m == "logFirEventWithParams" || m == "logFirEventNotParam") {
      nlohmann::json j = {{"event", TextArg(args, 0)}};
      if (m == "logFirEventWithParam") j[TextArg(args, 1)] = TextArg(args, 2);
      if (m == "logFirEventWithParams") SplitParams(TextArg(args, 1), j);
      // Written after the parameters, so a parameter called "time" cannot replace the clock value.
      j["time"] = now;
      AppendAnalytics(j.dump());
      return {};
    }
    if (m == "setFirUserProperty") {
      AppendAnalytics(
          nlohmann::json{{"property", TextArg(args, 0)}, {"value", TextArg(args, 1)}, {"time", now}}.dump());
      return {};
    }
    if (m == "getIdxShowAds") {
      // Starts the wait that Update counts down; asking again before the answer restarts it, and
      // one answer comes.
      remoteWait_ = settings_.remoteDelay;
      return {};
    }
    if (m == "dailyNotify") {
      WriteReminder(IntArg(args, 0), IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
      return {};
    }
    if (m == "getReboot") return false;
    if (m == "vibrationShort") {
      Log::Info(std::string("[PhoneSide] vibrationShort ") + (BoolArg(args, 0) ? "true" : "false"));
      Device::Vibrate();
      return {};
    }
    if (m == "shareApp" || m == "rate") {
      Log::Info("[PhoneSide] " + m);
      return {};
    }
    if (m == "showLeaderBoard") {
      Log::Info("[PhoneSide] showLeaderBoard " + std::to_string(IntArg(args, 0)));
      return {};
    }
    if (m == "submitScore") {
      Log::Info("[PhoneSide] submitScore " + std::to_string(IntArg(args, 0)) + " " + std::to_string(IntArg(args, 1)));
      return {};
    }
  }
  // Also reached by an unknown method of a known class. The empty answer makes the bridge's
  // CallBool and CallInt return their caller's default.
  Log::Warning("[PhoneSide] unknown call " + cls + "." + m);
  return {};
}

// One advertisement at a time. A refusal returns false and sends no message, so the caller has to
// act on the return value.
bool DesktopPhoneSide::StartAd(Ad kind, int network) {
  if (ad_ != Ad::None || !settings_.Fills(network)) return false;
  ad_ = kind;
  adNetwork_ = network;
  adTime_ = 0;
  Log::Info(std::string("[PhoneSide] ") + (kind == Ad::Full ? "interstitial" : "rewarded") + " from network " +
            std::to_string(network));
  SendAdState(kWillShow);
  return true;
}

// Sends the outcome and then the dismissal. A rewarded one on network 4 closed after 2 s sends
// "4-4", "7-4"; an interstitial on network 1 sends "6-1", "7-1". ad_ is cleared last because
// SendAdState reads it.
void DesktopPhoneSide::CloseAd() {
  if (ad_ == Ad::Gift) {
    SendAdState(adTime_ >= settings_.giftCompleteAfter ? kCompleted : kNotCompleted);
  } else {
    SendAdState(kWillDismiss);
  }
  SendAdState(kDismissed);
  ad_ = Ad::None;
}

void DesktopPhoneSide::Update(float dt) {
  // Runs before the early return below, so the answer comes whether or not an advertisement shows.
  // Crossing zero both triggers the answer and means "nothing asked", so it is sent once: 0.5 s at
  // 0.2 s a frame gives 0.3, 0.1, -0.1, and the third frame answers.
  if (remoteWait_ >= 0) {
    remoteWait_ -= dt;
    if (remoteWait_ < 0) {
      if (settings_.remoteAds.empty())
        Send("MyApp", "nativeOnGetFullFail", "");
      else
        Send("MyApp", "nativeOnGetFull", settings_.remoteAds);
    }
  }
  if (ad_ == Ad::None) return;
  adTime_ += dt;
  // A rewarded advertisement may be closed from the start, at the cost of the reward; an
  // interstitial has to run its time first.
  bool closeable = ad_ == Ad::Gift || adTime_ >= settings_.fullCloseAfter;
  bool tapClose = Input::GetMouseButtonDown() && closeButton().Contains(Input::mousePosition());
  if (ad_ == Ad::Gift && adTime_ >= settings_.giftCompleteAfter)
    CloseAd();
  else if (closeable && (tapClose || Input::GetKeyDown(Key::Escape)))
    CloseAd();
  // Comes after the tap and the key have been read, and also on the frame that closes the
  // advertisement, so the closing tap is not passed on to the game.
  Input::Swallow();
}

// ---------------------------------------------------------------- files

void DesktopPhoneSide::AppendAnalytics(const std::string& json) {
  // A failure to write is reported once per call and never disturbs the game.
  std::ofstream out(DataDir::Get() / "analytics.jsonl", std::ios::app);
  if (out)
    out << json << '\n';
  else
    Log::Warning("[PhoneSide] analytics.jsonl cannot be written");
}

void DesktopPhoneSide::WriteReminder(int hour, int minute, int weekday, int slot) {
  std::filesystem::path file = DataDir::Get() / "reminders.json";
  nlohmann::json all = nlohmann::json::object();
  if (std::filesystem::exists(file)) {
    std::ifstream in(file);
    // With exceptions off, broken JSON gives a discarded value, which is not an object, so it is
    // quarantined like a file of the wrong shape and a new list is begun.
    all = nlohmann::json::parse(in, nullptr, false);
    if (!all.is_object() || (all.contains("reminders") && !all["reminders"].is_array())) {
      QuarantineFile(file, "not a reminder list");
      all = nlohmann::json::object();
    }
  }
  nlohmann::json list = all.value("reminders", nlohmann::json::array());
  nlohmann::json entry = {{"slot", slot}, {"hour", hour}, {"minute", minute}, {"weekday", weekday}};
  bool replaced = false;
  // The slot identifies a reminder: a new one for a slot already in the list replaces it in place,
  // otherwise it is appended.
  for (auto& e : list)
    if (e.is_object() && e.value("slot", -1) == slot) {
      e = entry;
      replaced = true;
    }
  if (!replaced) list.push_back(entry);
  // Only this field is replaced; other top-level fields read from the file are written back.
  all["reminders"] = list;
  AtomicWriteFile(file, all.dump(2) + "\n");
}

// ---------------------------------------------------------------- drawing

int DesktopPhoneSide::bannerHeight() const {
  // On a screen 1080 pixels wide this is 50 * 1080 / 360 = 150.
  return std::max(1, static_cast<int>(std::lround(50.0 * Device::screenWidth() / 360.0)));
}

Rect DesktopPhoneSide::closeButton() const {
  float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  float size = std::round(w * 0.11f), margin = std::round(w * 0.04f);
  // y runs upwards, so the inset and margin come off the height. On 1080 x 1920 without an inset
  // the size is 119 and the margin 43, which puts the button's lower left corner at (918, 1758).
  float top = h - Device::insets().top - margin;
  return {w - margin - size, top - size, size, size};
}

void DesktopPhoneSide::Draw(int wi, int hi) {
  const float w = static_cast<float>(wi), h = static_cast<float>(hi);
  const auto& alive = alive_;
  // An advertisement hides the strip without clearing bannerVisible_, so it returns by itself when
  // the advertisement closes.
  if (bannerVisible_ && ad_ == Ad::None) {
    float bh = static_cast<float>(bannerHeight()), y0 = static_cast<float>(bannerBottom_);
    Fill(0, y0, w, y0 + bh, {0.96f, 0.96f, 0.94f, 1});
    Fill(0, y0 + bh - 2, w, y0 + bh, {0.75f, 0.75f, 0.72f, 1});
    float badge = bh * 0.42f;
    Fill(bh * 0.2f, y0 + bh * 0.29f, bh * 0.2f + badge * 1.3f, y0 + bh * 0.29f + badge, {0.98f, 0.75f, 0.15f, 1});
    Label(&textOwners_[0], alive, "Ad", static_cast<int>(badge * 0.7f), bh * 0.2f + badge * 0.65f,
          y0 + bh * 0.29f + badge * 0.5f, {0.1f, 0.1f, 0.1f, 1}, true);
    Label(&textOwners_[1], alive, "Test banner - desktop phone side", static_cast<int>(bh * 0.3f), w * 0.55f,
          y0 + bh * 0.5f, {0.25f, 0.25f, 0.25f, 1});
  }
  if (ad_ == Ad::None) return;
  Color net = NetworkColor(adNetwork_);
  Fill(0, 0, w, h, {0.06f, 0.06f, 0.09f, 1});
  // The card: a header in the network's colour, a drawn product picture, a call to action.
  float cx0 = w * 0.08f, cx1 = w * 0.92f, cy0 = h * 0.2f, cy1 = h * 0.78f;
  Fill(cx0, cy0, cx1, cy1, {0.97f, 0.95f, 0.90f, 1});
  Fill(cx0, cy1 - h * 0.08f, cx1, cy1, net);
  int title = static_cast<int>(w * 0.055f);
  Label(&textOwners_[2], alive, ad_ == Ad::Gift ? "Rewarded advertisement" : "Advertisement", title, w * 0.5f,
        cy1 - h * 0.04f, {1, 1, 1, 1}, true);
  // Planks of a little cabin.
  float px0 = w * 0.2f, px1 = w * 0.8f, py0 = h * 0.36f, py1 = h * 0.62f;
  Fill(px0, py0, px1, py1, {0.55f, 0.80f, 0.95f, 1});
  // Five planks, each 0.09 of the picture's height at steps of 0.11, leave thin gaps; the top one
  // ends at 0.61.
  for (int i = 0; i < 5; ++i) {
    float y = py0 + (py1 - py0) * 0.08f + static_cast<float>(i) * (py1 - py0) * 0.11f;
    Fill(px0 + (px1 - px0) * 0.15f, y, px1 - (px1 - px0) * 0.15f, y + (py1 - py0) * 0.09f,
         i % 2 ? Color{0.70f, 0.47f, 0.25f, 1} : Color{0.62f, 0.40f, 0.20f, 1});
  }
  Fill(px0 + (px1 - px0) * 0.44f, py0 + (py1 - py0) * 0.08f, px0 + (px1 - px0) * 0.56f, py0 + (py1 - py0) * 0.3f,
       {0.35f, 0.22f, 0.12f, 1});
  Label(&textOwners_[3], alive, "Network " + std::to_string(adNetwork_) + " - test ad", title, w * 0.5f, h * 0.31f,
        {0.2f, 0.2f, 0.2f, 1}, true);
  Fill(w * 0.25f, h * 0.22f, w * 0.75f, h * 0.27f, net);
  Label(&textOwners_[4], alive, "INSTALL", title, w * 0.5f, h * 0.245f, {1, 1, 1, 1}, true);

  // Countdown or close button, top right.
  Rect b = closeButton();
  float limit = ad_ == Ad::Gift ? settings_.giftCompleteAfter : settings_.fullCloseAfter;
  // Rounded up, so with a limit of 3 s and 2.1 s gone it shows 1, and 0 appears only when the time
  // is over.
  int left = static_cast<int>(std::ceil(std::max(0.0f, limit - adTime_)));
  // The same test as in Update, so the button lights up exactly when a tap on it would work.
  bool closeable = ad_ == Ad::Gift || adTime_ >= settings_.fullCloseAfter;
  Fill(b.x, b.y, b.x + b.width, b.y + b.height, closeable ? Color{0.9f, 0.9f, 0.9f, 1} : Color{0.3f, 0.3f, 0.35f, 1});
  if (closeable)
    Label(&textOwners_[5], alive, "X", static_cast<int>(b.height * 0.6f), b.x + b.width * 0.5f, b.y + b.height * 0.5f,
          {0.1f, 0.1f, 0.1f, 1}, true);
  // An interstitial's count stands in the button's place until the X replaces it. A rewarded one
  // has the X from the start, so its count moves to the left.
  if (!closeable || ad_ == Ad::Gift) {
    std::string count = ad_ == Ad::Gift ? "Reward in " + std::to_string(left) + " s" : std::to_string(left);
    float cx = ad_ == Ad::Gift ? w * 0.3f : b.x + b.width * 0.5f;
    Label(&textOwners_[6], alive, count, static_cast<int>(b.height * 0.5f), cx, b.y + b.height * 0.5f, {1, 1, 1, 1},
          true);
  }
  // Progress along the bottom.
  float frac = std::clamp(adTime_ / std::max(0.01f, limit), 0.0f, 1.0f);
  Fill(0, h * 0.1f, w, h * 0.1f + 8, {0.25f, 0.25f, 0.3f, 1});
  Fill(0, h * 0.1f, w * frac, h * 0.1f + 8, net);
}

}  // namespace engine
