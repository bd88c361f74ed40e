// The level checker's rule-level board model: which holes a screw may go to, what falls and
// swings after a move, keys, and the search over it.
#include <gtest/gtest.h>

#include "tools/solver/BoardModel.h"

using solver::Board;
using solver::ModelPlate;
using solver::Move;
using solver::Simulation;
using solver::Vec2;

namespace {

ModelPlate Rect(float x0, float y0, float x1, float y1, std::vector<Vec2> holes, int layer = 1) {
  return {layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, std::move(holes)};
}

// A bar from x -1.5 to 1.5 at y 2 on screws at both ends, over a board with free holes.
Board Bar(std::vector<Vec2> freeHoles) {
  Board b;
  b.spots = {{-1, 2}, {1, 2}};
  for (Vec2 h : freeHoles) b.spots.push_back(h);
  b.screwSpot = {0, 1};
  b.plates = {Rect(-1.5f, 1.5f, 1.5f, 2.5f, {{-1, 2}, {1, 2}})};
  return b;
}

bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST(BoardModel, HolesOpenOnlyWhereEveryPlateOverThemIsClearOrLinedUp) {
  struct Case {
    const char* what;
    Vec2 hole;
    bool open;
  };
  const Case cases[] = {
      {"open ground", {0, -3}, true},
      {"under the bar's solid part", {0, 2}, false},
      {"just past the bar's edge, within 0.375", {0, 2.8f}, false},
      {"clear of the bar's edge", {0, 3.0f}, true},
      {"beside a screw", {-1, 1.3f}, false},
  };
  for (const Case& c : cases) {
    Simulation sim(Bar({c.hole}));
    EXPECT_EQ(Has(sim.OpenSpots(), 2), c.open) << c.what;
  }
  // A plate hole lined up with the board hole lets the screw in; one 0.3 off blocks it.
  Board b = Bar({{0, -3}});
  b.plates.push_back(Rect(-1, -3.5f, 1, -2.5f, {{0, -3}}, 2));
  EXPECT_TRUE(Has(Simulation(b).OpenSpots(), 2));
  b.plates[1].holes = {{0.3f, -3}};
  EXPECT_FALSE(Has(Simulation(b).OpenSpots(), 2));
  // A locked board hole takes nothing.
  b = Bar({{0, -3}});
  b.spotLocked = {false, false, true};
  EXPECT_FALSE(Has(Simulation(b).OpenSpots(), 2));
}

TEST(BoardModel, PlateSwingsOnItsLastScrewAndFallsWithoutOne) {
  Simulation sim(Bar({{3, -3}, {-3, -3}, {1, 0.5f}}));
  // (1, 0.5) lies below the right screw: open while the bar lies flat.
  ASSERT_TRUE(Has(sim.OpenSpots(), 4));
  sim.Apply({0, 2});  // the left screw goes: the bar hangs from (1, 2) over (1, 0.5)
  EXPECT_EQ(sim.PlatesLeft(), 1);
  EXPECT_FALSE(Has(sim.OpenSpots(), 4));
  EXPECT_TRUE(Has(sim.OpenSpots(), 0));  // the hole the left screw left
  sim.Apply({1, 3});
  EXPECT_TRUE(sim.Won());
  EXPECT_TRUE(Has(sim.OpenSpots(), 4));
}

// On a tilted phone a plate left on one screw hangs along the tilted gravity, not straight
// down: the holes it covers are others.
TEST(BoardModel, PlateHangsAlongTheBoardsGravity) {
  struct Case {
    const char* what;
    Vec2 down;
    bool belowOpen, aslantOpen;  // (1, 0.5) straight below the pivot, (2.06, 0.94) at 45 degrees
  };
  const Case cases[] = {
      {"upright", {0, -1}, false, true},
      {"gravity of any length", {0, -9.8f}, false, true},
      {"tilted 45 degrees right", {1, -1}, true, false},
      {"tilted 45 degrees left", {-1, -1}, true, true},
  };
  for (const Case& c : cases) {
    Board b = Bar({{3, -3}, {1, 0.5f}, {2.06f, 0.94f}});
    b.down = c.down;
    Simulation sim(b);
    sim.Apply({0, 2});  // the bar hangs from (1, 2)
    EXPECT_EQ(Has(sim.OpenSpots(), 3), c.belowOpen) << c.what;
    EXPECT_EQ(Has(sim.OpenSpots(), 4), c.aslantOpen) << c.what;
  }
}

// A bar left on its right screw swings towards hanging down and rests against the screw in its
// way, (0.78, 0.38), about 47 degrees round: the holes it covers and frees follow the rested
// angle, a key past the rest stays put, and once the stopping screw goes it swings on.
TEST(BoardModel, SwingStopsAgainstAScrewInItsWay) {
  // Spots: 2 and 3 far free holes; 4 the stopping screw; 5 on the 45-degree line 1.5 from the
  // pivot (under the rested bar, clear of a bar hanging straight down).
  Board b = Bar({{3, -3}, {-3, -3}, {0.78f, 0.38f}, {-0.06f, 0.94f}});
  b.screwSpot.push_back(4);
  b.screwLocked.assign(3, false);
  b.spots.push_back({3, 0});  // a locked screw holding a plate of its own
  b.screwSpot.push_back(6);
  b.screwLocked.push_back(true);
  b.plates.push_back(Rect(2.5f, -0.5f, 3.5f, 0.5f, {{3, 0}}, 2));
  b.keys.push_back({{1.17f, 0.01f}, 3});  // 2 below the pivot, 5 degrees past straight down
  Simulation sim(b);
  ASSERT_TRUE(Has(sim.OpenSpots(), 5));
  sim.Apply({0, 2});
  EXPECT_NEAR(sim.Turned(0) * 180 / M_PI, 47.2, 1.0);
  EXPECT_FALSE(sim.Unsure());
  EXPECT_FALSE(Has(sim.OpenSpots(), 5)) << "the rested bar covers it";
  EXPECT_TRUE(sim.board().screwLocked[3]) << "the key lies past where the bar stops";
  sim.Apply({2, 3});  // the stopping screw goes: the bar hangs straight down
  EXPECT_NEAR(sim.Turned(0) * 180 / M_PI, 90, 1.0);
  EXPECT_TRUE(Has(sim.OpenSpots(), 5));
  EXPECT_FALSE(sim.board().screwLocked[3]);
}

// Rests the model cannot tell for sure mark the board so the checker confirms them.
TEST(BoardModel, AmbiguousRestsAreMarkedUnsure) {
  struct Case {
    const char* what;
    Vec2 stop;  // a screw beside the swing of the bar round (1, 2)
    bool unsure;
  };
  const Case cases[] = {
      {"a screw well inside the swing", {0.78f, 0.38f}, false},
      {"nothing in the way", {-3, 4}, false},
      {"a screw almost straight below the pin", {1.81f, -0.23f}, true},
      {"a screw at the edge of the bar's reach", {-1.05f, -0.05f}, true},
  };
  for (const Case& c : cases) {
    Board b = Bar({{3, -3}, c.stop});
    b.screwSpot.push_back(3);
    Simulation sim(b);
    sim.Apply({0, 2});
    EXPECT_EQ(sim.Unsure(), c.unsure) << c.what << ": turned " << sim.Turned(0) * 180 / M_PI;
  }
  // A plate left standing upright on its pin may tip either way.
  Board b;
  b.spots = {{0, 0.5f}, {0, 2.5f}, {3, -3}};
  b.screwSpot = {0, 1};
  b.plates = {Rect(-0.5f, 0, 0.5f, 3, {{0, 0.5f}, {0, 2.5f}})};
  Simulation sim(b);
  sim.Apply({1, 2});
  EXPECT_TRUE(sim.Unsure());
}

TEST(BoardModel, FallingPlateSetsOffTheKeyBelowIt) {
  Board b = Bar({{3, -3}, {-3, -3}, {3, -5}});
  // A second plate held by a locked screw at (3, 0); the key lies below the right screw.
  b.spots.push_back({3, 0});
  b.screwSpot.push_back(5);
  b.screwLocked = {false, false, true};
  b.plates.push_back(Rect(2.5f, -0.5f, 3.5f, 0.5f, {{3, 0}}, 2));
  b.keys.push_back({{1, -1.5f}, 2});
  Simulation sim(b);
  for (const Move& m : sim.Moves()) EXPECT_NE(m.screw, 2) << "a locked screw cannot move";
  sim.Apply({0, 2});
  EXPECT_TRUE(sim.board().screwLocked[2]) << "the swing down to (1, -0.5) stops short of the key";
  sim.Apply({1, 3});
  EXPECT_FALSE(sim.board().screwLocked[2]);
  sim.Apply({2, 4});
  EXPECT_TRUE(sim.Won());
}

// Two layers: an L on top whose leg covers a spare board hole with no hole of its own there,
// a square below. The search finds a sequence the model accepts move by move.
TEST(BoardModel, SearchFindsAWinningSequence) {
  Board b;
  b.spots = {{-1, 2}, {1, 2}, {-3, -2.5f}, {-2, -1.5f}, {1, -2}, {-3, 4}};
  b.screwSpot = {0, 1, 2, 3};
  b.plates = {
      {2, {{-1.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, -2.6f}, {1.5f, -2.6f}, {1.5f, 2.5f}, {-1.5f, 2.5f}}, {{-1, 2}, {1, 2}}},
      Rect(-3.5f, -3, -1.5f, -1, {{-3, -2.5f}, {-2, -1.5f}}, 1)};
  EXPECT_FALSE(Has(Simulation(b).OpenSpots(), 4)) << "under the L's leg";
  solver::SolveResult r = solver::Solve(b);
  ASSERT_TRUE(r.solved);
  Simulation sim(b);
  for (const Move& m : r.moves) {
    ASSERT_TRUE(sim.Legal(m));
    sim.Apply(m);
  }
  EXPECT_TRUE(sim.Won());
  // Without the hole at (-3, 4) no screw has anywhere to go: the search says so.
  b.spots.pop_back();
  EXPECT_FALSE(solver::Solve(b).solved);
}

}  // namespace
