// Every shipped stage is won by its recorded solution, played through the real game as a
// player would: the start scene, GameMananger.LoadLevel, the board controller, physics and
// scripted taps. Also: level 1 stage 1 is laid out for the walk-through, a solution that
// stops short does not win, and bad solution files are reported with the stage's name.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "StageReplay.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/BoardTypes.h"
#include "game/board/Elements.h"
#include "game/board/Stages.h"

using namespace levelstest;

namespace {

// Every stage scene in the content folder ("LEVEL.STAGE.json"), in play order: each must have
// a recorded solution.
std::vector<std::string> Stages() {
  std::vector<std::string> names;
  for (const game::StageFile& s : game::StageFiles(Content() / "scenes")) names.push_back(s.name);
  return names;
}

// Every level the game offers (1 to GameCfg::MAXLEVEL) ships both its stages and nothing
// past them: a missing scene would stop a player at that level, and a player who wins the
// last level's second stage gets the last-level notice instead of a further level.
TEST(level_list, EveryLevelOfTheGameShipsBothStages) {
  std::vector<std::string> want;
  for (int l = 1; l <= game::GameCfg::MAXLEVEL; ++l)
    for (int i = 1; i <= 2; ++i) want.push_back(std::to_string(l) + "." + std::to_string(i));
  EXPECT_EQ(Stages(), want);
}

// The countdown and hard-level flag of a stage scene, and its solution's play time (s).
struct Clock {
  float countdown = 0, solution = 0;
  bool hard = false;
};

bool FindController(const nlohmann::json& objects, Clock& c) {
  for (const auto& o : objects) {
    if (o.contains("components"))
      for (const auto& comp : o.at("components"))
        if (comp.value("type", "") == "GameController") {
          c.countdown = comp.value("timeUpdate", 0.0f);
          c.hard = comp.value("hardLevel", false);
          return true;
        }
    if (o.contains("children") && FindController(o.at("children"), c)) return true;
  }
  return false;
}

// Hard levels are every fifth level's second stage and no other, each with a tighter countdown
// (against its solution's play time) than the other stages of its level and the level before.
TEST(level_list, HardLevelsAreEveryFifthLevelsSecondStageWithTheTightestClock) {
  std::map<std::string, Clock> clocks;
  for (const std::string& stage : Stages()) {
    nlohmann::json scene;
    ASSERT_TRUE(engine::ReadJsonFile(Content() / "scenes" / (stage + ".json"), scene)) << stage;
    Clock c;
    ASSERT_TRUE(FindController(scene.at("objects"), c)) << "stage " << stage << " has no GameController";
    std::string error;
    auto sol = ReadSolution(SolutionFile(stage), error);
    ASSERT_TRUE(sol) << "stage " << stage << ": " << error;
    long frames = 0;
    for (const Step& st : sol->steps) frames += st.tap ? 1 : st.wait;
    c.solution = frames * sol->frameTime;
    ASSERT_GT(c.solution, 0.0f) << stage;
    clocks[stage] = c;
  }
  for (const auto& [stage, c] : clocks) {
    int level = 0, index = 0;
    ASSERT_EQ(std::sscanf(stage.c_str(), "%d.%d", &level, &index), 2);
    EXPECT_EQ(c.hard, level % 5 == 0 && index == 2) << "stage " << stage;
    if (!c.hard) continue;
    for (const std::string& other :
         {std::to_string(level) + ".1", std::to_string(level - 1) + ".1", std::to_string(level - 1) + ".2"}) {
      if (other == stage) continue;
      auto it = clocks.find(other);
      ASSERT_NE(it, clocks.end()) << other;
      EXPECT_LT(c.countdown / c.solution, it->second.countdown / it->second.solution)
          << "hard stage " << stage << " is not timed tighter than " << other;
    }
  }
}

class StageSolution : public StageReplay, public ::testing::WithParamInterface<std::string> {};
// Test names carry "level" so that `ctest -R level` picks them all.
using level_replay = StageReplay;

TEST_P(StageSolution, WinsBeforeTheCountdownEnds) {
  const std::string stage = GetParam();
  std::string error;
  auto sol = ReadSolution(SolutionFile(stage), error);
  ASSERT_TRUE(sol) << "stage " << stage << ": " << error;
  engine::LogCapture log;
  Result r = Replay(stage, *sol);
  ASSERT_EQ(r.error, "") << "stage " << stage;
  // The stage builds and plays without warnings (missing pictures, unresolved references...).
  // Lines of the machine (no audio device) are not about the stage.
  std::string problems;
  for (auto& l : log.Lines())
    if (l.level != engine::LogLevel::Info && l.text.rfind("audio:", 0) != 0) problems += l.text + "\n";
  EXPECT_EQ(problems, "") << "stage " << stage;
  EXPECT_EQ(r.status, game::TypeStatusGame::Win)
      << "stage " << stage << ": the solution (" << sol->moves << " moves) ends with the stage "
      << (r.status == game::TypeStatusGame::Over ? "lost" : "not won") << ", " << r.timeLeft << " s left; "
      << (r.refused.empty() ? "every move was taken" : r.refused);
  EXPECT_GT(r.timeLeft, 0.0f) << "stage " << stage;
  // The countdown leaves room for a player: at least three times what the solution needs.
  EXPECT_GE(r.countdown, 3 * r.frames * sol->frameTime) << "stage " << stage;
}

INSTANTIATE_TEST_SUITE_P(levels, StageSolution, ::testing::ValuesIn(Stages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = std::string("Stage_") + info.param;
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

// Every screw starts on the board's panel, where a player sees it sit in wood, and so does a
// screw driven into any board hole (free, hidden under plates or locked): its centre inside the
// board picture's nine-slice inner rectangle (the frame's corners and edges are the border),
// and its whole head (the screw's collider circle) inside the panel the frame surrounds. The
// board pictures draw the frame's face over the outer 56 of the 80 border pixels; the rest of
// the border is the panel's sunken lip, where a head may reach.
class StageLayout : public StageReplay, public ::testing::WithParamInterface<std::string> {};

TEST_P(StageLayout, ScrewsAndHolesSitOnTheBoardsPanel) {
  const std::string stage = GetParam();
  int level = 0, index = 0;
  ASSERT_EQ(std::sscanf(stage.c_str(), "%d.%d", &level, &index), 2);
  std::string error;
  game::GameController* gc = OpenStage(level, index, 1.0f / 60.0f, error);
  ASSERT_NE(gc, nullptr) << "stage " << stage << ": " << error;
  engine::GameObject* board = engine::GameObject::Find("Board");
  ASSERT_NE(board, nullptr) << stage;
  auto* look = board->GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(look && look->sprite) << stage;
  ASSERT_EQ(look->drawMode, engine::SpriteDrawMode::Sliced) << stage;
  const float ppu = look->sprite->pixelsPerUnit();
  const auto& border = look->sprite->border();  // left, bottom, right, top
  ASSERT_GT(border[0], 0.0f) << stage;
  engine::Vec2 at = board->transform()->position().xy();
  engine::Rect drawn = look->LocalRect();
  const float lo[2] = {at.x + drawn.x, at.y + drawn.y};
  const float hi[2] = {lo[0] + drawn.width, lo[1] + drawn.height};
  const float frameFace = 56.0f / 80.0f;  // share of the border the frame's face covers
  // A screw's head at p: what a player sees of it is checked against the frame.
  auto onPanel = [&](engine::Vec2 p, float r, const char* what) {
    const float c[2] = {p.x, p.y};
    for (int axis = 0; axis < 2; ++axis) {
      const float inLo = border[axis] / ppu, inHi = border[axis + 2] / ppu;
      EXPECT_TRUE(c[axis] >= lo[axis] + inLo && c[axis] <= hi[axis] - inHi)
          << "stage " << stage << ": the " << what << " at (" << p.x << ", " << p.y << ") sits on the board's frame";
      EXPECT_TRUE(c[axis] - r >= lo[axis] + inLo * frameFace - 1e-3f &&
                  c[axis] + r <= hi[axis] - inHi * frameFace + 1e-3f)
          << "stage " << stage << ": the head of a screw in the " << what << " at (" << p.x << ", " << p.y
          << ") reaches over the board's frame";
    }
  };
  ASSERT_FALSE(gc->AllElementScew.empty()) << stage;
  float headRadius = 0;
  for (game::ElementScrew* screw : gc->AllElementScew) {
    auto* head = screw->gameObject()->GetComponent<engine::CircleCollider2D>();
    ASSERT_NE(head, nullptr) << stage;
    headRadius = std::max(headRadius, head->radius);
    onPanel(screw->transform()->position().xy(), head->radius, "screw");
  }
  // Any screw can be driven into any board hole once it opens (plates' holes move with them).
  int boardHoles = 0;
  for (game::ElementHoleMask* hole : gc->AllElementHoleMasks) {
    if (!hole->IsMainHole) continue;
    ++boardHoles;
    onPanel(hole->transform()->position().xy(), headRadius, hole->isLock ? "locked hole" : "board hole");
  }
  EXPECT_GT(boardHoles, 0) << stage << ": the board has no hole";
}

INSTANTIATE_TEST_SUITE_P(levels, StageLayout, ::testing::ValuesIn(Stages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = std::string("Stage_") + info.param;
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

// Solutions played on a phone held tilted ("LEVEL.STAGE.tilt-0.25.json", "...tilt+0.25.json"):
// with gravity tilted the plates swing and fall aslant, and the stage must still be winnable.
std::vector<std::string> TiltedSolutions() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Content() / "solutions")) {
    std::string name = e.path().stem().string();
    int level = 0, index = 0;
    float g = 0;
    if (std::sscanf(name.c_str(), "%d.%d.tilt%f", &level, &index, &g) == 3) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class TiltedStageSolution : public StageReplay, public ::testing::WithParamInterface<std::string> {};

TEST_P(TiltedStageSolution, WinsOnATiltedPhone) {
  const std::string file = GetParam();
  const std::string stage = file.substr(0, file.find(".tilt"));
  std::string error;
  auto sol = ReadSolution(Content() / "solutions" / (file + ".json"), error);
  ASSERT_TRUE(sol) << file << ": " << error;
  ASSERT_NE(sol->tilt, 0.0f) << file << " names no tilt";
  engine::LogCapture log;
  Result r = Replay(stage, *sol);
  ASSERT_EQ(r.error, "") << file;
  std::string problems;
  for (auto& l : log.Lines())
    if (l.level != engine::LogLevel::Info && l.text.rfind("audio:", 0) != 0) problems += l.text + "\n";
  EXPECT_EQ(problems, "") << file;
  EXPECT_EQ(r.status, game::TypeStatusGame::Win)
      << file << ": ends " << (r.status == game::TypeStatusGame::Over ? "lost" : "not won") << ", "
      << (r.refused.empty() ? "every move was taken" : r.refused);
  EXPECT_GT(r.timeLeft, 0.0f) << file;
}

INSTANTIATE_TEST_SUITE_P(levels, TiltedStageSolution, ::testing::ValuesIn(TiltedSolutions()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // "26.1.tilt-0.25" -> "Stage_26_1_tilt_left_0_25"
                           std::string out = "Stage_";
                           for (char c : info.param)
                             out += c == '-' ? "_left_" : c == '+' ? "_right_" : c == '.' ? "_" : std::string(1, c);
                           return out;
                         });

// The walk-through of level 1 stage 1 points at the first screw of the board's list and at
// the third hole of its hole list: that hole must be a free board hole the screw can go to.
TEST_F(level_replay, FirstStageIsLaidOutForTheWalkThrough) {
  std::string error;
  game::GameController* gc = OpenStage(1, 1, 1.0f / 60.0f, error);
  ASSERT_NE(gc, nullptr) << error;
  ASSERT_FALSE(gc->AllElementScew.empty());
  ASSERT_GT(gc->AllElementHoleMasks.size(), 2u);
  game::ElementHoleMask* hole = gc->AllElementHoleMasks[2];
  EXPECT_TRUE(hole->IsMainHole);
  EXPECT_FALSE(hole->isLock);
  engine::Vec2 hp = hole->transform()->position().xy();
  game::ElementHoleMask* got = nullptr;
  EXPECT_TRUE(gc->IsScrewAvail(hp, game::GameCfg::radiusDefault, got));
  EXPECT_EQ(got, hole);
  // The recorded solution begins with exactly that move.
  auto sol = ReadSolution(SolutionFile("1.1"), error);
  ASSERT_TRUE(sol) << error;
  std::vector<engine::Vec2> taps;
  for (const levelstest::Step& s : sol->steps)
    if (s.tap) taps.push_back(s.p);
  ASSERT_GE(taps.size(), 2u);
  engine::Vec2 sp = gc->AllElementScew[0]->transform()->position().xy();
  EXPECT_LT(engine::Vec2::Distance(taps[0], sp), 0.01f);
  EXPECT_LT(engine::Vec2::Distance(taps[1], hp), 0.01f);
}

// A solution without its last move leaves a plate up: the replay reports the stage not won.
TEST_F(level_replay, SolutionShortOfItsLastMoveDoesNotWin) {
  std::string error;
  auto sol = ReadSolution(SolutionFile("1.2"), error);
  ASSERT_TRUE(sol) << error;
  // Drop the last two taps (the last move) and everything after them.
  int taps = 0;
  size_t cut = sol->steps.size();
  for (size_t i = sol->steps.size(); i-- > 0;)
    if (sol->steps[i].tap && ++taps == 2) {
      cut = i;
      break;
    }
  sol->steps.resize(cut);
  sol->steps.push_back({false, {}, 400});
  Result r = Replay("1.2", *sol);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.status, game::TypeStatusGame::Play);
}

// Bad solution files are refused with the reason.
TEST_F(level_replay, MalformedSolutionFilesAreReported) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"{", "cannot read"},
      {R"({"steps": []})", "non-empty"},
      {R"({"steps": [{"jump": 3}]})", "neither a tap nor a wait"},
      {R"({"steps": [{"tap": [1]}]})", "solution.json"},
      {R"({"steps": [{"wait": -2}]})", "negative"},
      {R"({"frameTime": 0, "steps": [{"wait": 2}]})", "frameTime"},
      {R"({"tilt": 3, "steps": [{"wait": 2}]})", "tilt"},
  };
  for (const Case& c : cases) {
    std::filesystem::path f = dataDir / "solution.json";
    std::ofstream(f) << c.text;
    std::string error;
    EXPECT_FALSE(ReadSolution(f, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(ReadSolution(SolutionFile("0.9"), error));
  EXPECT_NE(error.find("0.9.json"), std::string::npos) << error;
}

// A stage the game cannot open is reported, not played.
TEST_F(level_replay, MissingStageIsReported) {
  Solution sol;
  sol.steps.push_back({false, {}, 1});
  Result r = Replay("99.1", sol);
  EXPECT_NE(r.error, "");
}

}  // namespace
