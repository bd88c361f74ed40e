// The board model's swing against the real board: a plate left on one screw turns as far as
// the model says, whether it hangs free (straight down or along a tilted gravity) or comes to
// rest against a screw in its way.
#include <cmath>

#include "game/board/BoardHarness.h"
#include "tools/solver/BoardFromGame.h"
#include "tools/solver/BoardModel.h"

using namespace boardtest;
using engine::Vec2;

namespace {

bool Gone(game::ElementPlate* p) { return p->transform()->position().y < -9.0f; }

int SpotAt(const solver::Board& b, Vec2 p) {
  for (size_t k = 0; k < b.spots.size(); ++k)
    if (Vec2::Distance(b.spots[k], p) < 0.05f) return static_cast<int>(k);
  return -1;
}

struct SwingCase {
  const char* stage;
  float tilt;       // sideways gravity, as a share of g
  float turnAbout;  // degrees the plate turns on the real board, roughly
};

const SwingCase kSwingCases[] = {
    {"two_screws", 0, 90},       // hangs straight down
    {"two_screws", 0.25f, 104},  // hangs along gravity tilted right
    {"two_screws", -0.25f, 76},  // and tilted left
    {"swing_stop", 0, 45},       // stops against the screw below
    {"swing_stop", 0.25f, 45},   // there too on a tilted phone
};

class SwingMatchesPhysics : public BoardTest, public ::testing::WithParamInterface<SwingCase> {};

// The left screw goes to a free hole: the plate swings round its right screw. The model's
// angle and the real one agree within 3 degrees, and the model's holes follow the plate.
TEST_P(SwingMatchesPhysics, EachCase) {
  const SwingCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << c.stage << " tilted " << c.tilt);
  if (c.tilt != 0) {
    engine::Device::SetMobile(true);
    game::GameData::GetData<game::DataTutorial>().DoneTutorial(game::Tutorial::FeatureScreen);
    engine::Input::FeedAcceleration({c.tilt, 0, -1});
  }
  Start(c.stage);
  Frames(30);
  game::ElementPlate* plate = Plate("Plate1");
  ASSERT_NE(plate, nullptr);
  const float before = plate->transform()->rotation();

  solver::Board board = solver::ReadBoard(*gc, &Gone).board;
  board.down = {c.tilt, -1};
  ASSERT_EQ(board.plates.size(), 1u);
  solver::Simulation sim(board);
  int screw = -1;
  for (size_t s = 0; s < board.screwSpot.size(); ++s)
    if (Vec2::Distance(board.spots[board.screwSpot[s]], {-1, 2}) < 0.05f) screw = static_cast<int>(s);
  const int to = SpotAt(board, {-3.5f, 4.5f});
  ASSERT_GE(screw, 0);
  ASSERT_GE(to, 0);
  ASSERT_TRUE(sim.Legal({screw, to}));
  sim.Apply({screw, to});
  EXPECT_FALSE(sim.Unsure());
  EXPECT_EQ(sim.PlatesLeft(), 1);

  Move({-1, 2}, {-3.5f, 4.5f});
  Frames(240);
  const float real = plate->transform()->rotation() - before;
  const float model = sim.Turned(0) * 180 / static_cast<float>(M_PI);
  EXPECT_NEAR(real, c.turnAbout, 8) << "the fixture no longer shows the case";
  EXPECT_NEAR(model, real, 3);

  // The plate's holes in the model lie where the real plate carries them.
  solver::Board after = solver::ReadBoard(*gc, &Gone).board;
  ASSERT_EQ(after.plates[0].holes.size(), sim.board().plates[0].holes.size());
  for (Vec2 h : after.plates[0].holes) {
    float nearest = 1e9f;
    for (Vec2 m : sim.board().plates[0].holes) nearest = std::min(nearest, Vec2::Distance(h, m));
    EXPECT_LT(nearest, 0.12f);
  }
}
INSTANTIATE_TEST_SUITE_P(BoardTest, SwingMatchesPhysics, ::testing::ValuesIn(kSwingCases));

}  // namespace
