// Device services: screen size and safe area, phone or desktop, language and region, the
// local clock, opening a web link. On the desktop the phone-only facts are simulated by
// settings (--safe-area, --phone, PINWOOD_REGION).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Action.h"
#include "engine/scene/Transform.h"

namespace engine {

class Device {
 public:
  struct Insets {
    float top = 0, bottom = 0, left = 0, right = 0;  // pixels
  };

  static int screenWidth();
  static int screenHeight();
  static void SetScreenSize(int w, int h);
  // The safe area in screen pixels (origin lower-left, y up).
  static Rect safeArea();
  static void SetInsets(Insets in);
  static Insets insets();

  static bool isMobile();
  static void SetMobile(bool phone);

  // "English", "Vietnamese", ... from the system locale.
  static std::string systemLanguage();
  // Display name of the region ("Vietnam", "United States"), from PINWOOD_REGION or the
  // country part of the locale (vi_VN -> "Vietnam"). Empty when unknown.
  static std::string regionName();

  // Whole local wall-clock seconds since 1970 (UTC seconds plus the local offset).
  static int64_t LocalClockSeconds();
  static void SetClockOverride(std::optional<int64_t> seconds);

  // Opens an http or https link with the desktop's handler, without a shell (in a browser:
  // a new tab). Other schemes are refused. In headless runs the link is only logged.
  static bool OpenURL(const std::string& url);
  static void SetHeadless(bool headless);
  static bool headless();

  // Desktop window: the height of the display's usable area in pixels (0: unknown), whether
  // the window size was given on the command line, and a resize request that the app runner
  // applies before the next frame.
  static int usableDisplayHeight();
  static void SetUsableDisplayHeight(int h);
  static bool windowSizeFixed();
  static void SetWindowSizeFixed(bool fixed);
  static void RequestWindowSize(int w, int h);
  static std::optional<std::pair<int, int>> TakeWindowSizeRequest();

  // The application's focus (true: gained) and pause (true: sent to the background or
  // minimised, false: back), raised by the app runner from the window's events.
  static Action<bool> onApplicationFocus;
  static Action<bool> onApplicationPause;

  static int sleepTimeout;  // seconds, or -1 for never (stored for the phone build)
  static void Vibrate();
  static void Reset();
};

}  // namespace engine
