/*
 * Holds the screen, window, clock and device-mode settings in one file-level state, which setters
 * fill and getters read back. Language and region are worked out from environment variables on
 * every call, so nothing is cached. Opening a link goes through a scheme check, then the headless
 * setting, then SDL. The sleep timeout and the two application actions are static members outside
 * that state, so Reset restores them separately.
 */
#include "engine/device/Device.h"

#include <SDL_error.h>
#include <SDL_misc.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
  int w = 540, h = 960;
  Device::Insets insets;
  bool mobile = false;
  bool headless = false;
  std::optional<int64_t> clock;
  int usableHeight = 0;
  bool sizeFixed = false;
  std::optional<std::pair<int, int>> sizeRequest;
} g;

// The first variable that is set and not empty wins: an empty LC_ALL with LANG=vi_VN gives
// "vi_VN".
std::string LocaleString() {
  for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* s = std::getenv(v);
    if (s && *s) return s;
  }
  return "";
}
}  // namespace

int Device::sleepTimeout = -1;
Action<bool> Device::onApplicationFocus;
Action<bool> Device::onApplicationPause;

int Device::usableDisplayHeight() { return g.usableHeight; }
void Device::SetUsableDisplayHeight(int h) { g.usableHeight = h; }
bool Device::windowSizeFixed() { return g.sizeFixed; }
void Device::SetWindowSizeFixed(bool fixed) { g.sizeFixed = fixed; }
void Device::RequestWindowSize(int w, int h) { g.sizeRequest = std::make_pair(w, h); }
// Clears the request as it hands it over, so each one is applied once; a newer request replaces
// one not yet taken.
std::optional<std::pair<int, int>> Device::TakeWindowSizeRequest() {
  auto r = g.sizeRequest;
  g.sizeRequest.reset();
  return r;
}

int Device::screenWidth() { return g.w; }
int Device::screenHeight() { return g.h; }
void Device::SetScreenSize(int w, int h) {
  g.w = w;
  g.h = h;
}
// The origin is the lower-left corner, so the bottom inset moves it up. On a 540 x 960 screen,
// insets of 50 at the top and 30 at the bottom give y 30 and height 880.
Rect Device::safeArea() {
  return {g.insets.left, g.insets.bottom, g.w - g.insets.left - g.insets.right, g.h - g.insets.top - g.insets.bottom};
}
void Device::SetInsets(Insets in) { g.insets = in; }
Device::Insets Device::insets() { return g.insets; }
bool Device::isMobile() { return g.mobile; }
void Device::SetMobile(bool phone) { g.mobile = phone; }
void Device::SetHeadless(bool h) { g.headless = h; }
bool Device::headless() { return g.headless; }

std::string Device::systemLanguage() {
  std::string l = LocaleString();
  if (l.rfind("vi", 0) == 0) return "Vietnamese";
  return "English";
}

std::string Device::regionName() {
  if (const char* r = std::getenv("PINWOOD_REGION"); r && *r) return r;
  std::string l = LocaleString();
  auto us = l.find('_');
  // Two characters must follow the underscore: "vi_VN.UTF-8" gives "VN", while "C" gives an empty
  // name.
  if (us == std::string::npos || l.size() < us + 3) return "";
  std::string cc = l.substr(us + 1, 2);
  static const std::pair<const char*, const char*> names[] = {
      {"VN", "Vietnam"}, {"US", "United States"}, {"GB", "United Kingdom"}, {"DE", "Germany"},   {"FR", "France"},
      {"JP", "Japan"},   {"KR", "South Korea"},   {"TH", "Thailand"},       {"AU", "Australia"}, {"CA", "Canada"}};
  for (auto& [code, name] : names)
    if (cc == code) return name;
  // A country outside the table is shown by its bare code.
  return cc;
}

// An override is returned as it stands, with no offset added, so it must already be in local time.
// Otherwise seven hours east of UTC adds 25200.
int64_t Device::LocalClockSeconds() {
  if (g.clock) return *g.clock;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int64_t>(now) + local.tm_gmtoff;
}
void Device::SetClockOverride(std::optional<int64_t> s) { g.clock = s; }

bool Device::OpenURL(const std::string& url) {
  bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!http) {
    Log::Error("OpenURL: refused a link that is not http or https");
    return false;
  }
  Log::Info("OpenURL: " + url);
  // Comes after the scheme check, so a headless run still refuses what a window run would.
  if (g.headless) return true;
  // SDL hands the link to the system (xdg-open on Linux, the browser on the web build) and
  // reaps what it starts, so no child is left behind.
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error(std::string("OpenURL: the link could not be opened: ") + SDL_GetError());
    return false;
  }
  return true;
}

void Device::Vibrate() { Log::Info("Vibrate"); }

void Device::Reset() {
  g = State{};
  sleepTimeout = -1;
  onApplicationFocus.Clear();
  onApplicationPause.Clear();
}

}  // namespace engine
