// Analytics through the phone side: event texts, the desktop phone side's JSON lines in the
// data folder, the vibration switch and the insets.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/device/Device.h"
#include "engine/platform/DesktopPhoneSide.h"
#include "engine/storage/Storage.h"
#include "game/data/Config.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/platform/FakePhone.h"
#include "game/platform/GameHelper.h"

using namespace game;

namespace {

using Analytics = shelltest::ShellTest;

// Each helper call is checked twice: as the text kept by GameHelper::Events() and as one JSON line
// in the fixture's fresh data folder, both in call order.
TEST_F(Analytics, EventTextsAndTheJsonLog) {
  engine::NativeBridge::Install(std::make_shared<engine::DesktopPhoneSide>(engine::DesktopPhoneSettings{}, false));
  GameHelper::LogViewAds("Reward", "Shop", "ClaimGold");
  GameHelper::LogEndGame("7_2", "0", 0, 0);
  GameHelper::LogStartGame("3_1");
  GameHelper::LogUsingItem("3_1", "Undo");
  GameHelper::SetUserProperty("vermo_pr_step", "Completed_3.1");
  // An event reads "event", its name, then key=value pairs joined by '#'; a user property is just
  // its name and value, separated by a space.
  std::vector<std::string> expect = {
      "event vermo_evt_viewAds vermo_adsType=Reward#vermo_location=Shop#vermo_postion=ClaimGold",
      "event vermo_evt_EndGame Level_location=7_2#result_game=0#move_screw=0#play_time=0",
      "event vermo_evt_StartGame Level_location=3_1", "event vermo_evt_Item Level_location=3_1#using_item=Undo",
      "property vermo_pr_step Completed_3.1"};
  EXPECT_EQ(GameHelper::Events(), expect);

  // Read while the phone side is still installed, so a line must reach the file without waiting
  // for shutdown.
  std::ifstream in(dataDir / "analytics.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  // An assert, because the indexing below would run past the vector if lines were absent.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["event"], "vermo_evt_viewAds");
  EXPECT_EQ(lines[0]["vermo_postion"], "ClaimGold");
  EXPECT_EQ(lines[1]["Level_location"], "7_2");
  EXPECT_EQ(lines[1]["result_game"], "0");
  // Passed as the integer 0 but expected as a JSON string; a JSON number would not compare equal.
  EXPECT_EQ(lines[1]["play_time"], "0");
  EXPECT_EQ(lines[3]["using_item"], "Undo");
  EXPECT_EQ(lines[4]["property"], "vermo_pr_step");
  EXPECT_EQ(lines[4]["value"], "Completed_3.1");
}

TEST_F(Analytics, VibrationFollowsTheSwitchAndInsetsAreZeroWithoutCutOuts) {
  // The test keeps its own pointer so it can read the recorded calls after installing the phone.
  auto phone = std::make_shared<platformtest::FakePhone>();
  engine::NativeBridge::Install(phone);
  GameHelper::Vibration(true);
  EXPECT_EQ(phone->calls, std::vector<std::string>{"vibrationShort true"});
  engine::Prefs::SetInt(Config::KEY_VIBRATION, 0);
  GameHelper::Vibration(false);
  // Still one call: with the preference at 0, the second request never reaches the phone.
  EXPECT_EQ(phone->calls.size(), 1u);
  for (float inset : {GameHelper::GetUpSafeArea(), GameHelper::GetBottomSafeArea(), GameHelper::GetLeftSafeArea(),
                      GameHelper::GetRightSafeArea()})
    EXPECT_EQ(inset, 0.0f);
  // The first value comes back as the upper inset and the second as the bottom one, both unscaled.
  engine::Device::SetInsets({30, 20, 0, 0});
  EXPECT_EQ(GameHelper::GetUpSafeArea(), 30.0f);
  EXPECT_EQ(GameHelper::GetBottomSafeArea(), 20.0f);
}

}  // namespace
