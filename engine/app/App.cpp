#include "engine/app/App.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/app/Runtime.h"
#include "engine/audio/Audio.h"
#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/input/DesktopTilt.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/Monkey.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneActivity.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/storage/WriteQueue.h"
#ifdef __EMSCRIPTEN__
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#endif

namespace engine {

std::function<void(SDL_Renderer*, int, int)> App::drawHook;
std::function<void(const AppConfig&)> App::initHook;
std::function<void()> App::shutdownHook;
std::function<void(const std::string&)> App::sceneHook;

namespace {
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Surface* g_surface = nullptr;  // headless target
bool g_quit = false;
bool g_minimised = false;

Key FromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  switch (k) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_F1:
      return Key::F1;
    case SDLK_F2:
      return Key::F2;
    case SDLK_F12:
      return Key::F12;
    default:
      return Key::None;
  }
}

void OutputSize(int& w, int& h) {
  if (g_surface) {
    w = g_surface->w;
    h = g_surface->h;
  } else {
    SDL_GetRendererOutputSize(g_renderer, &w, &h);
  }
}

// Window coordinates (y down, window points) -> screen pixels (y up).
Vec2 ToScreen(int x, int y) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(g_window, &ww, &wh);
  OutputSize(ow, oh);
  float sx = static_cast<float>(ow) / static_cast<float>(ww), sy = static_cast<float>(oh) / static_cast<float>(wh);
  return {static_cast<float>(x) * sx, static_cast<float>(oh) - static_cast<float>(y) * sy};
}

void PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        g_quit = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::FeedPointerDown(ToScreen(e.button.x, e.button.y));
        else if (e.button.button == SDL_BUTTON_RIGHT && e.button.which != SDL_TOUCH_MOUSEID)
          DesktopTilt::FeedRightDown(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::FeedPointerUp(ToScreen(e.button.x, e.button.y));
        else if (e.button.button == SDL_BUTTON_RIGHT)
          DesktopTilt::FeedRightUp();
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) Input::FeedPointerMove(ToScreen(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int ow, oh;
        OutputSize(ow, oh);
        Vec2 p{e.tfinger.x * static_cast<float>(ow), (1.0f - e.tfinger.y) * static_cast<float>(oh)};
        if (e.type == SDL_FINGERDOWN)
          Input::FeedPointerDown(p);
        else if (e.type == SDL_FINGERUP)
          Input::FeedPointerUp(p);
        else
          Input::FeedPointerMove(p);
        break;
      }
      case SDL_MOUSEWHEEL: {
        float y = static_cast<float>(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y != 0) Input::FeedScroll(y);
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat) Input::FeedKeyDown(FromSdl(e.key.keysym.sym));
        break;
      case SDL_KEYUP:
        Input::FeedKeyUp(FromSdl(e.key.keysym.sym));
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Device::onApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Device::onApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            g_minimised = true;
            Device::onApplicationPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (g_minimised) {
              g_minimised = false;
              Device::onApplicationPause(false);
            }
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        Device::onApplicationPause(true);
        WriteQueue::Flush();  // with what the pause saved
        break;
      case SDL_APP_DIDENTERBACKGROUND:
      case SDL_APP_TERMINATING:
        WriteQueue::Flush();
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        Device::onApplicationPause(false);
        break;
      default:
        break;
    }
  }
}

// iOS sends the app events from its own callbacks, on the thread that runs the frames, and
// may suspend the app as soon as they return: pending files are written right there. Android
// sends them from its UI thread, where the queue must not be touched; PumpEvents writes them
// when the frame loop reads the events.
SDL_threadID g_loopThread = 0;
int WriteOnAppEvent(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      if (SDL_ThreadID() == g_loopThread) WriteQueue::Flush();
      break;
    default:
      break;
  }
  return 1;
}

// Processor time of this thread in milliseconds: a frame's own cost, whatever else the machine runs.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool ParseInt(const std::string& s, long& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno == ERANGE) return false;
  out = v;
  return true;
}
// A finite number and nothing else.
bool ParseFloat(const std::string& s, float& out) {
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  if (s.empty() || *end || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}
// "YYYY-MM-DD HH:MM:SS" as local wall-clock seconds since 1970 (a real calendar date, years
// 1970 to 9999).
bool ParseLocalTime(const std::string& s, int64_t& out) {
  const std::string shape = "dddd-dd-dd dd:dd:dd";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (shape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i]) return false;
  auto num = [&](size_t at, size_t len) { return std::stoi(s.substr(at, len)); };
  const int y = num(0, 4), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
  using namespace std::chrono;
  const year_month_day date{year{y}, month{static_cast<unsigned>(num(5, 2))}, day{static_cast<unsigned>(num(8, 2))}};
  if (y < 1970 || !date.ok() || h > 23 || mi > 59 || sec > 59) return false;
  out = int64_t{sys_days{date}.time_since_epoch().count()} * 86400 + h * 3600 + mi * 60 + sec;
  return true;
}
// "A<sep>B" with two parts that each parse.
template <class T, class F>
bool ParsePair(const std::string& s, char sep, T& a, T& b, F parse) {
  size_t at = s.find(sep);
  return at != std::string::npos && parse(s.substr(0, at), a) && parse(s.substr(at + 1), b);
}
}  // namespace

#ifdef __EMSCRIPTEN__
// What the page calls (web/index.html): the device facts only the browser knows, and where a
// named object is on the page (for the page's own browser test and for tools).
namespace {
float g_pageX = 0, g_pageY = 0, g_pageTop = 0;
double g_workMs = 0;  // time spent inside frames, for frame-time measurements
// Screen pixels (y up) -> page pixels (CSS, y down) of the canvas.
void ToPage(Vec2 screen) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  if (g_window) SDL_GetWindowSize(g_window, &ww, &wh);
  OutputSize(ow, oh);
  g_pageX = screen.x * static_cast<float>(ww) / static_cast<float>(ow);
  g_pageY = (static_cast<float>(oh) - screen.y) * static_cast<float>(wh) / static_cast<float>(oh);
}
}  // namespace

extern "C" {
// Safe-area insets in canvas pixels, from CSS env(safe-area-inset-*).
EMSCRIPTEN_KEEPALIVE void pinwood_set_insets(float top, float bottom, float left, float right) {
  Device::SetInsets({top, bottom, left, right});
}
// The accelerometer in units of g, device axes (x right, y up, z out of the screen).
EMSCRIPTEN_KEEPALIVE void pinwood_tilt(float x, float y, float z) { Input::FeedAcceleration({x, y, z}); }
// The active scene's name ("" before the first one).
EMSCRIPTEN_KEEPALIVE const char* pinwood_scene() {
  Scene* s = SceneManager::ActiveScene();
  return s ? s->name().c_str() : "";
}
// Finds the first active object named `name`; on success pinwood_page_x/y give the centre of
// its rectangle (UI) or its position (world) in page pixels of the canvas, pinwood_page_top
// the top edge of the rectangle.
EMSCRIPTEN_KEEPALIVE int pinwood_locate(const char* name) {
  GameObject* go = GameObject::Find(name);
  if (!go || !go->activeInHierarchy()) return 0;
  if (RectTransform* rt = go->rectTransform()) {
    Canvas* canvas = go->GetComponentInParent<Canvas>();
    if (!canvas) return 0;
    Vec2 c[4];
    rt->GetWorldCorners(c);
    Vec2 top = canvas->WorldToScreenPoint(c[0]);
    for (const Vec2& corner : c)
      if (Vec2 p = canvas->WorldToScreenPoint(corner); p.y > top.y) top = p;
    ToPage(top);
    g_pageTop = g_pageY;
    ToPage(canvas->WorldToScreenPoint((c[0] + c[2]) * 0.5f));
    return 1;
  }
  Vec2 w = go->transform()->position().xy();
  ToPage(Input::worldToScreen ? Input::worldToScreen(w) : w);
  g_pageTop = g_pageY;
  return 1;
}
// A world point of the main camera in page pixels (read with pinwood_page_x/y).
EMSCRIPTEN_KEEPALIVE void pinwood_world_to_page(float x, float y) {
  Vec2 w{x, y};
  ToPage(Input::worldToScreen ? Input::worldToScreen(w) : w);
}
// Frames run so far and the milliseconds spent inside them (without the browser's own work).
EMSCRIPTEN_KEEPALIVE int pinwood_frames() { return static_cast<int>(Time::frameCount); }
// Game seconds since start (the sum of the frames' times).
EMSCRIPTEN_KEEPALIVE double pinwood_time() { return Time::time; }
EMSCRIPTEN_KEEPALIVE double pinwood_work_ms() { return g_workMs; }
EMSCRIPTEN_KEEPALIVE float pinwood_page_x() { return g_pageX; }
EMSCRIPTEN_KEEPALIVE float pinwood_page_y() { return g_pageY; }
EMSCRIPTEN_KEEPALIVE float pinwood_page_top() { return g_pageTop; }
}
#endif

SDL_Renderer* App::renderer() { return g_renderer; }
void App::WatchAppLifecycle() {
  g_loopThread = SDL_ThreadID();
  SDL_DelEventWatch(WriteOnAppEvent, nullptr);
  SDL_AddEventWatch(WriteOnAppEvent, nullptr);
}

void App::RequestQuit() { g_quit = true; }

std::string App::Usage() {
  return "usage: pinwood [--headless] [--frames N] [--screenshot PATH] [--scene NAME] [--script FILE]\n"
         "               [--record FILE] [--data-dir DIR] [--content DIR] [--size WxH]\n"
         "               [--safe-area TOP,BOTTOM] [--phone] [--dt SECONDS] [--quiet] [--gizmos]\n"
         "               [--monkey SEED] [--frame-budget MS] [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
         "               [--frame-times FILE]\n";
}

std::optional<AppConfig> App::ParseArgs(int argc, char** argv, std::string* error) {
  AppConfig c;
  auto fail = [&](const std::string& e) {
    if (error) *error = e;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless")
      c.headless = true;
    else if (a == "--phone")
      c.phone = true;
    else if (a == "--quiet")
      c.quiet = true;
    else if (a == "--gizmos")
      c.gizmos = true;
    else if (a == "--frames") {
      long n;
      if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--frames needs a whole number");
      c.frames = n;
    } else if (a == "--screenshot") {
      if (!value(c.screenshot)) return fail("--screenshot needs a path");
    } else if (a == "--scene") {
      if (!value(c.scene)) return fail("--scene needs a name");
    } else if (a == "--script") {
      if (!value(c.script)) return fail("--script needs a file");
    } else if (a == "--record") {
      if (!value(c.record)) return fail("--record needs a file");
    } else if (a == "--data-dir") {
      if (!value(c.dataDir)) return fail("--data-dir needs a folder");
    } else if (a == "--content") {
      if (!value(c.contentDir)) return fail("--content needs a folder");
    } else if (a == "--size") {
      long w = 0, h = 0;
      if (!value(v) || !ParsePair(v, 'x', w, h, ParseInt) || w < 16 || h < 16 || w > limits::kMaxScreenSide ||
          h > limits::kMaxScreenSide)
        return fail("--size needs WIDTHxHEIGHT, each from 16 to " + std::to_string(limits::kMaxScreenSide));
      c.width = static_cast<int>(w);
      c.height = static_cast<int>(h);
    } else if (a == "--safe-area") {
      float top = 0, bottom = 0;
      if (!value(v) || !ParsePair(v, ',', top, bottom, ParseFloat) || top < 0 || bottom < 0 ||
          top > limits::kMaxScreenSide || bottom > limits::kMaxScreenSide)
        return fail("--safe-area needs TOP,BOTTOM in pixels (0 or more)");
      c.insets.top = top;
      c.insets.bottom = bottom;
    } else if (a == "--dt") {
      if (!value(v) || !ParseFloat(v, c.dt) || c.dt <= 0 || c.dt > 1) return fail("--dt needs seconds (0..1]");
    } else if (a == "--monkey") {
      long seed;
      if (!value(v) || !ParseInt(v, seed) || seed < 0 || seed > 0xffffffffL)
        return fail("--monkey needs a seed (a whole number)");
      c.monkeySeed = seed;
    } else if (a == "--frame-budget") {
      if (!value(v) || !ParseFloat(v, c.frameBudgetMs) || c.frameBudgetMs <= 0)
        return fail("--frame-budget needs milliseconds (more than 0)");
    } else if (a == "--frame-times") {
      if (!value(c.frameTimes)) return fail("--frame-times needs a file");
    } else if (a == "--clock") {
      int64_t t;
      if (!value(v) || !ParseLocalTime(v, t)) return fail("--clock needs a local time \"YYYY-MM-DD HH:MM:SS\"");
      c.clock = t;
    } else if (a == "--help" || a == "-h") {
      return fail("");
    } else {
      return fail("unknown argument '" + a + "'");
    }
  }
  return c;
}

bool App::SaveScreenshot(const std::string& path) {
  if (!g_renderer) return false;
  if (g_surface) {
    if (IMG_SavePNG(g_surface, path.c_str()) != 0) {
      Log::Error("screenshot " + path + ": " + IMG_GetError());
      return false;
    }
    return true;
  }
  int w, h;
  OutputSize(w, h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(g_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::Error("screenshot " + path + ": " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

namespace {
// What the frame loop carries from one frame to the next.
struct Loop {
  AppConfig cfg;
  std::optional<ScriptedInput> script;
  std::unique_ptr<InputRecorder> recorder;
  long frames = -1;  // -1: until quit
  long f = 0;
  uint64_t last = 0;
  int ow = 0, oh = 0;
  int exitCode = 0;
  int64_t clockStart = 0;  // local clock at launch; headless frames advance it
  uint64_t launch = 0;     // performance counter at launch (a window run with --clock)
  std::optional<MonkeyInput> monkey;
  long activationsBefore = 0, activationsBeforeLast = 0;  // scene activations, for the frame budget
  bool drawn = false;  // a frame has been drawn (the first one drawn makes every picture on screen)
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> frameTimes{nullptr, std::fclose};
};
bool Step(Loop& l);
int Finish(Loop& l);
}  // namespace

int App::Run(const AppConfig& cfg, const std::string& defaultScene) {
#if defined(__GLIBC__)
  // Large blocks (rasters, music buses, a scene's buffers) come straight from the system and go
  // back to it when freed: with the allocator's adaptive threshold they were kept in the heap
  // after a scene or a track was done with them, tens of MB the game no longer used.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  if (cfg.quiet) Log::SetEchoLevel(LogLevel::Warning);
  if (!cfg.contentDir.empty()) Resources::SetContentDir(cfg.contentDir);
  if (!cfg.dataDir.empty()) DataDir::Set(cfg.dataDir);
  Project::Load(Resources::ContentDir() / "project.json");
  const ProjectSettings& ps = Project::Settings();
  int w = cfg.width > 0 ? cfg.width : ps.windowWidth;
  int h = cfg.height > 0 ? cfg.height : ps.windowHeight;

  if (cfg.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("SDL could not start: ") + SDL_GetError());
    return 2;
  }
  IMG_Init(IMG_INIT_PNG);
  WatchAppLifecycle();
  Audio::Open();  // on failure sounds run by time only
  if (cfg.headless) {
    // The byte order of a desktop or phone window: the software back end has fast blending
    // paths for it (with RGBA32 every faded picture takes its slowest per-pixel path).
    g_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    g_renderer = g_surface ? SDL_CreateSoftwareRenderer(g_surface) : nullptr;
  } else {
    g_window = SDL_CreateWindow("Pinwood", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_window) {
      g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (!g_renderer) {
    Log::Error(std::string("no renderer: ") + SDL_GetError());
    SDL_Quit();
    return 2;
  }
  SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_BLEND);
  Renderer2D::Attach(g_renderer);  // installs drawHook and Input::worldToScreen
  Renderer2D::SetOutputFormat(g_surface ? g_surface->format->format : SDL_GetWindowPixelFormat(g_window));
  int ow, oh;
  OutputSize(ow, oh);
  Device::SetScreenSize(ow, oh);
  Device::SetInsets(cfg.insets);
  Device::SetMobile(cfg.phone);
  Device::SetHeadless(cfg.headless);
  Device::SetWindowSizeFixed(cfg.width > 0 && cfg.height > 0);
  if (g_window) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(g_window), &usable) == 0)
      Device::SetUsableDisplayHeight(usable.h);
  }
  Gizmos::SetEnabled(cfg.gizmos);

  std::optional<ScriptedInput> script;
  if (!cfg.script.empty()) {
    std::string err;
    script = ScriptedInput::LoadFile(cfg.script, &err);
    if (!script) {
      Log::Error("script: " + err);
      SDL_Quit();
      return 2;
    }
  }
  std::optional<MonkeyInput> monkey;
  if (cfg.monkeySeed >= 0) monkey.emplace(static_cast<uint32_t>(cfg.monkeySeed), ow, oh);
  std::unique_ptr<InputRecorder> recorder;
  if (!cfg.record.empty()) {
    recorder = std::make_unique<InputRecorder>(cfg.record);
    if (!recorder->ok()) Log::Error("cannot write the recording " + cfg.record);
  }

  // The game's set-up, the first scene's load and the first frame change preferences and
  // records (defaults on a first start, timers on every start); the write queue keeps them
  // until the first frame has been shown.
  if (initHook) initHook(cfg);
  // --clock: the game starts at that local time (a window run lets it run on in real time).
  if (cfg.clock) Device::SetClockOverride(*cfg.clock);
  std::string first = cfg.scene.empty() ? defaultScene : cfg.scene;
  if (!cfg.scene.empty() && sceneHook) {
    if (!SceneManager::SceneExists(cfg.scene)) {
      WriteQueue::Flush();
      Log::Error("cannot start: scene '" + cfg.scene + "' could not be loaded");
      SDL_Quit();
      return 3;
    }
    sceneHook(cfg.scene);
    first = defaultScene;
  }
  const bool loaded = SceneManager::LoadScene(first);
  if (!loaded) {
    WriteQueue::Flush();
    Log::Error("cannot start: scene '" + first + "' could not be loaded");
    SDL_Quit();
    return 3;
  }

  auto loop = std::make_unique<Loop>();
  loop->cfg = cfg;
  loop->script = std::move(script);
  loop->recorder = std::move(recorder);
  loop->frames = cfg.frames >= 0 ? cfg.frames : (cfg.headless ? 1 : -1);
  loop->last = SDL_GetPerformanceCounter();
  loop->ow = ow;
  loop->oh = oh;
  // Headless frames are fixed steps, so the local clock runs with them (from the real time
  // at launch): timed rules such as advertisement pacing play out the same on every run.
  loop->clockStart = Device::LocalClockSeconds();
  loop->launch = SDL_GetPerformanceCounter();
  loop->monkey = std::move(monkey);
  if (!cfg.frameTimes.empty()) {
    loop->frameTimes.reset(std::fopen(cfg.frameTimes.c_str(), "w"));
    if (!loop->frameTimes) Log::Error("cannot write the frame times to " + cfg.frameTimes);
  }
  loop->activationsBefore = loop->activationsBeforeLast = SceneActivationCount();
  g_quit = false;
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: one frame per animation-frame callback; control returns to it
  // between frames. The loop state lives until the last frame ends it.
  if (!cfg.headless) {
    emscripten_set_main_loop_arg(
        [](void* arg) {
          auto* l = static_cast<Loop*>(arg);
          double t0 = emscripten_get_now();
          bool more = Step(*l);
          g_workMs += emscripten_get_now() - t0;
          if (l->f == 1)
            EM_ASM({
              if (Module['onFirstFrame']) Module['onFirstFrame']();
            });
          if (more) return;
          emscripten_cancel_main_loop();
          Finish(*l);
          delete l;
        },
        loop.release(), 0, 0);
    return 0;
  }
#endif
  while (Step(*loop)) {
  }
  return Finish(*loop);
}

namespace {
bool Step(Loop& l) {
  if (g_quit || (l.frames >= 0 && l.f >= l.frames)) return false;
  const AppConfig& cfg = l.cfg;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Input::BeginFrame();
  float dt = cfg.dt;
  if (cfg.headless) {
    // No window events to read, but SIGINT and SIGTERM still arrive as a quit request
    // (SDL turns them into one): stop as a closed window would.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
      Log::Info("quit requested");
      g_quit = true;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  } else {
    if (auto size = Device::TakeWindowSizeRequest()) {
      SDL_SetWindowSize(g_window, size->first, size->second);
      SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    PumpEvents();
    OutputSize(l.ow, l.oh);
    Device::SetScreenSize(l.ow, l.oh);
    uint64_t now = SDL_GetPerformanceCounter();
    dt = static_cast<float>(static_cast<double>(now - l.last) / freq);
    l.last = now;
    if (dt > Time::maxDeltaTime) dt = Time::maxDeltaTime;
    if (dt <= 0) dt = 1.0f / 60.0f;
  }
  if (cfg.headless)
    Device::SetClockOverride(l.clockStart + static_cast<int64_t>(Time::time + dt));
  else if (cfg.clock)
    Device::SetClockOverride(l.clockStart +
                             static_cast<int64_t>(static_cast<double>(SDL_GetPerformanceCounter() - l.launch) / freq));
  if (l.script) l.script->Apply(Time::frameCount + 1);
  // On a desktop run as a phone, the arrow keys and a right-button drag stand in for the
  // accelerometer (a script's own accelerometer lines win when it has any).
  if (cfg.phone && !(l.script && l.script->HasAcceleration())) {
    DesktopTilt::SetHalfSize({static_cast<float>(l.ow) / 2, static_cast<float>(l.oh) / 2});
    DesktopTilt::Update(dt);
  }
  if (l.monkey) l.monkey->Apply();
  const bool timed = cfg.frameBudgetMs > 0 || l.frameTimes;
  const double cpu0 = timed ? ThreadCpuMs() : 0;
  const uint64_t wall0 = SDL_GetPerformanceCounter();
  Runtime::Update(dt);

  bool lastFrame = l.frames >= 0 && l.f + 1 == l.frames;
  // Offscreen, only the frame that is written out needs drawing (unless frames are timed).
  const bool draws = !cfg.headless || lastFrame || g_quit || l.frameTimes;
  if (draws) {
    // The hook draws every pixel (over the clear colour), so the frame is cleared only without one.
    SDL_SetRenderDrawColor(g_renderer, 30, 24, 20, 255);
    if (App::drawHook)
      App::drawHook(g_renderer, l.ow, l.oh);
    else
      SDL_RenderClear(g_renderer);
  }
  Time::lastFrameWork = static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - wall0) / freq);
  if (cfg.frameBudgetMs > 0) {
    // A frame that activates a scene, and the one after it (where the new scene is set up),
    // run behind the loading overlay: they have a load budget of ten frames' budgets. So does
    // the first frame drawn: it makes every picture on screen (offscreen that is the last frame,
    // in a window the first ones of the run).
    double spentMs = ThreadCpuMs() - cpu0;
    long activations = SceneActivationCount();
    bool loadFrame =
        l.f == 0 || activations != l.activationsBefore || activations != l.activationsBeforeLast || (draws && !l.drawn);
    l.drawn = l.drawn || draws;
    l.activationsBeforeLast = l.activationsBefore;
    l.activationsBefore = activations;
    double budget = loadFrame ? cfg.frameBudgetMs * 10 : cfg.frameBudgetMs;
    if (loadFrame && spentMs > cfg.frameBudgetMs)
      Log::Info("frame " + std::to_string(Time::frameCount) + " (a scene load) took " +
                std::to_string(static_cast<int>(spentMs)) + " ms of processor time");
    if (spentMs > budget)
      Log::Error("frame " + std::to_string(Time::frameCount) + " took " + std::to_string(static_cast<int>(spentMs)) +
                 " ms of processor time, over the budget of " + std::to_string(static_cast<int>(budget)) + " ms");
  }
  if ((lastFrame || g_quit) && !cfg.screenshot.empty()) {
    if (!App::SaveScreenshot(cfg.screenshot)) {
      l.exitCode = 4;
      return false;
    }
  }
  const uint64_t present0 = SDL_GetPerformanceCounter();
  if (!cfg.headless) SDL_RenderPresent(g_renderer);
  // In a window the wall time includes the present (where a GL driver does its drawing),
  // also written on its own. Each line is flushed as its frame ends: a tool watching the file
  // sees when the first frame was drawn (the start-up benchmark times the cold start so).
  if (l.frameTimes) {
    const uint64_t end = SDL_GetPerformanceCounter();
    std::fprintf(l.frameTimes.get(), "%.3f %.3f %.3f\n", ThreadCpuMs() - cpu0,
                 static_cast<double>(end - wall0) * 1000.0 / freq, static_cast<double>(end - present0) * 1000.0 / freq);
    std::fflush(l.frameTimes.get());
  }
  // The frame's saves, once it is shown (in a window, in the frame's spare time before pacing).
  Runtime::EndFrame();
  if (!cfg.headless) {
#ifndef __EMSCRIPTEN__
    // Pace to the target frame rate when vsync does not (the browser paces its callbacks).
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - l.last) / freq;
    double target = 1.0 / (Time::targetFrameRate > 0 ? Time::targetFrameRate : 60);
    if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
#endif
  }
  ++l.f;
  return true;
}

int Finish(Loop& l) {
  // Every pending file, a failed one once more (also after a failed screenshot).
  WriteQueue::Flush();
  if (l.exitCode != 0) {
    SDL_Quit();
    return l.exitCode;
  }
  if (App::shutdownHook) App::shutdownHook();
  Audio::Close();
  l.recorder.reset();
  SceneManager::Reset();
  Renderer2D::Detach();
  SDL_DestroyRenderer(g_renderer);
  g_renderer = nullptr;
  if (g_surface) SDL_FreeSurface(g_surface);
  g_surface = nullptr;
  if (g_window) SDL_DestroyWindow(g_window);
  g_window = nullptr;
  IMG_Quit();
  SDL_Quit();
  return 0;
}
}  // namespace

int App::Main(int argc, char** argv, const std::string& defaultScene) {
  std::string err;
  auto cfg = ParseArgs(argc, argv, &err);
  if (!cfg) {
    if (!err.empty()) std::fprintf(stderr, "pinwood: %s\n", err.c_str());
    std::fprintf(stderr, "%s", Usage().c_str());
    return err.empty() ? 0 : 2;
  }
  return Run(*cfg, defaultScene);
}

}  // namespace engine
