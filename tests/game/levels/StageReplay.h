// Replays recorded stage solutions through the real game: the shipped start scene, the game
// manager's LoadLevel (as a player picks a stage), the board controller, physics and frame
// loop, with the solution's taps fed as scripted pointer input.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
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
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "game/app/GameMananger.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/board/TutorialCtrl.h"
#include "game/data/Config.h"
#include "game/data/Data.h"
#include "game/data/DataTutorial.h"
#include "game/screens/TutorialPopups.h"
#include "game/ui/Menu.h"
#include "support/GameTest.h"

namespace levelstest {

inline std::filesystem::path Content() { return std::filesystem::path(PINWOOD_SOURCE_DIR) / "content"; }
inline std::filesystem::path SolutionFile(const std::string& stage) {
  return Content() / "solutions" / (stage + ".json");
}

// One recorded step: a tap at a world point (one frame), or frames to wait.
struct Step {
  bool tap = false;
  engine::Vec2 p{};
  int wait = 0;
};

struct Solution {
  float frameTime = 1.0f / 60.0f;
  float tilt = 0;  // sideways tilt of a phone in g (gravity follows it); 0: a desktop
  std::vector<Step> steps;
  int moves = 0;
};

// Reads a solution file; on bad input returns nothing and says why in `error`.
inline std::optional<Solution> ReadSolution(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!engine::ReadJsonFile(file, j)) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  Solution s;
  try {
    if (j.contains("frameTime")) s.frameTime = j.at("frameTime").get<float>();
    if (!(s.frameTime > 0 && s.frameTime < 1)) {
      error = file.string() + ": frameTime must be between 0 and 1 s";
      return std::nullopt;
    }
    if (j.contains("tilt")) s.tilt = j.at("tilt").get<float>();
    if (!(std::fabs(s.tilt) <= 1)) {
      error = file.string() + ": tilt must be between -1 and 1 g";
      return std::nullopt;
    }
    if (j.contains("moves")) s.moves = static_cast<int>(j.at("moves").size());
    const auto& steps = j.at("steps");
    if (!steps.is_array() || steps.empty()) {
      error = file.string() + ": \"steps\" must be a non-empty list";
      return std::nullopt;
    }
    for (const auto& st : steps) {
      Step step;
      if (st.contains("tap")) {
        step.tap = true;
        step.p = {st.at("tap").at(0).get<float>(), st.at("tap").at(1).get<float>()};
      } else if (st.contains("wait")) {
        step.wait = st.at("wait").get<int>();
        if (step.wait < 0) {
          error = file.string() + ": a negative wait";
          return std::nullopt;
        }
      } else {
        error = file.string() + ": a step is neither a tap nor a wait: " + st.dump();
        return std::nullopt;
      }
      s.steps.push_back(step);
    }
  } catch (const std::exception& e) {
    error = file.string() + ": " + e.what();
    return std::nullopt;
  }
  return s;
}

// What a replay reached.
struct Result {
  std::string error;  // the stage could not be loaded or played
  game::TypeStatusGame status = game::TypeStatusGame::Over;
  float timeLeft = 0;
  float countdown = 0;
  long frames = 0;  // frames of play the solution took
  long wonAtFrame = -1;
  std::string refused;  // the first tap that did not do its part of a move
};

class StageReplay : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UsePhoneScreen();
    engine::Prefs::SetInt(game::Config::KEY_POLICY, 1);  // consent given earlier
    // Otherwise a fresh profile: every introduction shows and is closed as a player would.
  }
  void Frame(float dt) {
    engine::Input::BeginFrame();
    if (tilt != 0) engine::Input::FeedAcceleration({tilt, 0, 0});
    script.Apply(frame);
    engine::Runtime::Frame(dt);
    ++frame;
  }

  // The board controller of the active scene once the game manager has started it.
  static game::GameController* StartedController(int level, int index) {
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene || scene->name() != game::GameMananger::LevelSceneName(level, index)) return nullptr;
    auto* gc = engine::FindObjectOfType<game::GameController>();
    return gc && gc->level == level && gc->index == index ? gc : nullptr;
  }

  // Runs frames until the game manager has finished loading `level`.`index`; null on failure.
  game::GameController* WaitForStage(int level, int index, float dt) {
    for (int i = 0; i < 1200; ++i) {
      Frame(dt);
      game::GameMananger* gm = game::GameMananger::Instance();
      if (gm && gm->loadStep.empty())
        if (game::GameController* gc = StartedController(level, index)) return gc;
    }
    return nullptr;
  }

  // Starts the game as a player does and opens the stage through GameMananger.LoadLevel.
  game::GameController* OpenStage(int level, int index, float dt, std::string& error) {
    if (!engine::SceneManager::LoadScene("Start")) {
      error = "the start scene does not load";
      return nullptr;
    }
    // A fresh profile starts in level 1, stage 1.
    game::GameController* gc = WaitForStage(1, 1, dt);
    if (!gc) {
      error = "the game did not start in stage 1.1";
      return nullptr;
    }
    if (level == 1 && index == 1) return gc;
    game::GameMananger::Instance()->LoadLevel(level, index);
    gc = WaitForStage(level, index, dt);
    if (!gc) error = "GameMananger.LoadLevel did not start the stage";
    return gc;
  }

  static bool IntroductionOpen() {
    game::PopupUI* menu = game::PopupUI::Instance();
    return menu && (menu->GetActivingPanelByName<game::PopupUnlockItem>() ||
                    menu->GetActivingPanelByName<game::PopupUnlockFeaureScreen>());
  }
  static bool HandPoints() {
    auto* tut = game::TutorialCtrl::Instance();
    return tut && tut->actionUpdateBtn != nullptr;
  }

  // A fresh player meets the stage's introduction first: a booster or tilt popup opens on
  // the tutorial's first frame and is closed by a tap once its first second is over.
  bool CloseIntroduction(float dt, std::string& error) {
    for (int i = 0; i < 3; ++i) Frame(dt);
    if (!IntroductionOpen()) return true;
    for (int i = 0; i * dt < 1.05f; ++i) Frame(dt);
    script.TapWorld(frame, {0, 8});
    Frame(dt);
    if (IntroductionOpen()) {
      error = "the introduction did not close on a tap after its first second";
      return false;
    }
    return true;
  }

  // Opens the stage and plays the solution; the state is read right after its last step.
  Result Replay(const std::string& stage, const Solution& sol) {
    Result r;
    int level = 0, index = 0;
    if (std::sscanf(stage.c_str(), "%d.%d", &level, &index) != 2) {
      r.error = "stage name is not LEVEL.STAGE";
      return r;
    }
    // On a tilted phone gravity follows the tilt from the first frame; the tilt introduction
    // (a popup that pauses play) counts as seen, as the level checker plays it.
    tilt = sol.tilt;
    if (tilt != 0) {
      engine::Device::SetMobile(true);
      game::GameData::GetData<game::DataTutorial>().IsIntroFeaureScreen = true;
    }
    game::GameController* gc = OpenStage(level, index, sol.frameTime, r.error);
    if (!gc) return r;
    r.countdown = gc->timeUpdate;
    script = engine::ScriptedInput();
    if (!CloseIntroduction(sol.frameTime, r.error)) return r;
    // On 1.1 the hand makes the first move: its two taps wait until the hand points.
    const bool walkThrough = level == 1 && index == 1;
    long start = frame;
    int taps = 0;
    for (const levelstest::Step& st : sol.steps) {
      if (st.tap) {
        if (walkThrough && taps < 2)
          for (int i = 0; i < 240 && !HandPoints(); ++i) Frame(sol.frameTime);
        game::ElementScrew* held = gc->holdScrew;
        engine::LogCapture log;
        script.TapWorld(frame, st.p);
        Frame(sol.frameTime);
        // Taps come in pairs: the first lifts a screw, the second drives it into a hole.
        bool lift = taps % 2 == 0;
        bool ok = lift ? gc->holdScrew != nullptr
                       : held && engine::Vec2::Distance(held->transform()->position().xy(), st.p) < 1e-3f;
        if (!ok && r.refused.empty() && gc->typeStatusGame != game::TypeStatusGame::Win) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "move %d: the %s tap at (%.2f, %.2f) was refused", taps / 2 + 1,
                        lift ? "lift" : "drive", st.p.x, st.p.y);
          r.refused = buf;
          for (auto& l : log.Lines())
            if (l.text.rfind("Block By", 0) == 0 || l.text.rfind("Hole Main", 0) == 0) r.refused += "; " + l.text;
        }
        ++taps;
      } else {
        for (int i = 0; i < st.wait; ++i) Frame(sol.frameTime);
      }
      if (r.wonAtFrame < 0 && gc->typeStatusGame == game::TypeStatusGame::Win) r.wonAtFrame = frame - start;
    }
    r.frames = frame - start;
    r.status = gc->typeStatusGame;
    r.timeLeft = gc->timeUpdate;
    return r;
  }

  const std::filesystem::path& dataDir = data_.path();
  engine::ScriptedInput script;
  long frame = 1;
  float tilt = 0;
};

}  // namespace levelstest
