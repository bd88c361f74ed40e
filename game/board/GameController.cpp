#include "game/board/GameController.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"

namespace game {

PW_REGISTER_COMPONENT(GameController)

GameController::GameController() = default;
GameController::~GameController() = default;

void GameController::Fields(engine::FieldIO& f) {
  f("timeUpdate", timeUpdate);
  f("canScewDown", canScewDown);
  f("hardLevel", hardLevel);
  f("level", level);
  f("index", index);
}

void GameController::Update() {
  if (actionUpdate) {
    auto step = actionUpdate;
    step();
  }
}

void GameController::Intialize(int lv, int idx, float /*timeMax*/) {
  level = lv;
  index = idx;
  typeStatusGame = TypeStatusGame::Play;
}

}  // namespace game
