// A stage holding far more elements than any stage needs (a broken or hostile scene) is set
// up with the elements beyond the bounds left out, reported, and plays on.
#include "game/board/BoardHarness.h"

using namespace boardtest;

TEST_F(BoardTest, AStageOverTheElementBoundsIsSetUpWithTheRestLeftOut) {
  nlohmann::json j;
  ASSERT_TRUE(engine::ReadJsonFile(Fixture("two_screws"), j));
  // A thousand copies of the fixture's plate, on a grid over the board.
  nlohmann::json* layer = nullptr;
  for (auto& o : j["objects"])
    if (o.value("name", "") == "Layer1") layer = &o;
  ASSERT_NE(layer, nullptr);
  nlohmann::json plate = (*layer)["children"][0];
  for (int i = 0; i < 1000; ++i) {
    nlohmann::json p = plate;
    p["name"] = "Extra" + std::to_string(i);
    p["position"] = {-4 + (i % 9), -6 + (i / 9) % 12, 0};
    (*layer)["children"].push_back(p);
  }
  engine::LogCapture log;
  auto scene = engine::SceneBuilder::BuildScene("many", j, "many.json");
  engine::SceneManager::Activate(std::move(scene));
  sound = engine::GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
  gc = engine::FindObjectOfType<game::GameController>();
  ASSERT_NE(gc, nullptr);
  gc->Intialize(1, 1, 360);
  bool reported = false;
  for (auto& l : log.Lines())
    reported = reported || l.text.find("plates, more than the 100 a stage may hold") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(engine::FindObjectsOfType<game::ElementPlate>().size(), game::GameCfg::maxPlates);
  EXPECT_EQ(gc->AllElementPlate.size(), game::GameCfg::maxPlates);
  EXPECT_NE(Plate("Plate1"), nullptr) << "the stage's own elements come first and stay";
  Frames(30);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
}
