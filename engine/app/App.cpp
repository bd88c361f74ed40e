#include "engine/app/App.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <memory>

#include "engine/app/Runtime.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"

namespace engine {

std::function<void(SDL_Renderer*, int, int)> App::drawHook;
std::function<void(const AppConfig&)> App::initHook;
std::function<void()> App::shutdownHook;

namespace {
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Surface* g_surface = nullptr;  // headless target
bool g_quit = false;

Key FromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  switch (k) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F12: return Key::F12;
    default: return Key::None;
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
      case SDL_QUIT: g_quit = true; break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::FeedPointerDown(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::FeedPointerUp(ToScreen(e.button.x, e.button.y));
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
        if (e.type == SDL_FINGERDOWN) Input::FeedPointerDown(p);
        else if (e.type == SDL_FINGERUP) Input::FeedPointerUp(p);
        else Input::FeedPointerMove(p);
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
      case SDL_KEYUP: Input::FeedKeyUp(FromSdl(e.key.keysym.sym)); break;
      default: break;
    }
  }
}

bool ParseInt(const std::string& s, long& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return false;
  out = v;
  return true;
}
}  // namespace

SDL_Renderer* App::renderer() { return g_renderer; }
void App::RequestQuit() { g_quit = true; }

std::string App::Usage() {
  return "usage: pinwood [--headless] [--frames N] [--screenshot PATH] [--scene NAME] [--script FILE]\n"
         "               [--record FILE] [--data-dir DIR] [--content DIR] [--size WxH]\n"
         "               [--safe-area TOP,BOTTOM] [--phone] [--dt SECONDS] [--quiet]\n";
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
    if (a == "--headless") c.headless = true;
    else if (a == "--phone") c.phone = true;
    else if (a == "--quiet") c.quiet = true;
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
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &c.width, &c.height) != 2 || c.width < 16 || c.height < 16)
        return fail("--size needs WIDTHxHEIGHT");
    } else if (a == "--safe-area") {
      if (!value(v) || std::sscanf(v.c_str(), "%f,%f", &c.insets.top, &c.insets.bottom) != 2)
        return fail("--safe-area needs TOP,BOTTOM in pixels");
    } else if (a == "--dt") {
      if (!value(v) || (c.dt = std::strtof(v.c_str(), nullptr)) <= 0 || c.dt > 1) return fail("--dt needs seconds (0..1]");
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

int App::Run(const AppConfig& cfg, const std::string& defaultScene) {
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
  Audio::Open();  // on failure sounds run by time only
  if (cfg.headless) {
    g_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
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
  int ow, oh;
  OutputSize(ow, oh);
  Device::SetScreenSize(ow, oh);
  Device::SetInsets(cfg.insets);
  Device::SetMobile(cfg.phone);
  Device::SetHeadless(cfg.headless);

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
  std::unique_ptr<InputRecorder> recorder;
  if (!cfg.record.empty()) {
    recorder = std::make_unique<InputRecorder>(cfg.record);
    if (!recorder->ok()) Log::Error("cannot write the recording " + cfg.record);
  }

  if (initHook) initHook(cfg);
  std::string first = cfg.scene.empty() ? defaultScene : cfg.scene;
  if (!SceneManager::LoadScene(first)) {
    Log::Error("cannot start: scene '" + first + "' could not be loaded");
    SDL_Quit();
    return 3;
  }

  long frames = cfg.frames >= 0 ? cfg.frames : (cfg.headless ? 1 : -1);
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  g_quit = false;
  for (long f = 0; !g_quit && (frames < 0 || f < frames); ++f) {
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
      PumpEvents();
      OutputSize(ow, oh);
      Device::SetScreenSize(ow, oh);
      uint64_t now = SDL_GetPerformanceCounter();
      dt = static_cast<float>(static_cast<double>(now - last) / freq);
      last = now;
      if (dt > Time::maxDeltaTime) dt = Time::maxDeltaTime;
      if (dt <= 0) dt = 1.0f / 60.0f;
    }
    if (script) script->Apply(Time::frameCount + 1);
    Runtime::Frame(dt);

    bool lastFrame = frames >= 0 && f + 1 == frames;
    // Offscreen, only the frame that is written out needs drawing.
    if (!cfg.headless || lastFrame || g_quit) {
      SDL_SetRenderDrawColor(g_renderer, 30, 24, 20, 255);
      SDL_RenderClear(g_renderer);
      if (drawHook) drawHook(g_renderer, ow, oh);
    }
    if ((lastFrame || g_quit) && !cfg.screenshot.empty()) {
      if (!SaveScreenshot(cfg.screenshot)) {
        SDL_Quit();
        return 4;
      }
    }
    if (!cfg.headless) {
      SDL_RenderPresent(g_renderer);
      // Pace to the target frame rate when vsync does not.
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
      double target = 1.0 / (Time::targetFrameRate > 0 ? Time::targetFrameRate : 60);
      if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
  }
  Prefs::Save();
  if (shutdownHook) shutdownHook();
  Audio::Close();
  recorder.reset();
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
