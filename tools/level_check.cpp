// Level checker: loads a stage headless through the real board controller, physics and frame
// loop, and finds a winning sequence of screw moves. A move is a tap on a screw, a tap on a
// board hole, then frames until the plates settle. Physics is deterministic for the same
// inputs, so every sequence is played again from the start of the stage.
//
// The search runs over a rule-level model of the board (tools/solver): holes lined up or
// clear, plates falling when no screw holds them, plates on one screw swinging down along
// gravity until a screw stops them. Each sequence it finds is played in the real game; where
// the board there differs from the model (a plate caught on a screw, a swing that ends
// elsewhere), the model is read again from the real board at that point and the search goes
// on from there. A plan stops early after a swing whose rest the model cannot tell (a plate
// upright on its pin, nearly balanced on a screw, grazing one): the real board after it is
// read again before the search goes on. With LEVEL_CHECK_ROUNDS set it prints a line per
// real round. `--physics` searches through
// the real game alone (A*: cost the moves, estimate the screws still pinning a plate).
//
// A stage whose loading writes a warning or an error to the game's log is refused: those lines
// are printed and nothing is searched.
//
// SIGINT and SIGTERM (`timeout`) stop it at once with a message and exit 128 + the signal: a
// solution file is written whole or not at all, and the temporary data folder is removed.
//
// Options are listed in README.md (Authoring tools).
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "game/app/GameMananger.h"
#include "game/app/GameReset.h"
#include "game/board/BoardTypes.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/board/TutorialCtrl.h"
#include "game/core/GameAction.h"
#include "game/data/Config.h"
#include "game/data/Data.h"
#include "game/data/DataTutorial.h"
#include "game/screens/TutorialPopups.h"
#include "game/ui/GameText.h"
#include "game/ui/Menu.h"
#include "game/ui/SoundManager.h"
#include "tools/solver/BoardFromGame.h"
#include "tools/solver/BoardModel.h"
#include "tools/solver/ReplanStack.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;  // a 60 Hz display, as the game runs
constexpr int kTapGap = 20;             // frames between lifting a screw and driving it (default)
constexpr int kMinSettle = 24;          // the nudge after a placement lasts 0.3 s
constexpr int kMaxSettle = 420;
constexpr float kGoneY = -9.0f;  // below the board and every screw: nothing can catch it

struct Move {
  Vec2 from, to;
};

struct Step {
  bool tap = false;
  Vec2 p{};
  int wait = 0;
};

struct Outcome {
  bool valid = false;  // every move was accepted by the controller
  std::string error;
  bool won = false, lost = false;
  long frames = 0;      // frames until the win (or the end of the last settle)
  float timeLeft = 0;   // countdown left at the win
  float countdown = 0;  // authored countdown
  int pinning = 0;      // screws still pinning a plate that has not fallen
  int plates = 0, fallen = 0;
  std::string sig;
  std::vector<Move> legal;
  std::vector<Step> steps;
  bool refused = false;          // the stage itself has faults (log warnings or errors)
  std::vector<int> fallenAfter;  // plates down after each move that was played
  int played = 0;                // moves the controller took
};

struct Options {
  fs::path content;
  bool allScrews = false;
  int tapGap = kTapGap;   // frames between the two taps of a move
  int extraWait = 0;      // frames added after each settle (a slower player)
  int startWait = 0;      // frames before the first move, beyond the start settle
  bool viaShell = false;  // open the stage as a player does: start scene, then LoadLevel
  float tilt = 0;         // sideways tilt of a phone in g (gravity follows it); 0: a desktop
};

// Held while the checker writes anything a stop must not cut short: a game frame or a stage
// load (they write the player's records into the data folder) and a solution file. Recursive:
// a load runs frames.
std::recursive_mutex g_writing;
fs::path g_dataDir;  // the temporary data folder to remove on a stop (under g_writing)
fs::path g_written;  // the solution file written, if any (under g_writing)

// SDL would turn SIGINT and SIGTERM into a quit event that no frame here reads, so the checker
// takes them itself: blocked in every thread (call this before any thread starts) and waited
// for by one thread, which lets a write under way finish, removes the data folder and exits.
void StopOnSignals() {
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) return;
    std::lock_guard<std::recursive_mutex> lock(g_writing);
    std::error_code ec;
    if (!g_dataDir.empty()) fs::remove_all(g_dataDir, ec);
    std::fflush(stdout);
    if (g_written.empty())
      std::fprintf(stderr, "level_check: stopped by %s; no solution written\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
    else
      std::fprintf(stderr, "level_check: stopped by %s after writing %s\n", sig == SIGINT ? "SIGINT" : "SIGTERM",
                   g_written.string().c_str());
    std::_Exit(128 + sig);
  }).detach();
}

int ParseStage(const std::string& name, int& level, int& index) {
  return std::sscanf(name.c_str(), "%d.%d", &level, &index) == 2 ? 1 : 0;
}

// A player who has seen the booster and tilt introductions (the stage scene alone has no
// tutorial to close them). Through the shell the player is a fresh one instead.
void SeenBoosterIntroductions() {
  auto& t = game::GameData::GetData<game::DataTutorial>();
  for (game::Tutorial k : {game::Tutorial::UnScew, game::Tutorial::Replay, game::Tutorial::Undo,
                           game::Tutorial::Drilling, game::Tutorial::FeatureScreen})
    t.DoneTutorial(k);
}

class Player {
 public:
  Player(std::string stage, Options opt) : stage_(std::move(stage)), opt_(std::move(opt)) {
    ParseStage(stage_, level_, index_);
    dataDir_ = fs::temp_directory_path() / ("pinwood-level-check-" + std::to_string(::getpid()));
    std::lock_guard<std::recursive_mutex> lock(g_writing);
    g_dataDir = dataDir_;
  }
  ~Player() {
    std::lock_guard<std::recursive_mutex> lock(g_writing);
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays `moves` from the start of the stage; `extra` frames are run after the last settle
  // when the stage is not yet won (the final fall).
  Outcome Play(const std::vector<Move>& moves, bool listMoves) {
    Outcome out;
    if (!Begin(out)) return out;
    for (const Move& m : moves) {
      if (!PlayMove(out, m)) return out;
      if (Ended()) break;
    }
    for (int i = 0; i < kMaxSettle && !Ended() && !moves.empty(); ++i) {
      if (!AllGoneOrStill()) {
        Wait(out, 1);
        continue;
      }
      break;
    }
    FinishFall(out);
    out.valid = true;
    out.won = gc_->typeStatusGame == game::TypeStatusGame::Win;
    out.lost = gc_->typeStatusGame == game::TypeStatusGame::Over;
    out.frames = frame_ - startFrame;
    out.timeLeft = gc_->timeUpdate;
    out.pinning = Pinning();
    Count(out);
    out.sig = Signature();
    if (listMoves && !Ended()) out.legal = Legal();
    return out;
  }

  struct PlayoutResult {
    bool won = false, stuck = false, refused = false;
    int moves = 0;
    int modelOnly = 0;           // model moves the real board refused
    int realOnly = 0;            // real moves the model did not offer
    bool boardHadMoves = false;  // stuck by the model while the real board still took a move
  };
  // One random playout in the real game: at each step the board is read into the model, the
  // model's moves (any screw that holds a plate into any hole it fits) that the real board also
  // accepts are the choices, and one picked at random is played and settled. It ends won,
  // stuck (no such move), or after `maxMoves` moves. The countdown is held: the model has none.
  PlayoutResult Playout(std::mt19937& rng, int maxMoves) {
    PlayoutResult r;
    Outcome out;
    if (!Begin(out)) return r;
    const float countdown = gc_->timeUpdate;
    for (; r.moves < maxMoves; ++r.moves) {
      if (!AllGoneOrStill()) Settle(out);
      FinishFall(out);
      if (gc_->typeStatusGame == game::TypeStatusGame::Win) {
        r.won = true;
        return r;
      }
      if (Ended()) return r;
      solver::LiveBoard live = Snapshot();
      solver::Simulation sim(live.board);
      // A locked screw waits for its key, which no longer flies once the board is at rest.
      std::vector<Move> real = Legal();
      std::erase_if(real, [&](const Move& q) { return ScrewAt(q.from)->isLock; });
      std::vector<Move> choices;
      for (const solver::Move& m : sim.Moves(false)) {
        Move mv{live.board.spots[live.board.screwSpot[m.screw]], live.board.spots[m.to]};
        bool ok = false;
        for (const Move& q : real)
          if (Vec2::Distance(q.from, mv.from) < 0.05f && Vec2::Distance(q.to, mv.to) < 0.05f) {
            mv = q;  // the real positions, to the digit
            ok = true;
            break;
          }
        if (ok)
          choices.push_back(mv);
        else
          ++r.modelOnly;
      }
      r.realOnly += static_cast<int>(real.size()) - static_cast<int>(choices.size());
      if (choices.empty()) {
        r.stuck = true;
        r.boardHadMoves = !real.empty();
        return r;
      }
      const Move pick = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
      out.steps.clear();
      if (!PlayMove(out, pick)) {
        // The controller refused a move both the model and its own check allowed: the playout
        // ends there, counted apart (neither won nor stuck).
        std::fprintf(stderr, "playout: %s\n", out.error.c_str());
        r.refused = true;
        return r;
      }
      gc_->timeUpdate = countdown;
    }
    return r;
  }

  const std::string& stage() const { return stage_; }
  Options& options() { return opt_; }
  // The rule-level model of the board as it is now (after the last Play).
  solver::LiveBoard Snapshot() const {
    solver::LiveBoard live = solver::ReadBoard(*gc_, &Gone);
    live.board.down = {opt_.tilt, -1};  // the board controller's gravity on a tilted phone
    return live;
  }

 private:
  // Loads the stage and lets the board come to rest before the first move.
  bool Begin(Outcome& out) {
    if (!Load(out)) return false;
    out.countdown = gc_->timeUpdate;
    startFrame = frame_;
    // The hard-level warning holds the stage for about two seconds.
    int hold = 0;
    while (!game::GameAction::ActionStartGame.Empty() && hold < 400) Wait(out, 1), ++hold;
    // Plates hanging from one screw swing down first: let the board come to rest.
    int n = 0;
    while (n < kMaxSettle && (n < kMinSettle || !AllGoneOrStill())) Wait(out, 1), ++n;
    if (opt_.startWait > 0) Wait(out, opt_.startWait);
    return true;
  }

  // Taps the screw, then the hole, and lets the board settle; false (with out.error) when the
  // controller does not take the move.
  bool PlayMove(Outcome& out, const Move& m) {
    game::ElementScrew* s = ScrewAt(m.from);
    if (!s) return Fail(out, "no screw at " + Text(m.from)), false;
    if (s->isLock) {
      // A key may be on its way: wait for it.
      int n = 0;
      while (s->isLock && n < 240) Wait(out, 1), ++n;
      if (s->isLock) return Fail(out, "the screw at " + Text(m.from) + " is locked"), false;
    }
    Tap(out, m.from);
    if (gc_->holdScrew != s) return Fail(out, "tap at " + Text(m.from) + " lifted no screw"), false;
    Wait(out, opt_.tapGap);
    Tap(out, m.to);
    if (Vec2::Distance(s->transform()->position().xy(), m.to) > 1e-3f)
      return Fail(out, "the hole at " + Text(m.to) + " refused the screw from " + Text(m.from)), false;
    Settle(out);
    if (!Ended() && opt_.extraWait > 0) Wait(out, opt_.extraWait);
    ++out.played;
    int down = 0;
    for (game::ElementPlate* p : gc_->AllElementPlate) down += Counted(p) && Gone(p) ? 1 : 0;
    out.fallenAfter.push_back(down);
    return true;
  }

  // Lets plates that are gone finish their fall to the win line.
  void FinishFall(Outcome& out) {
    for (int i = 0; i < 300 && !Ended() && Pinning() == 0 && Remaining() == 0; ++i) Wait(out, 1);
  }

  // Loads the stage; any warning or error the game writes while it does refuses the stage.
  bool Load(Outcome& out) {
    engine::LogCapture log;
    bool ok = false;
    {
      std::lock_guard<std::recursive_mutex> lock(g_writing);
      ok = LoadStage(out);
    }
    std::string problems;
    for (const auto& l : log.Lines()) {
      if (l.level == engine::LogLevel::Info) continue;
      // Lines about the machine (no audio device) and the tutorial are not about the stage.
      if (l.text.rfind("audio:", 0) == 0 || l.text.rfind("[TutorialCtrl]", 0) == 0) continue;
      problems += std::string(l.level == engine::LogLevel::Error ? "error: " : "warning: ") + l.text + "\n";
    }
    if (!problems.empty()) {
      out.error = problems + (ok ? std::string("the stage is refused until these are mended") : out.error);
      out.refused = true;
      return false;
    }
    return ok;
  }

  bool LoadStage(Outcome& out) {
    engine::Runtime::ResetAll();
    game::ResetGameState();
    fs::remove_all(dataDir_);
    engine::DataDir::Set(dataDir_);
    if (!opt_.viaShell) SeenBoosterIntroductions();
    if (opt_.tilt != 0) game::GameData::GetData<game::DataTutorial>().IsIntroFeaureScreen = true;
    engine::Device::SetMobile(opt_.tilt != 0);
    engine::Resources::SetContentDir(opt_.content);
    engine::Project::Load(opt_.content / "project.json");
    engine::Physics2D::Reset();
    engine::Device::SetScreenSize(1080, 1920);
    engine::Input::worldToScreen = [](Vec2 w) {
      engine::Camera* cam = engine::Camera::main();
      return cam ? cam->WorldToScreenPoint({w.x, w.y, 0}).xy() : w;
    };
    script_ = engine::ScriptedInput();
    frame_ = 1;
    taps_ = 0;
    if (opt_.viaShell) return LoadViaShell(out);
    game::GameText::Init();  // the start scene's game manager loads the text table
    fs::path file = opt_.content / "scenes" / (stage_ + ".json");
    nlohmann::json j;
    if (!engine::ReadJsonFile(file, j)) {
      out.error = "cannot read " + file.string();
      return false;
    }
    auto scene = engine::SceneBuilder::BuildScene(stage_, j, file.string());
    if (!scene) {
      out.error = "the scene does not build";
      return false;
    }
    engine::SceneManager::Activate(std::move(scene));
    engine::GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
    gc_ = engine::FindObjectOfType<game::GameController>();
    if (!gc_) {
      out.error = "the scene has no GameController";
      return false;
    }
    gc_->Intialize(level_, index_, 360);
    return true;
  }

  // The start scene with consent given (a fresh profile starts stage 1.1), then the game
  // manager's LoadLevel, as the replay test does.
  bool LoadViaShell(Outcome& out) {
    engine::Prefs::SetInt(game::Config::KEY_POLICY, 1);
    if (!engine::SceneManager::LoadScene("Start")) {
      out.error = "the start scene does not load";
      return false;
    }
    auto started = [](int lv, int ix) -> game::GameController* {
      engine::Scene* scene = engine::SceneManager::ActiveScene();
      if (!scene || scene->name() != game::GameMananger::LevelSceneName(lv, ix)) return nullptr;
      game::GameMananger* gm = game::GameMananger::Instance();
      if (!gm || !gm->loadStep.empty()) return nullptr;
      auto* gc = engine::FindObjectOfType<game::GameController>();
      return gc && gc->level == lv && gc->index == ix ? gc : nullptr;
    };
    auto wait = [&](int lv, int ix) -> game::GameController* {
      for (int i = 0; i < 1200; ++i) {
        Frame();
        if (game::GameController* gc = started(lv, ix)) return gc;
      }
      return nullptr;
    };
    gc_ = wait(1, 1);
    if (gc_ && !(level_ == 1 && index_ == 1)) {
      game::GameMananger::Instance()->LoadLevel(level_, index_);
      gc_ = wait(level_, index_);
    }
    if (!gc_) {
      out.error = "the game manager did not start it";
      return false;
    }
    return CloseIntroduction(out);
  }

  // A fresh player meets the stage's introduction first: a booster or tilt popup opens on the
  // tutorial's first frame and is closed by a tap once its first second is over (these frames
  // come before the solution's steps). On 1.1 the hand makes the first move instead (Tap).
  bool CloseIntroduction(Outcome& out) {
    auto open = []() {
      game::PopupUI* menu = game::PopupUI::Instance();
      return menu && (menu->GetActivingPanelByName<game::PopupUnlockItem>() ||
                      menu->GetActivingPanelByName<game::PopupUnlockFeaureScreen>());
    };
    for (int i = 0; i < 3; ++i) Frame();
    if (!open()) return true;
    for (int i = 0; i * kFrame < 1.05f; ++i) Frame();
    script_.TapWorld(frame_, {0, 8});
    Frame();
    if (!open()) return true;
    out.error = "stage " + stage_ + ": the introduction did not close on a tap";
    return false;
  }

  Outcome& Fail(Outcome& out, const std::string& why) {
    out.valid = false;
    out.error = why;
    return out;
  }

  void Frame() {
    engine::Input::BeginFrame();
    if (opt_.tilt != 0) engine::Input::FeedAcceleration({opt_.tilt, 0, 0});
    script_.Apply(frame_);
    std::lock_guard<std::recursive_mutex> lock(g_writing);
    engine::Runtime::Frame(kFrame);
    ++frame_;
  }
  void Wait(Outcome& out, int n) {
    for (int i = 0; i < n; ++i) Frame();
    if (!out.steps.empty() && !out.steps.back().tap)
      out.steps.back().wait += n;
    else
      out.steps.push_back({false, {}, n});
  }
  void Tap(Outcome& out, Vec2 p) {
    // While the walk-through of 1.1 runs, a tap waits until the hand points.
    if (opt_.viaShell && level_ == 1 && index_ == 1 && taps_ < 2) {
      game::TutorialCtrl* tut = game::TutorialCtrl::Instance();
      int n = 0;
      while (n < 240 && tut && !tut->actionUpdateBtn) Wait(out, 1), ++n;
    }
    ++taps_;
    script_.TapWorld(frame_, p);
    Frame();
    out.steps.push_back({true, p, 0});
  }
  bool Ended() const {
    return gc_->typeStatusGame == game::TypeStatusGame::Win || gc_->typeStatusGame == game::TypeStatusGame::Over;
  }

  static bool Counted(game::ElementPlate* p) { return p && p->typeElement != game::TypeElement::BasketPlate; }
  static bool Gone(game::ElementPlate* p) {
    auto* rb = p->gameObject()->GetComponent<engine::Rigidbody2D>();
    float y = p->transform()->position().y;
    return y < -13.0f || (y < kGoneY && (!rb || rb->velocity().y < 0));
  }
  bool AllGoneOrStill() const {
    for (game::ElementPlate* p : gc_->AllElementPlate) {
      if (!Counted(p) || Gone(p)) continue;
      auto* rb = p->gameObject()->GetComponent<engine::Rigidbody2D>();
      if (rb && (rb->velocity().Length() > 0.04f || std::fabs(rb->angularVelocity()) > 2.0f)) return false;
    }
    for (game::ElementKey* k : gc_->AllElementKey)
      if (k && k->activeEvt && k->actionEvt) return false;  // a key still flying or fading
    return true;
  }
  void Settle(Outcome& out) {
    int n = 0;
    while (n < kMaxSettle && !Ended() && (n < kMinSettle || !AllGoneOrStill())) Wait(out, 1), ++n;
  }

  // Plates that have not fallen.
  int Remaining() const {
    int n = 0;
    for (game::ElementPlate* p : gc_->AllElementPlate)
      if (Counted(p) && !Gone(p)) ++n;
    return n;
  }
  void Count(Outcome& out) const {
    for (game::ElementPlate* p : gc_->AllElementPlate)
      if (Counted(p)) {
        ++out.plates;
        if (Gone(p)) ++out.fallen;
      }
  }

  // Whether a plate that has not fallen has a hole at the screw.
  bool Pins(game::ElementScrew* s) const {
    Vec2 sp = s->transform()->position().xy();
    for (game::ElementHoleMask* h : gc_->AllElementHoleMasks) {
      if (!h || h->IsMainHole || !h->gameObject()->activeInHierarchy()) continue;
      engine::Transform* parent = h->transform()->parent();
      auto* plate = parent ? parent->gameObject()->GetComponent<game::ElementPlate>() : nullptr;
      if (!Counted(plate) || Gone(plate)) continue;
      if (Vec2::Distance(h->transform()->position().xy(), sp) < 0.2f) return true;
    }
    return false;
  }
  int Pinning() const {
    int n = 0;
    for (game::ElementScrew* s : gc_->AllElementScew)
      if (s && s->gameObject()->activeInHierarchy() && Pins(s)) ++n;
    return n;
  }

  game::ElementScrew* ScrewAt(Vec2 p) const {
    for (game::ElementScrew* s : gc_->AllElementScew)
      if (s && s->gameObject()->activeInHierarchy() && Vec2::Distance(s->transform()->position().xy(), p) < 1e-3f)
        return s;
    return nullptr;
  }

  // A tap within reach of a locked board hole opens the unlock offer instead of moving.
  bool NearLockedHole(Vec2 p) const {
    for (game::ElementHoleMask* h : gc_->GetAllMainHole())
      if (h->isLock && Vec2::Distance(h->transform()->position().xy(), p) < 0.9f) return true;
    return false;
  }

  std::vector<Move> Legal() {
    std::vector<Move> moves;
    for (game::ElementScrew* s : gc_->AllElementScew) {
      if (!s || !s->gameObject()->activeInHierarchy()) continue;
      if (!opt_.allScrews && !Pins(s)) continue;
      Vec2 from = s->transform()->position().xy();
      if (NearLockedHole(from)) continue;
      for (game::ElementHoleMask* h : gc_->GetAllMainHole()) {
        if (h->isLock) continue;
        Vec2 to = h->transform()->position().xy();
        if (Vec2::Distance(to, from) < 0.1f || NearLockedHole(to)) continue;
        game::ElementHoleMask* got = nullptr;
        if (gc_->IsScrewAvail(to, game::GameCfg::radiusDefault, got) && got == h) moves.push_back({from, to});
      }
    }
    return moves;
  }

  std::string Signature() const {
    std::ostringstream o;
    std::vector<std::pair<long, long>> screws;
    for (game::ElementScrew* s : gc_->AllElementScew) {
      Vec2 p = s->transform()->position().xy();
      screws.push_back({std::lround(p.x * 100), std::lround(p.y * 100) * 2 + (s->isLock ? 1 : 0)});
    }
    for (auto& [x, y] : screws) o << x << "," << y << ";";
    o << "|";
    for (game::ElementPlate* p : gc_->AllElementPlate) {
      if (!Counted(p)) continue;
      if (Gone(p)) {
        o << "G;";
        continue;
      }
      Vec2 q = p->transform()->position().xy();
      float a = std::fmod(p->transform()->rotation() + 3600.0f, 360.0f);
      o << std::lround(q.x * 4) << "," << std::lround(q.y * 4) << "," << std::lround(a / 15) % 24 << ";";
    }
    return o.str();
  }

  static std::string Text(Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
    return buf;
  }

  std::string stage_;
  Options opt_;
  int level_ = 1, index_ = 1;
  fs::path dataDir_;
  game::GameController* gc_ = nullptr;
  engine::ScriptedInput script_;
  long frame_ = 1;
  int taps_ = 0;  // taps made since the stage opened
  long startFrame = 1;
};

std::string Pt(Vec2 p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3g,%.3g", p.x, p.y);
  return buf;
}

void PrintMoves(const std::vector<Move>& moves) {
  for (size_t i = 0; i < moves.size(); ++i)
    std::printf("  %2zu. screw (%s) -> hole (%s)\n", i + 1, Pt(moves[i].from).c_str(), Pt(moves[i].to).c_str());
}

bool WriteSolution(const fs::path& file, const std::string& stage, const std::vector<Move>& moves, const Outcome& o,
                   float tilt) {
  nlohmann::json steps = nlohmann::json::array();
  for (const Step& s : o.steps) {
    if (s.tap)
      steps.push_back({{"tap", {std::round(s.p.x * 1000) / 1000, std::round(s.p.y * 1000) / 1000}}});
    else
      steps.push_back({{"wait", s.wait}});
  }
  nlohmann::json mv = nlohmann::json::array();
  for (const Move& m : moves) mv.push_back({{"screw", {m.from.x, m.from.y}}, {"hole", {m.to.x, m.to.y}}});
  nlohmann::json j = {{"stage", stage},     {"frameTime", kFrame},          {"moves", mv},
                      {"frames", o.frames}, {"seconds", o.frames * kFrame}, {"steps", steps}};
  if (tilt != 0) j["tilt"] = tilt;  // played on a phone tilted this far
  std::lock_guard<std::recursive_mutex> lock(g_writing);
  {
    std::ofstream f(file);
    if (!f) return false;
    f << j.dump(1) << "\n";
    if (!f.good()) return false;
  }
  g_written = file;
  return true;
}

bool ParseMoves(const std::string& text, std::vector<Move>& out) {
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ';')) {
    if (item.empty()) continue;
    Move m;
    if (std::sscanf(item.c_str(), "%f,%f>%f,%f", &m.from.x, &m.from.y, &m.to.x, &m.to.y) != 4) return false;
    out.push_back(m);
  }
  return true;
}

// Plays the moves again with other timings (a quicker or slower player); returns how many
// of the variants still win. A stage whose solution only wins at one timing is fragile.
int Robustness(Player& pl, const std::vector<Move>& moves, int& tried) {
  const int gaps[] = {4, 12, 35};
  const int extras[] = {0, 25, 70};
  const int starts[] = {0, 45, 150};
  Options keep = pl.options();
  int wins = 0;
  tried = 0;
  for (bool shell : {true, false})
    for (int g : gaps)
      for (int e : extras)
        for (int st : starts) {
          pl.options().viaShell = shell;
          pl.options().tapGap = g;
          pl.options().extraWait = e;
          pl.options().startWait = st;
          Outcome o = pl.Play(moves, false);
          ++tried;
          if (o.valid && o.won) ++wins;
        }
  pl.options() = keep;
  return wins;
}

// Plays the moves on a phone held tilted either way (gravity follows the tilt, no nudge).
int Tilted(Player& pl, const std::vector<Move>& moves, float g, int& tried) {
  Options keep = pl.options();
  int wins = 0;
  tried = 0;
  for (float t : {-g, g})
    for (int extra : {0, 40}) {
      pl.options().tilt = t;
      pl.options().extraWait = extra;
      Outcome o = pl.Play(moves, false);
      ++tried;
      if (o.valid && o.won) ++wins;
    }
  pl.options() = keep;
  return wins;
}

int Report(const Player& pl, const std::vector<Move>& moves, const Outcome& o) {
  float secs = o.frames * kFrame;
  std::printf("stage %s: %s in %zu moves, %.1f s of a %.0f s countdown (x%.1f)\n", pl.stage().c_str(),
              o.won ? "WON" : "not won", moves.size(), secs, o.countdown, secs > 0 ? o.countdown / secs : 0.0f);
  PrintMoves(moves);
  return o.won ? 0 : 1;
}

// The line both kinds of playouts print (levels_table.py reads it).
void PrintPlayouts(int n, int won, int stuck, long moves) {
  std::printf("playouts: %d random, %d won, %d stuck with no free hole (%.0f%%), %.1f moves each\n", n, won, stuck,
              n ? 100.0 * stuck / n : 0.0, n ? static_cast<double>(moves) / n : 0.0);
}

// The share of random playouts (of the model) that end with no free hole: how punishing
// careless play is. A playout picks any move of a screw that holds a plate into any hole it
// fits; it ends won, stuck (no hole free for any screw), or after 400 moves.
void Playouts(const solver::Board& board, int n, unsigned seed) {
  std::mt19937 rng(seed);
  int won = 0, stuck = 0;
  long moves = 0;
  for (int i = 0; i < n; ++i) {
    solver::Simulation sim(board);
    for (int step = 0; step < 400; ++step) {
      if (sim.Won()) {
        ++won;
        break;
      }
      std::vector<solver::Move> ms = sim.Moves(false);
      if (ms.empty()) {
        ++stuck;
        break;
      }
      sim.Apply(ms[std::uniform_int_distribution<size_t>(0, ms.size() - 1)(rng)]);
      ++moves;
    }
  }
  PrintPlayouts(n, won, stuck, moves);
}

// The same playouts played in the real game (Player::Playout), with the same line.
void PhysicsPlayouts(Player& pl, int n, unsigned seed) {
  std::mt19937 rng(seed);
  int won = 0, stuck = 0, refused = 0, modelOnly = 0, realOnly = 0, boardHad = 0;
  long moves = 0;
  for (int i = 0; i < n; ++i) {
    Player::PlayoutResult r = pl.Playout(rng, 400);
    won += r.won ? 1 : 0;
    refused += r.refused ? 1 : 0;
    stuck += r.stuck ? 1 : 0;
    moves += r.moves;
    modelOnly += r.modelOnly;
    realOnly += r.realOnly;
    boardHad += r.boardHadMoves ? 1 : 0;
  }
  PrintPlayouts(n, won, stuck, moves);
  std::printf(
      "in the real game: %d ended on a move the controller refused; %d stuck where the board alone had a move; %d "
      "model moves the board did not allow, %d board moves the model did not offer\n",
      refused, boardHad, modelOnly, realOnly);
}

void DumpModel(const solver::Board& b) {
  for (size_t k = 0; k < b.spots.size(); ++k)
    std::printf("spot %zu (%s)%s\n", k, Pt(b.spots[k]).c_str(), b.spotLocked[k] ? " locked" : "");
  for (size_t s = 0; s < b.screwSpot.size(); ++s)
    std::printf("screw %zu at spot %d%s\n", s, b.screwSpot[s], b.screwLocked[s] ? " locked" : "");
  for (size_t q = 0; q < b.plates.size(); ++q) {
    std::printf("plate %zu layer %d%s holes", q, b.plates[q].layer, b.fallen[q] ? " fallen" : "");
    for (Vec2 h : b.plates[q].holes) std::printf(" (%s)", Pt(h).c_str());
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (Vec2 p : b.plates[q].outline)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    std::printf(" outline %zu pts, x %.2f..%.2f y %.2f..%.2f\n", b.plates[q].outline.size(), x0, x1, y0, y1);
  }
  for (const auto& k : b.keys) std::printf("key (%s) -> screw %d\n", Pt(k.at).c_str(), k.screw);
}

struct ModelStats {
  long nodes = 0;
  int rounds = 0;
  double modelSeconds = 0, physicsSeconds = 0;
};

// Searches the rule-level model from the board as it stands, plays what it finds in the real
// game, and where the real board parts from the model, reads the model again there and goes
// on. A real board the model cannot win from sends the search back one step, with the move that
// led there ruled out. Returns true with the winning moves and their outcome.
bool ModelSearch(Player& pl, long budget, int maxRounds, int maxPartings, std::vector<Move>& found, Outcome& result,
                 std::string& why, ModelStats& st) {
  using clock = std::chrono::steady_clock;
  solver::ReplanStack<Move> stack(maxPartings);
  auto spotOf = [](const solver::Board& b, Vec2 p) {
    for (size_t k = 0; k < b.spots.size(); ++k)
      if (Vec2::Distance(b.spots[k], p) < 0.05f) return static_cast<int>(k);
    return -1;
  };
  // A check that went as the model said takes one move further and costs no round of the
  // budget; checks have a budget of their own, three times as large.
  int checks = 0;
  for (st.rounds = 1; st.rounds - checks <= maxRounds && checks <= 3 * maxRounds; ++st.rounds) {
    const std::vector<Move> prefix = stack.Top().prefix;
    auto t0 = clock::now();
    Outcome o = pl.Play(prefix, false);
    if (!o.valid) {
      why = o.error;
      return false;
    }
    if (o.won) {
      found = prefix;
      result = o;
      return true;
    }
    solver::LiveBoard live = pl.Snapshot();
    if (std::getenv("LEVEL_CHECK_TRACE")) DumpModel(live.board);
    auto t1 = clock::now();
    st.physicsSeconds += std::chrono::duration<double>(t1 - t0).count();
    solver::SolveOptions so{budget, 2.0f, {}};
    for (const Move& m : stack.Top().banned)
      so.bannedFirst.push_back({spotOf(live.board, m.from), spotOf(live.board, m.to)});
    solver::SolveResult r = solver::Solve(live.board, so);
    st.modelSeconds += std::chrono::duration<double>(clock::now() - t1).count();
    st.nodes += r.expanded;
    if (!r.solved) {
      std::string reason = "the board model finds no winning sequence after " + std::to_string(prefix.size()) +
                           " moves (" + std::to_string(r.expanded) + " states)";
      why = reason;
      if (!stack.Backtrack()) return false;
      continue;
    }
    solver::Simulation sim(live.board);
    const int total = static_cast<int>(live.board.plates.size());
    std::vector<Move> full = prefix;
    std::vector<int> expect;
    // Where a swing comes to rest in a way the model cannot tell, the plan stops there: the
    // real board after that move is read again before the search goes on.
    bool check = false;
    for (const solver::Move& m : r.moves) {
      const solver::Board& b = sim.board();
      full.push_back({b.spots[b.screwSpot[m.screw]], b.spots[m.to]});
      sim.Apply(m);
      expect.push_back(total - sim.PlatesLeft());
      if (sim.Unsure() && !sim.Won()) {
        check = true;
        break;
      }
    }
    auto t2 = clock::now();
    Outcome c = pl.Play(full, false);
    st.physicsSeconds += std::chrono::duration<double>(clock::now() - t2).count();
    if (c.valid && c.won) {
      found = full;
      result = c;
      return true;
    }
    // The first move after which the real board differs from the model, or that it refused.
    size_t played = std::min(full.size(), static_cast<size_t>(c.played));
    size_t split = played;  // moves that went as the model said
    bool refused = !c.valid;
    // A plan cut for a check ends on the move the model could not tell: only the moves before
    // it can part.
    for (size_t k = prefix.size(); k < played && !(check && k + 1 == full.size()); ++k)
      if (c.fallenAfter[k] != expect[k - prefix.size()]) {
        split = k;
        refused = false;
        break;
      }
    if (std::getenv("LEVEL_CHECK_ROUNDS"))
      std::printf("round %d: from %zu moves, plan of %zu%s, %s at move %zu (%d of %d plates down)\n", st.rounds,
                  prefix.size(), full.size() - prefix.size(), check ? " cut for a check" : "",
                  refused ? "refused" : "agreed", split, c.fallen, total);
    if (std::getenv("LEVEL_CHECK_ROUNDS") && split < full.size() && split >= prefix.size())
      std::printf("  move %zu %s > %s: %d plates down for real, %d in the model\n", split + 1,
                  Pt(full[split].from).c_str(), Pt(full[split].to).c_str(),
                  split < c.fallenAfter.size() ? c.fallenAfter[split] : -1, expect[split - prefix.size()]);
    if (check) {
      if (!refused && split == full.size()) ++checks;
      if (!stack.Checked(full, split, refused)) return false;
      continue;
    }
    if (split == full.size() && !refused) why = "the real board is not won where the model is";
    if (!stack.Played(full, split, refused)) return false;
  }
  why = "the real board kept parting from the model (" + why + ")";
  return false;
}

struct Node {
  std::vector<Move> moves;
  int f = 0;
  int h = 0;
  long order = 0;
};
struct Worse {
  bool operator()(const Node& a, const Node& b) const {
    if (a.f != b.f) return a.f > b.f;
    if (a.h != b.h) return a.h > b.h;  // nearer the goal first
    return a.order > b.order;
  }
};

// Searches through the real game alone: every state is played from the start.
bool PhysicsSearch(Player& pl, long budget, std::vector<Move>& found, Outcome& result, std::string& why,
                   long& expanded) {
  std::priority_queue<Node, std::vector<Node>, Worse> open;
  std::set<std::string> seen;
  open.push({{}, 0, 0, 0});
  long order = 1;
  expanded = 0;
  while (!open.empty() && expanded < budget) {
    Node n = open.top();
    open.pop();
    Outcome o = pl.Play(n.moves, true);
    ++expanded;
    if (!o.valid) {
      if (n.moves.empty()) {
        why = o.error;
        return false;
      }
      continue;
    }
    if (o.won) {
      found = n.moves;
      result = o;
      return true;
    }
    if (o.lost || !seen.insert(o.sig).second) continue;
    if (std::getenv("LEVEL_CHECK_TRACE"))
      std::printf("g %zu h %d fallen %d/%d legal %zu\n", n.moves.size(), o.pinning, o.fallen, o.plates, o.legal.size());
    for (const Move& m : o.legal) {
      Node c;
      c.moves = n.moves;
      c.moves.push_back(m);
      c.h = std::max(0, o.pinning - 1);
      c.f = static_cast<int>(c.moves.size()) + c.h;
      c.order = order++;
      open.push(std::move(c));
    }
  }
  why = "no winning sequence found (" + std::to_string(expanded) + " states searched)";
  return false;
}

[[noreturn]] void Usage(const char* why) {
  if (why) std::fprintf(stderr, "level_check: %s\n", why);
  std::fprintf(
      stderr,
      "usage: level_check STAGE [--out FILE] [--verify FILE] [--moves \"x,y>x,y;...\"] [--physics]\n"
      "       [--nodes N] [--all-screws] [--shell] [--tap-gap FRAMES] [--tilt G] [--rounds N] [--part-depth N]\n"
      "       [--playouts N] [--no-timings] [--content DIR]   (see README.md, Authoring tools)\n");
  std::exit(2);
}

// A whole number within [lo, hi], or a usage error that names the option.
long Number(const std::string& flag, const std::string& text, long lo, long hi) {
  long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) {
    std::string why = flag + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      ", not \"" + text + "\"";
    Usage(why.c_str());
  }
  return v;
}

float Decimal(const std::string& flag, const std::string& text, float lo, float hi) {
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " takes a number from %g to %g, not \"", lo, hi);
    std::string why = flag + buf + text + "\"";
    Usage(why.c_str());
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  StopOnSignals();
  if (argc < 2) Usage(nullptr);
  std::string stage = argv[1];
  if (stage.rfind("--", 0) == 0) Usage("the first argument is the stage (LEVEL.STAGE)");
  Options opt;
  opt.content = PINWOOD_DEFAULT_CONTENT_DIR;
  fs::path out, verify;
  std::string movesText;
  bool haveMoves = false, physics = false, timings = true, budgetSet = false;
  long budget = 0;
  int playouts = 0;
  int rounds = 60;     // plays in the real game before the model search gives up
  int partDepth = -1;  // partings from the model a search follows (negative: any number)
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) Usage((a + " needs a value").c_str());
      return argv[++i];
    };
    if (a == "--out")
      out = next();
    else if (a == "--nodes")
      budget = Number(a, next(), 1, 100000000), budgetSet = true;
    else if (a == "--all-screws")
      opt.allScrews = true;
    else if (a == "--shell")
      opt.viaShell = true;
    else if (a == "--tap-gap")
      opt.tapGap = static_cast<int>(Number(a, next(), 1, 600));
    else if (a == "--tilt")
      opt.tilt = Decimal(a, next(), -1, 1);
    else if (a == "--rounds")
      rounds = static_cast<int>(Number(a, next(), 1, 100000));
    else if (a == "--part-depth")
      partDepth = static_cast<int>(Number(a, next(), 0, 100000));
    else if (a == "--playouts")
      playouts = static_cast<int>(Number(a, next(), 0, 1000000));
    else if (a == "--no-timings")
      timings = false;
    else if (a == "--physics")
      physics = true;
    else if (a == "--verify")
      verify = next();
    else if (a == "--moves")
      movesText = next(), haveMoves = true;
    else if (a == "--content")
      opt.content = next();
    else
      Usage(("unknown option " + a).c_str());
  }
  int lv, ix;
  if (!ParseStage(stage, lv, ix)) {
    std::fprintf(stderr, "stage name \"%s\" is not LEVEL.STAGE\n", stage.c_str());
    return 2;
  }
  if (!fs::is_directory(opt.content)) {
    std::fprintf(stderr, "level_check: no content folder %s\n", opt.content.string().c_str());
    return 2;
  }
  if (!budgetSet) budget = physics ? 3000 : 400000;
  engine::Log::SetEchoToStderr(false);
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound device needed (or wanted) for checking
  Player pl(stage, opt);

  // The stage loads cleanly or is refused with the game's own lines.
  {
    Outcome o = pl.Play({}, false);
    if (!o.valid) {
      std::fprintf(stderr, "stage %s: %s\n", stage.c_str(), o.error.c_str());
      return 2;
    }
  }

  // Playouts alone: how punishing careless play is, with no search.
  if (playouts > 0 && verify.empty() && !haveMoves && out.empty()) {
    if (physics) {
      PhysicsPlayouts(pl, playouts, 1);
      return 0;
    }
    Outcome o = pl.Play({}, false);
    (void)o;
    Playouts(pl.Snapshot().board, playouts, 1);
    return 0;
  }

  auto tail = [&](const std::vector<Move>& moves) {
    if (timings) {
      int tried = 0;
      int wins = Robustness(pl, moves, tried);
      std::printf("robust: %d of %d timings win\n", wins, tried);
    }
    int tried = 0;
    int wins = Tilted(pl, moves, opt.tilt != 0 ? std::fabs(opt.tilt) : 0.25f, tried);
    std::printf("tilted: %d of %d plays win with gravity tilted %.2f g either way\n", wins, tried,
                opt.tilt != 0 ? std::fabs(opt.tilt) : 0.25f);
    if (playouts > 0) {
      Outcome o = pl.Play({}, false);
      (void)o;
      Playouts(pl.Snapshot().board, playouts, 1);
    }
  };

  if (!verify.empty()) {
    nlohmann::json j;
    std::vector<Move> moves;
    try {
      if (!engine::ReadJsonFile(verify, j) || !j.contains("moves")) throw std::runtime_error("no moves");
      // A solution found on a tilted phone is replayed tilted unless --tilt says otherwise.
      if (opt.tilt == 0 && j.contains("tilt")) pl.options().tilt = j.at("tilt").get<float>();
      for (auto& m : j.at("moves"))
        moves.push_back({{m.at("screw").at(0).get<float>(), m.at("screw").at(1).get<float>()},
                         {m.at("hole").at(0).get<float>(), m.at("hole").at(1).get<float>()}});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stage %s: cannot read the solution %s (%s)\n", stage.c_str(), verify.string().c_str(),
                   e.what());
      return 2;
    }
    Outcome o = pl.Play(moves, false);
    if (!o.valid) {
      std::fprintf(stderr, "stage %s: %s\n", stage.c_str(), o.error.c_str());
      return 1;
    }
    int rc = Report(pl, moves, o);
    tail(moves);
    return rc;
  }

  if (haveMoves) {
    std::vector<Move> moves;
    if (!ParseMoves(movesText, moves)) {
      std::fprintf(stderr, "cannot read the moves \"%s\"\n", movesText.c_str());
      return 2;
    }
    Outcome o = pl.Play(moves, true);
    if (!o.valid) {
      std::fprintf(stderr, "stage %s: %s\n", stage.c_str(), o.error.c_str());
      return 1;
    }
    std::printf("plates %d, fallen %d, screws pinning %d, state %s\n", o.plates, o.fallen, o.pinning,
                o.won ? "won" : (o.lost ? "lost" : "in play"));
    std::printf("legal moves now:\n");
    PrintMoves(o.legal);
    if (!out.empty() && o.won) WriteSolution(out, stage, moves, o, opt.tilt);
    return Report(pl, moves, o);
  }

  auto t0 = std::chrono::steady_clock::now();
  std::vector<Move> found;
  Outcome result;
  std::string why;
  bool ok = false;
  if (physics) {
    long expanded = 0;
    ok = PhysicsSearch(pl, budget, found, result, why, expanded);
    if (ok) std::printf("searched %ld states in the real game\n", expanded);
  } else {
    ModelStats st;
    ok = ModelSearch(pl, budget, rounds, partDepth, found, result, why, st);
    std::printf("model: %ld states in %.2f s, %d round%s in the real game (%.1f s)\n", st.nodes, st.modelSeconds,
                st.rounds, st.rounds == 1 ? "" : "s", st.physicsSeconds);
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) {
    std::printf("stage %s: %s (%.1f s)\n", stage.c_str(), why.c_str(), took);
    return 1;
  }
  std::printf("found in %.1f s\n", took);
  Report(pl, found, result);
  tail(found);
  if (!out.empty()) {
    if (!WriteSolution(out, stage, found, result, opt.tilt)) {
      std::fprintf(stderr, "cannot write %s\n", out.string().c_str());
      return 2;
    }
    std::printf("wrote %s\n", out.string().c_str());
  }
  return 0;
}
