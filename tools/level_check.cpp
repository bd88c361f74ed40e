// Level checker: loads a stage headless through the real board controller, physics and frame
// loop, and searches for a winning sequence of screw moves. A move is a tap on a screw, a tap
// on a board hole, then frames until the plates settle. Every candidate sequence is played
// again from the start of the stage (physics is deterministic for the same inputs); the moves
// offered at a board state are the ones the controller itself accepts (IsScrewAvail).
//
//   level_check STAGE [--out FILE] [--nodes N] [--all-screws] [--shell]  search, write a solution
//     (--shell opens the stage through the start scene and LoadLevel, as the replay test does)
//   level_check STAGE --verify FILE                              replay a solution file
//   level_check STAGE --moves "x,y>x,y;x,y>x,y"                  play the given moves, print states
//
// The search is A*: cost so far is the number of moves, the estimate is the number of screws
// still pinning a plate that has not fallen (each must move at least once).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <set>
#include <sstream>
#include <string>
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
#include "game/data/Config.h"
#include "game/data/Data.h"
#include "game/data/DataTutorial.h"
#include "game/board/BoardTypes.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/ui/SoundManager.h"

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
};

struct Options {
  fs::path content;
  bool allScrews = false;
  int tapGap = kTapGap;  // frames between the two taps of a move
  int extraWait = 0;     // frames added after each settle (a slower player)
  int startWait = 0;     // frames before the first move, beyond the start settle
  bool viaShell = false;  // open the stage as a player does: start scene, then LoadLevel
};

int ParseStage(const std::string& name, int& level, int& index) {
  return std::sscanf(name.c_str(), "%d.%d", &level, &index) == 2 ? 1 : 0;
}

// A player who has seen the booster and tilt introductions: their popups would hold the
// stage. (The first-move walk-through of 1.1 still runs: it is not behind a flag.)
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
  }
  ~Player() {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays `moves` from the start of the stage; `extra` frames are run after the last settle
  // when the stage is not yet won (the final fall).
  Outcome Play(const std::vector<Move>& moves, bool listMoves) {
    Outcome out;
    if (!Load(out)) return out;
    out.countdown = gc_->timeUpdate;
    startFrame = frame_;
    // The hard-level warning holds the stage for about two seconds.
    int hold = 0;
    while (!game::GameAction::ActionStartGame.Empty() && hold < 400) Wait(out, 1), ++hold;
    // Plates hanging from one screw swing down first: let the board come to rest.
    if (!moves.empty()) {
      int n = 0;
      while (n < kMaxSettle && !AllGoneOrStill()) Wait(out, 1), ++n;
      if (opt_.startWait > 0) Wait(out, opt_.startWait);
    }
    for (const Move& m : moves) {
      game::ElementScrew* s = ScrewAt(m.from);
      if (!s) return Fail(out, "no screw at " + Text(m.from));
      if (s->isLock) {
        // A key may be on its way: wait for it.
        int n = 0;
        while (s->isLock && n < 240) Wait(out, 1), ++n;
        if (s->isLock) return Fail(out, "the screw at " + Text(m.from) + " is locked");
      }
      Tap(out, m.from);
      if (gc_->holdScrew != s) return Fail(out, "tap at " + Text(m.from) + " lifted no screw");
      Wait(out, opt_.tapGap);
      Tap(out, m.to);
      if (Vec2::Distance(s->transform()->position().xy(), m.to) > 1e-3f) {
        return Fail(out, "the hole at " + Text(m.to) + " refused the screw from " + Text(m.from));
      }
      Settle(out);
      if (!Ended() && opt_.extraWait > 0) Wait(out, opt_.extraWait);
      if (Ended()) break;
    }
    for (int i = 0; i < kMaxSettle && !Ended() && !moves.empty(); ++i) {
      if (!AllGoneOrStill()) {
        Wait(out, 1);
        continue;
      }
      break;
    }
    // Let plates that are gone finish their fall to the win line.
    for (int i = 0; i < 300 && !Ended() && Pinning() == 0 && Remaining() == 0; ++i) Wait(out, 1);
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

  const std::string& stage() const { return stage_; }
  Options& options() { return opt_; }

 private:
  bool Load(Outcome& out) {
    engine::Runtime::ResetAll();
    game::ResetGameState();
    fs::remove_all(dataDir_);
    engine::DataDir::Set(dataDir_);
    SeenBoosterIntroductions();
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
    if (opt_.viaShell) return LoadViaShell(out);
    fs::path file = opt_.content / "scenes" / (stage_ + ".json");
    nlohmann::json j;
    if (!engine::ReadJsonFile(file, j)) {
      out.error = "stage " + stage_ + ": cannot read " + file.string();
      return false;
    }
    auto scene = engine::SceneBuilder::BuildScene(stage_, j, file.string());
    if (!scene) {
      out.error = "stage " + stage_ + ": the scene does not build";
      return false;
    }
    engine::SceneManager::Activate(std::move(scene));
    engine::GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
    gc_ = engine::FindObjectOfType<game::GameController>();
    if (!gc_) {
      out.error = "stage " + stage_ + ": no GameController";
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
      out.error = "stage " + stage_ + ": the game manager did not start it";
      return false;
    }
    return true;
  }

  Outcome& Fail(Outcome& out, const std::string& why) {
    out.valid = false;
    out.error = why;
    return out;
  }

  void Frame() {
    engine::Input::BeginFrame();
    script_.Apply(frame_);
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

bool WriteSolution(const fs::path& file, const std::string& stage, const std::vector<Move>& moves,
                   const Outcome& o) {
  nlohmann::json steps = nlohmann::json::array();
  for (const Step& s : o.steps) {
    if (s.tap)
      steps.push_back({{"tap", {std::round(s.p.x * 1000) / 1000, std::round(s.p.y * 1000) / 1000}}});
    else
      steps.push_back({{"wait", s.wait}});
  }
  nlohmann::json mv = nlohmann::json::array();
  for (const Move& m : moves) mv.push_back({{"screw", {m.from.x, m.from.y}}, {"hole", {m.to.x, m.to.y}}});
  nlohmann::json j = {{"stage", stage},     {"frameTime", kFrame},      {"moves", mv},
                      {"frames", o.frames}, {"seconds", o.frames * kFrame}, {"steps", steps}};
  std::ofstream f(file);
  if (!f) return false;
  f << j.dump(1) << "\n";
  return f.good();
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

int Report(const Player& pl, const std::vector<Move>& moves, const Outcome& o) {
  float secs = o.frames * kFrame;
  std::printf("stage %s: %s in %zu moves, %.1f s of a %.0f s countdown (x%.1f)\n", pl.stage().c_str(),
              o.won ? "WON" : "not won", moves.size(), secs, o.countdown, secs > 0 ? o.countdown / secs : 0.0f);
  PrintMoves(moves);
  return o.won ? 0 : 1;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: level_check STAGE [--out FILE] [--nodes N] [--all-screws] [--shell] [--verify FILE] "
                 "[--moves \"x,y>x,y;...\"] [--tap-gap FRAMES] [--content DIR]\n");
    return 2;
  }
  std::string stage = argv[1];
  Options opt;
  opt.content = PINWOOD_DEFAULT_CONTENT_DIR;
  fs::path out, verify;
  std::string movesText;
  bool haveMoves = false;
  long budget = 3000;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--out") out = next();
    else if (a == "--nodes") budget = std::stol(next());
    else if (a == "--all-screws") opt.allScrews = true;
    else if (a == "--shell") opt.viaShell = true;
    else if (a == "--tap-gap") opt.tapGap = std::stoi(next());
    else if (a == "--verify") verify = next();
    else if (a == "--moves") movesText = next(), haveMoves = true;
    else if (a == "--content") opt.content = next();
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  int lv, ix;
  if (!ParseStage(stage, lv, ix)) {
    std::fprintf(stderr, "stage name \"%s\" is not LEVEL.STAGE\n", stage.c_str());
    return 2;
  }
  engine::Log::SetEchoToStderr(false);
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound device needed (or wanted) for checking
  Player pl(stage, opt);

  if (!verify.empty()) {
    nlohmann::json j;
    if (!engine::ReadJsonFile(verify, j) || !j.contains("moves")) {
      std::fprintf(stderr, "stage %s: cannot read the solution %s\n", stage.c_str(), verify.string().c_str());
      return 2;
    }
    std::vector<Move> moves;
    for (auto& m : j["moves"])
      moves.push_back({{m["screw"][0].get<float>(), m["screw"][1].get<float>()},
                       {m["hole"][0].get<float>(), m["hole"][1].get<float>()}});
    Outcome o = pl.Play(moves, false);
    if (!o.valid) {
      std::fprintf(stderr, "stage %s: %s\n", stage.c_str(), o.error.c_str());
      return 1;
    }
    int rc = Report(pl, moves, o);
    int tried = 0;
    int wins = Robustness(pl, moves, tried);
    std::printf("robust: %d of %d timings win\n", wins, tried);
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
    if (!out.empty() && o.won) WriteSolution(out, stage, moves, o);
    return Report(pl, moves, o);
  }

  auto t0 = std::chrono::steady_clock::now();
  std::priority_queue<Node, std::vector<Node>, Worse> open;
  std::set<std::string> seen;
  open.push({{}, 0, 0, 0});
  long order = 1, expanded = 0;
  while (!open.empty() && expanded < budget) {
    Node n = open.top();
    open.pop();
    Outcome o = pl.Play(n.moves, true);
    ++expanded;
    if (!o.valid) {
      if (n.moves.empty()) {
        std::fprintf(stderr, "stage %s: %s\n", stage.c_str(), o.error.c_str());
        return 2;
      }
      continue;
    }
    if (o.won) {
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("searched %ld states in %.1f s\n", expanded, took);
      Report(pl, n.moves, o);
      int tried = 0;
      int wins = Robustness(pl, n.moves, tried);
      std::printf("robust: %d of %d timings win\n", wins, tried);
      if (!out.empty()) {
        if (!WriteSolution(out, stage, n.moves, o)) {
          std::fprintf(stderr, "cannot write %s\n", out.string().c_str());
          return 2;
        }
        std::printf("wrote %s\n", out.string().c_str());
      }
      return 0;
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
  std::printf("stage %s: no winning sequence found (%ld states searched)\n", stage.c_str(), expanded);
  return 1;
}
