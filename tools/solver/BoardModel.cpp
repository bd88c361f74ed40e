#include "tools/solver/BoardModel.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_set>

namespace solver {

namespace {

// The board controller's tolerances (GameCfg and GameController): a hole query of radius
// 0.45, a plate clear of a circle of 0.375, plate holes lined up within 0.075.
constexpr float kClear = 0.375f;
constexpr float kLined = 0.075f;
constexpr float kHoleReach = 0.6f;     // a plate hole this near a board hole must line up with it (0.45 + 0.115)
constexpr float kScrewReach = 0.815f;  // a screw this near a board hole blocks it (0.375 + 0.44)
constexpr float kPinned = 0.2f;        // a screw this near a plate hole sits in it
constexpr float kLockReach = 0.9f;     // a tap this near a locked hole opens the unlock offer
constexpr float kHead = 0.44f;         // a screw's collider (GameCfg::radiusDefault - 0.01)
constexpr float kKeyRadius = 0.4f;     // a key's trigger circle

Vec2 Centroid(const std::vector<Vec2>& poly) {
  double a = 0, cx = 0, cy = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
    double c = static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    a += c;
    cx += (p.x + q.x) * c;
    cy += (p.y + q.y) * c;
  }
  if (std::fabs(a) < 1e-9) return poly.empty() ? Vec2{} : poly[0];
  return {static_cast<float>(cx / (3 * a)), static_cast<float>(cy / (3 * a))};
}

Vec2 Rotate(Vec2 p, Vec2 pivot, float c, float s) {
  Vec2 d = p - pivot;
  return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

}  // namespace

float SignedDistance(Vec2 p, const std::vector<Vec2>& poly) {
  float best = 1e9f;
  bool inside = false;
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % n];
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x > p.x) inside = !inside;
    }
    Vec2 d = b - a;
    float len2 = d.SqrLength();
    float t = len2 > 0 ? std::clamp(Vec2::Dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, Vec2::Distance(p, a + d * t));
  }
  return inside ? -best : best;
}

Simulation::Simulation(const Board& board)
    : b_(board), turned_(board.plates.size(), 0.0f), resting_(board.plates.size(), false) {
  b_.fallen.resize(b_.plates.size(), false);
  b_.spotLocked.resize(b_.spots.size(), false);
  b_.screwLocked.resize(b_.screwSpot.size(), false);
}

Simulation::Cover Simulation::CoverOf(int plate, Vec2 p) const {
  const ModelPlate& pl = b_.plates[plate];
  bool lined = false;
  for (Vec2 h : pl.holes) {
    float d = Vec2::Distance(h, p);
    if (d < kLined)
      lined = true;
    else if (d < kHoleReach)
      return Blocked;
  }
  if (lined) return Lined;
  return SignedDistance(p, pl.outline) < kClear ? Blocked : Clear;
}

std::vector<int> Simulation::OpenSpots() const {
  std::vector<int> open;
  for (size_t k = 0; k < b_.spots.size(); ++k) {
    if (b_.spotLocked[k]) continue;
    Vec2 p = b_.spots[k];
    bool ok = true;
    for (size_t s = 0; s < b_.screwSpot.size() && ok; ++s)
      if (Vec2::Distance(b_.spots[b_.screwSpot[s]], p) < kScrewReach) ok = false;
    for (size_t q = 0; q < b_.plates.size() && ok; ++q)
      if (!b_.fallen[q] && CoverOf(static_cast<int>(q), p) == Blocked) ok = false;
    if (ok) open.push_back(static_cast<int>(k));
  }
  return open;
}

bool Simulation::Pins(int screw) const {
  Vec2 p = b_.spots[b_.screwSpot[screw]];
  for (size_t q = 0; q < b_.plates.size(); ++q) {
    if (b_.fallen[q]) continue;
    for (Vec2 h : b_.plates[q].holes)
      if (Vec2::Distance(h, p) < kPinned) return true;
  }
  return false;
}

std::vector<Move> Simulation::Moves(bool oneGround) const {
  std::vector<int> open = OpenSpots();
  // Spots that no plate touches at all are alike for now: offer only the first.
  std::vector<int> targets;
  bool groundTaken = false;
  for (int k : open) {
    bool ground = oneGround;
    for (size_t q = 0; q < b_.plates.size() && ground; ++q)
      if (!b_.fallen[q] && CoverOf(static_cast<int>(q), b_.spots[k]) != Clear) ground = false;
    if (ground) {
      if (groundTaken) continue;
      groundTaken = true;
    }
    targets.push_back(k);
  }
  std::vector<Move> moves;
  for (size_t s = 0; s < b_.screwSpot.size(); ++s) {
    if (b_.screwLocked[s] || !Pins(static_cast<int>(s))) continue;
    Vec2 from = b_.spots[b_.screwSpot[s]];
    bool nearLock = false;
    for (size_t k = 0; k < b_.spots.size(); ++k)
      if (b_.spotLocked[k] && Vec2::Distance(b_.spots[k], from) < kLockReach) nearLock = true;
    if (nearLock) continue;
    for (int k : targets)
      if (k != b_.screwSpot[s]) moves.push_back({static_cast<int>(s), k});
  }
  return moves;
}

bool Simulation::Legal(Move m) const {
  if (m.screw < 0 || m.screw >= static_cast<int>(b_.screwSpot.size()) || b_.screwLocked[m.screw]) return false;
  if (m.to == b_.screwSpot[m.screw]) return false;
  for (int k : OpenSpots())
    if (k == m.to) return true;
  return false;
}

int Simulation::PinsOf(int plate) const {
  int n = 0;
  for (int spot : b_.screwSpot) {
    Vec2 p = b_.spots[spot];
    for (Vec2 h : b_.plates[plate].holes)
      if (Vec2::Distance(h, p) < kPinned) {
        ++n;
        break;
      }
  }
  return n;
}

float Simulation::ContactTurn(const ModelPlate& pl, Vec2 pivot, float reach, Vec2 q, float dir, float maxTurn,
                              float radius) {
  const float r = Vec2::Distance(q, pivot);
  if (r < 1e-3f || r > reach + radius) return -1;
  // The plate turns by `dir * t`; in the plate's own frame the point turns the other way, on a
  // circle of radius r round the pivot. The distance to the outline changes by at most r per
  // radian of turn, so a step of (distance - radius) / r cannot pass a contact.
  auto distAt = [&](float t) {
    return SignedDistance(Rotate(q, pivot, std::cos(-dir * t), std::sin(-dir * t)), pl.outline);
  };
  const float d0 = distAt(0);
  if (d0 < 0) return -1;  // inside the outline: in one of its cut-out holes
  constexpr float kMinStep = 0.002f;
  bool leaving = false;
  if (d0 <= radius) {
    // Touching already: it blocks the turn unless the turn moves the plate away from it.
    if (distAt(0.01f) < d0) return 0;
    leaving = true;
  }
  float t = 0;
  for (int i = 0; i < 2000 && t <= maxTurn; ++i) {
    float d = distAt(t) - radius;
    if (leaving) {
      if (d > 0) leaving = false;
      t += 0.01f;
      continue;
    }
    if (d <= 1e-3f) return t;
    t += std::max(d / r, kMinStep);
  }
  return -1;
}

void Simulation::Hang(int plate, int pivotSpot) {
  ModelPlate& pl = b_.plates[plate];
  const Vec2 pivot = b_.spots[pivotSpot];
  resting_[plate] = false;
  Vec2 c = Centroid(pl.outline) - pivot;
  if (c.Length() < 0.15f) return;  // pinned at its centre: it stays as it is
  float now = std::atan2(c.y, c.x);
  float want = std::atan2(b_.down.y, b_.down.x);
  float a = std::remainder(want - now, 2 * static_cast<float>(M_PI));
  if (std::fabs(a) < 0.02f) return;
  // Standing on its pin, upright: which way it tips is up to the physics.
  if (std::fabs(a) > static_cast<float>(M_PI) - 0.05f) unsure_ = true;
  const float dir = a > 0 ? 1.0f : -1.0f;
  float reach = 0;
  for (Vec2 p : pl.outline) reach = std::max(reach, Vec2::Distance(p, pivot));
  // The plate sweeps towards hanging along gravity and stops at the first screw in its way
  // (every plate collides with every screw, whatever the layers).
  float turn = std::fabs(a);
  float orbit = 0;  // distance from the pivot of the screw it stops at
  for (int spot : b_.screwSpot) {
    Vec2 q = b_.spots[spot];
    if (spot == pivotSpot || Vec2::Distance(q, pivot) < kPinned) continue;
    float t = ContactTurn(pl, pivot, reach, q, dir, turn, kHead);
    if (t >= 0 && t < turn) {
      turn = t;
      orbit = Vec2::Distance(q, pivot);
      resting_[plate] = true;
    }
  }
  if (resting_[plate]) {
    // A screw almost straight below the pin leaves the plate nearly balanced on it, and one at
    // the far edge of the plate's reach only grazes a corner, which may slip past it: the
    // physics decides both.
    if (std::fabs(a) - turn < 0.09f || orbit > reach + kHead - 0.15f) unsure_ = true;
  }
  if (turn < 1e-4f) return;
  const float cs = std::cos(dir * turn), sn = std::sin(dir * turn);
  if (!resting_[plate]) {
    // A free swing runs past straight down and back: it sweeps the disc round the pivot below
    // it, and sets off the keys there.
    const Vec2 down = Down();
    for (ModelKey& k : b_.keys)
      if (k.screw >= 0 && Vec2::Distance(k.at, pivot) < reach + 0.2f && Vec2::Dot(k.at - pivot, down) > -0.5f) {
        b_.screwLocked[k.screw] = false;
        k.screw = -1;
      }
  } else {
    // Stopped by a screw: it sets off only the keys it passes on the way there.
    for (ModelKey& k : b_.keys)
      if (k.screw >= 0) {
        float t = ContactTurn(pl, pivot, reach, k.at, dir, turn, kKeyRadius);
        if (t >= 0 && t <= turn) {
          b_.screwLocked[k.screw] = false;
          k.screw = -1;
        }
      }
  }
  for (Vec2& p : pl.outline) p = Rotate(p, pivot, cs, sn);
  for (Vec2& h : pl.holes) h = Rotate(h, pivot, cs, sn);
  turned_[plate] += dir * turn;
}

Vec2 Simulation::Down() const {
  float len = b_.down.Length();
  return len > 1e-6f ? b_.down * (1.0f / len) : Vec2{0, -1};
}

void Simulation::Settle(Vec2 movedFrom) {
  for (size_t q = 0; q < b_.plates.size(); ++q) {
    if (b_.fallen[q]) continue;
    bool held = false;
    for (Vec2 h : b_.plates[q].holes)
      if (Vec2::Distance(h, movedFrom) < kPinned) held = true;
    // A plate stopped against a screw swings on once that screw has gone.
    if (!held && !resting_[q]) continue;
    int pins = PinsOf(static_cast<int>(q));
    if (pins == 0) {
      b_.fallen[q] = true;
      // The plate falls along gravity: it sets off every key in its path. Across the fall
      // the plate spans [lo, hi]; a key is in the path where it lies across that span and
      // below the plate's top.
      const Vec2 down = Down(), across{-down.y, down.x};
      float lo = 1e9f, hi = -1e9f, top = -1e9f;
      for (Vec2 p : b_.plates[q].outline) {
        float a = Vec2::Dot(p, across);
        lo = std::min(lo, a), hi = std::max(hi, a), top = std::max(top, -Vec2::Dot(p, down));
      }
      for (ModelKey& k : b_.keys)
        if (float a = Vec2::Dot(k.at, across);
            k.screw >= 0 && a > lo - 0.2f && a < hi + 0.2f && -Vec2::Dot(k.at, down) < top) {
          b_.screwLocked[k.screw] = false;
          k.screw = -1;
        }
    } else if (pins == 1) {
      for (int spot : b_.screwSpot)
        for (Vec2 h : b_.plates[q].holes)
          if (Vec2::Distance(h, b_.spots[spot]) < kPinned) {
            Hang(static_cast<int>(q), spot);
            goto next;
          }
    next:;
    }
  }
}

void Simulation::Apply(Move m) {
  Vec2 from = b_.spots[b_.screwSpot[m.screw]];
  b_.screwSpot[m.screw] = m.to;
  Settle(from);
}

bool Simulation::Won() const { return PlatesLeft() == 0; }

int Simulation::PlatesLeft() const {
  int n = 0;
  for (bool f : b_.fallen) n += f ? 0 : 1;
  return n;
}

int Simulation::PinningScrews() const {
  int n = 0;
  for (size_t s = 0; s < b_.screwSpot.size(); ++s) n += Pins(static_cast<int>(s)) ? 1 : 0;
  return n;
}

std::string Simulation::Signature() const {
  // Screws are alike except for their locks: the occupied spots, the locked ones, the plates
  // down and the angle each plate has turned (to a degree).
  const size_t n = b_.spots.size();
  std::string sig(n + 2 * b_.plates.size(), '\0');
  for (size_t s = 0; s < b_.screwSpot.size(); ++s) sig[b_.screwSpot[s]] = b_.screwLocked[s] ? 2 : 1;
  for (size_t q = 0; q < b_.plates.size(); ++q) {
    int deg = 0xffff;
    if (!b_.fallen[q]) {
      deg = static_cast<int>(std::lround(turned_[q] * 180 / static_cast<float>(M_PI))) % 360;
      if (deg < 0) deg += 360;
    }
    sig[n + 2 * q] = static_cast<char>(deg & 0xff);
    sig[n + 2 * q + 1] = static_cast<char>(deg >> 8);
  }
  return sig;
}

SolveResult Solve(const Board& board, const SolveOptions& opt) {
  struct Node {
    int parent;
    Move move;
    int g;
  };
  struct Open {
    float f;
    int h;
    int id;
    bool operator<(const Open& o) const {
      if (f != o.f) return f > o.f;
      if (h != o.h) return h > o.h;
      return id > o.id;
    }
  };
  SolveResult res;
  Simulation root(board);
  std::vector<Node> nodes{{-1, {}, 0}};
  std::priority_queue<Open> open;
  std::unordered_set<std::string> seen{root.Signature()};
  open.push({0, root.PinningScrews(), 0});
  auto path = [&](int id) {
    std::vector<Move> moves;
    for (; nodes[id].parent >= 0; id = nodes[id].parent) moves.push_back(nodes[id].move);
    std::reverse(moves.begin(), moves.end());
    return moves;
  };
  if (root.Won()) {
    res.solved = true;
    return res;
  }
  while (!open.empty() && res.expanded < opt.maxNodes) {
    Open top = open.top();
    open.pop();
    ++res.expanded;
    Simulation sim(root);
    for (const Move& m : path(top.id)) sim.Apply(m);
    for (const Move& m : sim.Moves()) {
      if (top.id == 0 && std::find(opt.bannedFirst.begin(), opt.bannedFirst.end(),
                                   std::make_pair(sim.board().screwSpot[m.screw], m.to)) != opt.bannedFirst.end())
        continue;
      Simulation child(sim);
      child.Apply(m);
      if (!seen.insert(child.Signature()).second) continue;
      ++res.generated;
      nodes.push_back({top.id, m, nodes[top.id].g + 1});
      int id = static_cast<int>(nodes.size()) - 1;
      if (child.Won()) {
        res.solved = true;
        res.moves = path(id);
        return res;
      }
      int h = child.PinningScrews();
      // Each pinning screw moves at least once; a plate still up costs a little on top, so
      // that of two boards with as many pins the one with fewer plates comes first.
      float f = static_cast<float>(nodes[id].g) + opt.weight * (h + 0.25f * child.PlatesLeft());
      open.push({f, h, id});
    }
  }
  return res;
}

}  // namespace solver
