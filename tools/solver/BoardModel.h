// A rule-level model of a stage board for the level checker's search: plates as outlines with
// holes on layers, screws in board holes ("spots"), keys, locked holes. A move lifts a screw
// and drives it into a free spot that every plate over it leaves clear or has a hole lined up
// with; a plate with no screw in any of its holes falls; a plate left on one screw swings
// towards hanging below it, along the board's gravity (aslant on a tilted phone), and stops at
// the first screw in its way. The model knows nothing of the game: the checker fills it from a
// live board and confirms every sequence it finds in the real physics.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace solver {

using engine::Vec2;

struct ModelPlate {
  int layer = 0;
  std::vector<Vec2> outline;  // world points, closed
  std::vector<Vec2> holes;    // world centres of the plate's holes
};

struct ModelKey {
  Vec2 at;
  int screw = -1;  // index of the screw it unlocks
};

struct Board {
  std::vector<ModelPlate> plates;
  std::vector<Vec2> spots;        // board holes
  std::vector<bool> spotLocked;   // locked board holes
  std::vector<int> screwSpot;     // spot of each screw
  std::vector<bool> screwLocked;  // screws waiting for a key
  std::vector<ModelKey> keys;
  std::vector<bool> fallen;  // plates already off the board (left out of every rule)
  Vec2 down{0, -1};          // direction of gravity (any length): plates hang and fall along it
};

struct Move {
  int screw = -1;
  int to = -1;  // spot
};

struct SolveOptions {
  long maxNodes = 200000;
  float weight = 2.0f;  // weight of the estimate: 1 is A*, more is greedier and quicker
  // First moves not to try, as (spot of the screw, spot it goes to).
  std::vector<std::pair<int, int>> bannedFirst;
};

struct SolveResult {
  bool solved = false;
  std::vector<Move> moves;
  long expanded = 0;
  long generated = 0;
};

// The board after a sequence of moves, with the plates that fell at each move.
class Simulation {
 public:
  explicit Simulation(const Board& board);

  // Spots a screw could be driven into now (free, unlocked, clear or lined up).
  std::vector<int> OpenSpots() const;
  // Moves of screws that pin a plate into open spots; with `oneGround` the spots no plate
  // touches count once (they are alike for the search).
  std::vector<Move> Moves(bool oneGround = true) const;
  // Whether the move is allowed now.
  bool Legal(Move m) const;
  // Applies a legal move: plates with no screw fall, plates on one screw swing.
  void Apply(Move m);

  // Whether a swing since the start came to rest where the model cannot tell for sure (a plate
  // upright on its pin, nearly balanced on a screw below it, or caught by a corner): the
  // checker plays the moves up to there for real before it trusts the model further.
  bool Unsure() const { return unsure_; }
  // The angle (radians, counter-clockwise) a plate has turned since the start.
  float Turned(int plate) const { return turned_[plate]; }

  bool Won() const;
  int PlatesLeft() const;
  int PinningScrews() const;
  bool Pins(int screw) const;
  std::string Signature() const;
  const Board& board() const { return b_; }

 private:
  enum Cover : uint8_t { Clear, Lined, Blocked };
  Cover CoverOf(int plate, Vec2 p) const;
  int PinsOf(int plate) const;
  void Settle(Vec2 movedFrom);
  void Hang(int plate, int pivotSpot);
  Vec2 Down() const;  // gravity as a unit vector
  // The turn (radians, at most maxTurn) after which the plate, turning by `dir` (+1
  // counter-clockwise) round the pivot, first comes within `radius` of point q; -1 for never.
  static float ContactTurn(const ModelPlate& pl, Vec2 pivot, float reach, Vec2 q, float dir, float maxTurn,
                           float radius);

  Board b_;
  std::vector<float> turned_;  // per plate: the angle it has turned since the start
  std::vector<bool> resting_;  // per plate: stopped against a screw short of hanging free
  bool unsure_ = false;
};

// Best-first search over the model from the board as given.
SolveResult Solve(const Board& board, const SolveOptions& opt = {});

// Signed distance from p to the polygon's edge, negative inside.
float SignedDistance(Vec2 p, const std::vector<Vec2>& poly);

}  // namespace solver
