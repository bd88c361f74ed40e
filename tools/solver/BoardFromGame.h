// Fills the rule-level board model from a live stage: the plates that have not fallen with
// their outlines and holes where they are now, the board holes, the screws and the keys.
#pragma once

#include <vector>

#include "tools/solver/BoardModel.h"

namespace game {
class GameController;
class ElementScrew;
class ElementPlate;
}  // namespace game

namespace solver {

struct LiveBoard {
  Board board;
  std::vector<game::ElementScrew*> screws;  // by model screw index
  std::vector<game::ElementPlate*> plates;  // by model plate index
};

// `gone` tells whether a plate has left the board for good.
LiveBoard ReadBoard(game::GameController& gc, bool (*gone)(game::ElementPlate*));

}  // namespace solver
