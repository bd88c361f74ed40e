// The shipped start and home scenes with a seeded profile: the game starts, consent already
// given, and lands on the home frame; taps go through the real event system.
#pragma once

#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/app/GameMananger.h"
#include "game/board/BoardShell.h"
#include "game/data/Config.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/screens/ScreenHome.h"
#include "game/ui/Menu.h"

namespace hometest {

inline game::DataPlayer& Player() { return game::GameData::GetData<game::DataPlayer>(); }

class HomeTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine::Resources::SetContentDir(shelltest::RealContent());
    engine::Prefs::SetInt(game::Config::KEY_POLICY, 1);
  }

  // Starts the game with the profile at (levelUI, level) and runs until the home frame is up.
  void StartHome(int levelUI, int level) {
    Player().SetLevel(level);
    Player().levelUI = levelUI;
    Player().Save();
    ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
    // Until the loading overlay has gone. Kept: the frame in which a queued jump could first be
    // seen (no overlay over the map) and where the character stood while the overlay faded.
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      frame = engine::FindObjectOfType<game::PopUpFeatureGame>();
      if (!frame) continue;
      home = game::ScreenUI::Instance()->GetPanelByName<game::ScreenHome>();
      map = home ? home->treeLevel.Get() : nullptr;
      const bool covered = game::BoardShell::Installed().LoadingOverlayShown();
      if (map && covered) characterUnderOverlay = map->character->position().xy();
      if (map && map->actionUpdate && !covered && jumpStart < 0) jumpStart = engine::Time::frameCount;
      if (gm()->loadStep.empty()) break;
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(map, nullptr);
  }

  game::GameMananger* gm() { return game::GameMananger::Instance(); }

  // The screen point at the middle of a UI element.
  static engine::Vec2 ScreenOf(engine::Component* c) {
    engine::Vec2 k[4];
    c->gameObject()->rectTransform()->GetWorldCorners(k);
    engine::Canvas* canvas = c->gameObject()->GetComponentInParent<engine::Canvas>();
    return canvas->WorldToScreenPoint((k[0] + k[2]) * 0.5f);
  }
  // A press and release at a screen point over two frames.
  void TapAt(engine::Vec2 p) {
    engine::Input::BeginFrame();
    engine::Input::FeedPointerDown(p);
    engine::Runtime::Frame(1.0f / 60.0f);
    engine::Input::BeginFrame();
    engine::Input::FeedPointerUp(p);
    engine::Runtime::Frame(1.0f / 60.0f);
  }
  void Tap(engine::Component* c) { TapAt(ScreenOf(c)); }
  void Key(engine::Key k) {
    engine::Input::BeginFrame();
    engine::Input::FeedKeyDown(k);
    engine::Runtime::Frame(1.0f / 60.0f);
    engine::Input::BeginFrame();
    engine::Input::FeedKeyUp(k);
    engine::Runtime::Frame(1.0f / 60.0f);
  }

  game::PopUpFeatureGame* frame = nullptr;
  game::ScreenHome* home = nullptr;
  game::TreeLevel* map = nullptr;
  long jumpStart = -1;
  engine::Vec2 characterUnderOverlay{};
};

}  // namespace hometest
