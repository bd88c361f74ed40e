// Physics step cost on a heavy board, ours against bare Box2D, and decomposition cost.
//
// The heavy board: 15 plate layers x 6 plates, each plate pinned by two screws, with a hole
// cut under every screw over it (2-4 holes, as level start does) and a trigger per hole;
// 60 screws; a board with 60 board-hole triggers. Three phases:
//   Rest     everything pinned and settled;
//   Falling  45 of the 60 screws moved away: most plates fall (the first 2 s after release);
//   Fallen   the same, 10 s after release.
// Three builds of the same bodies:
//   Ours      engine components stepped by Physics2D::Simulate (transforms written back);
//   BareOne   Box2D directly, one world, layers as filter bits (what a direct port does);
//   BarePart  Box2D directly, one world per plate layer with its own screw copies (our
//             partition without our wrapper and without parking).
// Each benchmark times every step and reports median_us and p95_us counters; the closing
// note compares Ours with BarePart (wrapper overhead) and BarePart with BareOne (partition).
// FallingPlates/N runs the Falling phase on the board's lowest N plates (the goal: a p95 step
// of 4 ms with 40 plates falling).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Decompose.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/physics/Shapes.h"

using namespace engine;
using phys_test::Circle16;
using phys_test::RectPath;
using phys_test::RoundedBar;

namespace {

constexpr float kDt = 0.03f;
constexpr float kHole = 0.45f;
constexpr float kScrew = 0.44f;
constexpr int kLayers = 15;
constexpr int kPlatesPerLayer = 6;
constexpr int kScrews = 60;
constexpr int kReleased = 45;

struct PlateLayout {
  int layer = 1;
  Vec2 pos{};
  float deg = 0;
  float w = 0, h = 0;
  std::vector<Vec2> holes;  // local
  std::vector<std::vector<Vec2>> Paths() const {
    std::vector<std::vector<Vec2>> p{RectPath(w, h)};
    for (Vec2 c : holes) p.push_back(Circle16(kHole, c));
    return p;
  }
};

struct BoardLayout {
  std::vector<Vec2> screws;
  std::vector<Vec2> boardHoles;
  std::vector<PlateLayout> plates;
};

Vec2 ToLocal(const PlateLayout& p, Vec2 w) {
  float a = -p.deg * kDeg2Rad;
  Vec2 d = w - p.pos;
  return {d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
}

// Separating axes of two rectangles (plates of one layer must not overlap at start).
bool Overlap(const PlateLayout& a, const PlateLayout& b) {
  auto axes = [](const PlateLayout& p) {
    float r = p.deg * kDeg2Rad;
    return std::array<Vec2, 2>{Vec2{std::cos(r), std::sin(r)}, Vec2{-std::sin(r), std::cos(r)}};
  };
  auto ax = axes(a), bx = axes(b);
  Vec2 d = b.pos - a.pos;
  for (Vec2 n : {ax[0], ax[1], bx[0], bx[1]}) {
    auto extent = [&](const PlateLayout& p, const std::array<Vec2, 2>& u) {
      return std::fabs(Vec2::Dot(u[0], n)) * p.w / 2 + std::fabs(Vec2::Dot(u[1], n)) * p.h / 2;
    };
    if (std::fabs(Vec2::Dot(d, n)) > extent(a, ax) + extent(b, bx) + 0.05f) return false;
  }
  return true;
}

const BoardLayout& HeavyBoard() {
  static BoardLayout board = [] {
    BoardLayout b;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(0, 1);
    while (static_cast<int>(b.screws.size()) < kScrews) {
      Vec2 p{-4.2f + 8.4f * u(rng), -7 + 14 * u(rng)};
      bool ok = true;
      for (Vec2 q : b.screws) ok = ok && Vec2::Distance(p, q) > 1.05f;
      if (ok) b.screws.push_back(p);
    }
    b.boardHoles = b.screws;
    for (int layer = 1; layer <= kLayers; ++layer) {
      int made = 0;
      for (int attempt = 0; attempt < 5000 && made < kPlatesPerLayer; ++attempt) {
        int i = static_cast<int>(u(rng) * kScrews) % kScrews;
        int j = static_cast<int>(u(rng) * kScrews) % kScrews;
        float d = Vec2::Distance(b.screws[static_cast<size_t>(i)], b.screws[static_cast<size_t>(j)]);
        if (i == j || d < 1.5f || d > 3.4f) continue;
        PlateLayout p;
        p.layer = layer;
        Vec2 si = b.screws[static_cast<size_t>(i)], sj = b.screws[static_cast<size_t>(j)];
        p.pos = (si + sj) * 0.5f;
        p.deg = std::atan2(sj.y - si.y, sj.x - si.x) * kRad2Deg;
        p.w = d + 1.2f;
        p.h = 0.95f + 0.3f * u(rng);
        bool clash = false;
        for (auto& q : b.plates)
          if (q.layer == layer && Overlap(p, q)) clash = true;
        if (clash) continue;
        // A hole under every screw over the plate (level start cuts them all).
        for (Vec2 s : b.screws) {
          Vec2 l = ToLocal(p, s);
          Vec2 out{std::max(0.0f, std::fabs(l.x) - p.w / 2), std::max(0.0f, std::fabs(l.y) - p.h / 2)};
          if (out.Length() < kHole) p.holes.push_back(l);  // the 0.45 query finds the plate
        }
        b.plates.push_back(p);
        ++made;
      }
    }
    return b;
  }();
  return board;
}

// The first `n` plates of the board (the lowest layers first).
std::vector<PlateLayout> Plates(const BoardLayout& b, size_t n) {
  return {b.plates.begin(), b.plates.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.plates.size()))};
}

int LayerIndex(int n) { return Project::LayerIndex(n == 0 ? "Screw" : ("PlateLayer" + std::to_string(n)).c_str()); }

void LoadProject() {
  static bool loaded = [] {
    Log::SetEchoToStderr(false);
    return Project::Load(std::string(PINWOOD_DEFAULT_CONTENT_DIR) + "/project.json");
  }();
  (void)loaded;
}

// ----- the three builds

class Scenario {
 public:
  virtual ~Scenario() = default;
  virtual int Awake() const = 0;
  virtual void Release() = 0;
  virtual void Step() = 0;
};

class Ours : public Scenario {
 public:
  explicit Ours(size_t plates = kLayers * kPlatesPerLayer) {
    LoadProject();
    Runtime::ResetAll();
    const BoardLayout& b = HeavyBoard();
    GameObject* board = GameObject::Create("Board");
    board->SetLayer(Project::LayerIndex("Basket"));
    board->AddComponent<BoxCollider2D>()->size = {10, 16};
    for (Vec2 h : b.boardHoles) {
      GameObject* go = GameObject::Create("BoardHole", board->transform());
      go->SetLayer(board->layer());
      go->transform()->SetPosition({h.x, h.y, 0});
      auto* c = go->AddComponent<CircleCollider2D>();
      c->isTrigger = true;
      c->radius = kHole;
    }
    for (const PlateLayout& p : Plates(b, plates)) {
      GameObject* go = GameObject::Create("Plate");
      go->SetLayer(LayerIndex(p.layer));
      go->transform()->SetPositionAndRotation({p.pos.x, p.pos.y, 0}, p.deg);
      auto* rb = go->AddComponent<Rigidbody2D>();
      rb->collisionDetectionMode = CollisionDetectionMode2D::Discrete;
      auto* poly = go->AddComponent<PolygonCollider2D>();
      for (auto& path : p.Paths()) poly->AddPath(path);
      for (Vec2 h : p.holes) {
        GameObject* hole = GameObject::Create("Hole", go->transform());
        hole->SetLayer(go->layer());
        hole->transform()->SetLocalPosition({h.x, h.y, 0});
        auto* c = hole->AddComponent<CircleCollider2D>();
        c->isTrigger = true;
        c->radius = kHole;
      }
    }
    for (Vec2 s : b.screws) {
      GameObject* go = GameObject::Create("Screw");
      go->SetLayer(LayerIndex(0));
      go->transform()->SetPosition({s.x, s.y, 0});
      auto* c = go->AddComponent<CircleCollider2D>();
      c->radius = kScrew;
      c->friction = 0;
      screws_.push_back(go);
    }
  }
  ~Ours() override { Runtime::ResetAll(); }
  void Release() override {
    for (int i = 0; i < kReleased; ++i)
      screws_[static_cast<size_t>(i)]->transform()->SetPosition({60.0f + 2 * i, 60, 0});
    Physics2D::SyncTransforms();  // the move itself is not step cost (bare moves untimed too)
  }
  void Step() override { Physics2D::Simulate(kDt); }
  int Awake() const override { return physics::GetStats().awake; }

 private:
  std::vector<GameObject*> screws_;
};

// Bare Box2D with the settings our wrapper uses.
class Bare : public Scenario {
 public:
  explicit Bare(bool partitioned, size_t plates = kLayers * kPlatesPerLayer) {
    LoadProject();
    const BoardLayout& b = HeavyBoard();
    int worlds = partitioned ? kLayers : 1;
    for (int i = 0; i < worlds; ++i) worlds_.push_back(std::make_unique<b2World>(b2Vec2(0, -9.81f)));
    auto bits = [](int layer) -> uint16 { return static_cast<uint16>(layer == 0 ? 0x8000 : 1u << (layer - 1)); };
    auto filter = [&](int layer) {
      b2Filter f;
      if (partitioned) return f;  // one layer (plus screws) per world: no filtering needed
      f.categoryBits = bits(layer);
      f.maskBits = layer == 0 ? 0x7FFF : static_cast<uint16>(bits(layer) | 0x8000);
      return f;
    };
    if (!partitioned) {
      // A direct port keeps the board and its hole triggers in the world too.
      b2BodyDef bd;
      b2Body* board = worlds_[0]->CreateBody(&bd);
      b2PolygonShape box;
      box.SetAsBox(5, 8);
      b2FixtureDef fd;
      fd.shape = &box;
      fd.isSensor = true;
      fd.filter.categoryBits = 0x4000;  // shares a bit; collides with nothing
      fd.filter.maskBits = 0;
      board->CreateFixture(&fd);
      for (Vec2 h : b.boardHoles) {
        b2CircleShape c;
        c.m_p.Set(h.x, h.y);
        c.m_radius = kHole;
        fd.shape = &c;
        board->CreateFixture(&fd);
      }
    }
    for (const PlateLayout& p : Plates(b, plates)) {
      b2World* w = worlds_[partitioned ? static_cast<size_t>(p.layer - 1) : 0].get();
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.position.Set(p.pos.x, p.pos.y);
      bd.angle = p.deg * kDeg2Rad;
      bd.linearDamping = 0.3f;
      bd.angularDamping = 4;
      b2Body* body = w->CreateBody(&bd);
      b2FixtureDef fd;
      fd.density = 1;
      fd.friction = 0.3f;
      fd.filter = filter(p.layer);
      for (auto& piece : physics::DecomposePaths(p.Paths())) {
        b2Vec2 pts[b2_maxPolygonVertices];
        for (size_t i = 0; i < piece.size(); ++i) pts[i].Set(piece[i].x, piece[i].y);
        b2PolygonShape s;
        s.Set(pts, static_cast<int32>(piece.size()));
        s.m_radius = 0.005f;
        fd.shape = &s;
        body->CreateFixture(&fd);
      }
      for (Vec2 h : p.holes) {
        b2CircleShape c;
        c.m_p.Set(h.x, h.y);
        c.m_radius = kHole;
        b2FixtureDef sd;
        sd.shape = &c;
        sd.isSensor = true;
        sd.density = 0;
        sd.filter = filter(p.layer);
        body->CreateFixture(&sd);
      }
    }
    screws_.resize(b.screws.size());
    for (auto& w : worlds_)
      for (size_t i = 0; i < b.screws.size(); ++i) {
        b2BodyDef bd;
        bd.position.Set(b.screws[i].x, b.screws[i].y);
        b2Body* s = w->CreateBody(&bd);
        b2CircleShape c;
        c.m_radius = kScrew;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.friction = 0;
        fd.filter = filter(0);
        s->CreateFixture(&fd);
        screws_[i].push_back(s);
      }
  }
  void Release() override {
    for (int i = 0; i < kReleased; ++i)
      for (b2Body* s : screws_[static_cast<size_t>(i)]) {
        for (b2ContactEdge* ce = s->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
        s->SetTransform(b2Vec2(60.0f + 2 * i, 60), 0);
      }
  }
  void Step() override {
    for (auto& w : worlds_) w->Step(kDt, 8, 3);
  }
  int Awake() const override {
    int n = 0;
    for (auto& w : worlds_)
      for (b2Body* b = w->GetBodyList(); b; b = b->GetNext())
        n += b->GetType() == b2_dynamicBody && b->IsAwake() && b->IsEnabled();
    return n;
  }

 private:
  std::vector<std::unique_ptr<b2World>> worlds_;
  std::vector<std::vector<b2Body*>> screws_;
};

enum class Phase { Rest, Falling, Fallen };

template <class Make>
void StepCost(benchmark::State& state, Make make, Phase phase, double goalP95Us = 0) {
  const int runLength = phase == Phase::Falling ? 67 : 200;
  std::vector<double> samples;
  std::unique_ptr<Scenario> s;
  int inRun = runLength;
  for (auto _ : state) {
    if (inRun == runLength) {
      state.PauseTiming();
      s.reset();
      s = make();
      for (int i = 0; i < 150; ++i) s->Step();  // settle
      if (phase != Phase::Rest) s->Release();
      if (phase == Phase::Fallen)
        for (int i = 0; i < 333; ++i) s->Step();
      inRun = 0;
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    s->Step();
    auto t1 = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    ++inRun;
    if (inRun == runLength) state.counters["awake_at_end"] = s->Awake();
  }
  s.reset();
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p95_us"] = at(0.95);
  state.counters["max_us"] = samples.back();
  if (goalP95Us > 0) state.counters["goal_p95_us"] = goalP95Us;
}

void Register() {
  struct P {
    const char* name;
    Phase phase;
    int iterations;
  } phases[] = {{"Rest", Phase::Rest, 400}, {"Falling", Phase::Falling, 67 * 6}, {"Fallen", Phase::Fallen, 400}};
  struct B {
    const char* name;
    std::unique_ptr<Scenario> (*make)(size_t);
  } builds[] = {{"Ours", [](size_t n) -> std::unique_ptr<Scenario> { return std::make_unique<Ours>(n); }},
                {"BarePart", [](size_t n) -> std::unique_ptr<Scenario> { return std::make_unique<Bare>(true, n); }},
                {"BareOne", [](size_t n) -> std::unique_ptr<Scenario> { return std::make_unique<Bare>(false, n); }}};
  const size_t all = HeavyBoard().plates.size();
  for (auto& p : phases)
    for (auto& b : builds)
      benchmark::RegisterBenchmark((std::string("HeavyBoardStep/") + p.name + "/" + b.name).c_str(),
                                   [p, b, all](benchmark::State& st) {
                                     StepCost(
                                         st, [&] { return b.make(all); }, p.phase);
                                   })
          ->Iterations(p.iterations)
          ->Unit(benchmark::kMicrosecond);
  // Falling plates on smaller boards (the lowest layers of the same board): how the step grows.
  for (size_t n : {30, 40, 60})
    for (auto& b : builds)
      benchmark::RegisterBenchmark((std::string("FallingPlates/") + std::to_string(n) + "/" + b.name).c_str(),
                                   [n, b](benchmark::State& st) {
                                     // The goal for falling plates: a p95 step of 4 ms with 40 plates falling,
                                     // for the game's own world (the bare worlds are the comparison).
                                     const bool ours = std::string(b.name) == "Ours";
                                     StepCost(
                                         st, [&] { return b.make(n); }, Phase::Falling, n == 40 && ours ? 4000 : 0);
                                   })
          ->Iterations(67 * 6)
          ->Unit(benchmark::kMicrosecond);
}

// ----- area queries on the settled heavy board: the clearance check of every board hole
// (what the no-moves watch runs), one fresh query each.

void ClearanceQueries(benchmark::State& state) {
  Ours board;
  for (int i = 0; i < 150; ++i) board.Step();
  const auto& holes = HeavyBoard().boardHoles;
  size_t found = 0;
  for (auto _ : state) {
    for (Vec2 h : holes) found += Physics2D::OverlapCircleAll(h, 0.375f).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["queries"] = static_cast<double>(holes.size());
}
BENCHMARK(ClearanceQueries)->Unit(benchmark::kMicrosecond);

// ----- decomposition per plate shape (uncached)

void Decompose(benchmark::State& state, std::vector<std::vector<Vec2>> paths) {
  Log::SetEchoToStderr(false);
  size_t pieces = 0;
  for (auto _ : state) {
    ClearTriangulationCache();
    physics::ClearDecompositionCache();
    auto out = physics::DecomposePaths(paths);
    pieces = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}

void DecomposeHeavyBoard(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  for (auto _ : state) {
    ClearTriangulationCache();
    physics::ClearDecompositionCache();
    for (auto& p : HeavyBoard().plates) benchmark::DoNotOptimize(physics::DecomposePaths(p.Paths()));
  }
  state.counters["plates"] = static_cast<double>(HeavyBoard().plates.size());
}

const bool registered = [] {
  Register();
  auto withHoles = [](std::vector<Vec2> outline, std::vector<Vec2> holes) {
    std::vector<std::vector<Vec2>> p{std::move(outline)};
    for (Vec2 h : holes) p.push_back(Circle16(kHole, h));
    return p;
  };
  benchmark::RegisterBenchmark("Decompose/ThinPlateHoleCutsEdge", Decompose,
                               withHoles(RectPath(4, 0.6f), {{1.2f, -0.25f}, {-1.2f, 0}}))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Decompose/SymmetricSquare4Holes", Decompose,
                               withHoles(RectPath(3, 3), {{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}}))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(
      "Decompose/LWith3Holes", Decompose,
      withHoles({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {{0.5f, 2.4f}, {2.4f, 0.5f}, {0.5f, 0.5f}}))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Decompose/RoundedBar40Points3Holes", Decompose,
                               withHoles(RoundedBar(5, 0.6f, 19), {{-2.2f, 0}, {2.2f, 0}, {0, 0}}))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Decompose/HeavyBoardAllPlates", DecomposeHeavyBoard)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
// The wrapper's own work per step on the settled heavy board: polling components for changes
// and syncing moved transforms (Simulate does this before stepping).
namespace {
void WrapperSyncPerStep(benchmark::State& state) {
  Ours board;
  for (int i = 0; i < 150; ++i) board.Step();
  for (auto _ : state) Physics2D::SyncTransforms();
}
BENCHMARK(WrapperSyncPerStep)->Unit(benchmark::kMicrosecond);
}  // namespace
