// The app runner: command line, the SDL window or the offscreen renderer, the frame loop,
// scripted input and recording, and screenshots.
//
//   pinwood [--headless] [--frames N] [--screenshot PATH] [--scene NAME] [--script FILE]
//           [--record FILE] [--data-dir DIR] [--content DIR] [--size WxH]
//           [--safe-area TOP,BOTTOM] [--phone] [--dt SECONDS] [--quiet]
//           [--monkey SEED] [--frame-budget MS] [--gizmos] [--clock "YYYY-MM-DD HH:MM:SS"]
//
// Window mode opens a resizable window (default 540 x 960, portrait) and runs until it is
// closed (or N frames). Headless mode uses SDL's offscreen video and dummy audio drivers, a
// software renderer and fixed frames of 1/60 s, runs N frames (default 1) and exits with 0.
// The screenshot is written after the last frame. With --phone the arrow keys and a
// right-button drag tilt the simulated device (DesktopTilt); --gizmos turns on the developer
// drawings of the authoring aids (Gizmos). --clock starts the local clock at the given wall-clock
// time (headless: it advances with the frames; window: with real time).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/device/Device.h"

struct SDL_Renderer;

namespace engine {

struct AppConfig {
  bool headless = false;
  long frames = -1;  // -1: until the window closes (window) / 1 (headless)
  std::string screenshot;
  std::string scene;
  std::string script;
  std::string record;
  std::string dataDir;
  std::string contentDir;
  int width = 0, height = 0;  // 0: the project's desktop size
  Device::Insets insets;
  bool phone = false;
  float dt = 1.0f / 60.0f;  // headless frame time
  bool quiet = false;
  bool gizmos = false;           // draw the authoring aids over the world
  long monkeySeed = -1;          // >= 0: seeded random taps, drags and keys every frame
  float frameBudgetMs = 0;       // > 0: an error line for each frame over this much processor time
  std::optional<int64_t> clock;  // local wall-clock seconds since 1970 at launch (--clock)
  // Not empty: every frame is drawn (headless too) and its processor and wall time in ms are
  // written to this file, one line per frame (benchmarks read it).
  std::string frameTimes;
};

class App {
 public:
  // Parses the command line; on a bad argument returns nothing and sets `error`.
  static std::optional<AppConfig> ParseArgs(int argc, char** argv, std::string* error);
  static std::string Usage();
  // Runs the game: loads project settings and the first scene, then the frame loop.
  static int Run(const AppConfig& config, const std::string& defaultScene);
  static int Main(int argc, char** argv, const std::string& defaultScene);

  // Drawing: the drawing layer installs this; called once per frame after the frame's logic
  // with the renderer and its output size in pixels. It draws every pixel of the output (what
  // it leaves bare in the draw colour set before the call). Until set, frames are cleared only.
  static std::function<void(SDL_Renderer*, int w, int h)> drawHook;
  // Called once after SDL is up and before the first scene loads (audio, fonts...).
  static std::function<void(const AppConfig&)> initHook;
  static std::function<void()> shutdownHook;
  // When set, a --scene NAME run still opens the default scene and hands NAME to this hook
  // first, so the game reaches NAME through its own start-up (records, looks, overlays) rather
  // than as a bare scene. A NAME that is no scene ends the run before either loads (exit 3).
  static std::function<void(const std::string& scene)> sceneHook;
  static SDL_Renderer* renderer();
  // Writes what the renderer drew this frame as a PNG. Returns false on failure.
  static bool SaveScreenshot(const std::string& path);
  static void RequestQuit();
  // A phone may end the app without a word once it is in the background: when SDL says the
  // app goes there (or is ending), the files still waiting in the write queue are written.
  // Run installs the watch (after SDL_Init, on the thread that runs the frames); tests call it.
  static void WatchAppLifecycle();
};

}  // namespace engine
