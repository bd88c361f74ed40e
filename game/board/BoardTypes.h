// Kinds, layers, states and tuning constants of the puzzle board.
#pragma once

#include <string>
#include <utility>

#include "engine/scene/FieldIO.h"

namespace game {

// Kind of a board element (the `typeElement` field of every element).
enum class TypeElement : int { None = 0, Plate = 1, HolePlate = 2, Screw = 3, BasketPlate = 4, Key = 5 };

// Plate layers. A member's name is the name of its physics layer and its drawing layer.
enum class TypeLayerPlate : int {
  Basket = 0,
  PlateLayer1 = 1,
  PlateLayer2,
  PlateLayer3,
  PlateLayer4,
  PlateLayer5,
  PlateLayer6,
  PlateLayer7,
  PlateLayer8,
  PlateLayer9,
  PlateLayer10,
  PlateLayer11,
  PlateLayer12,
  PlateLayer13,
  PlateLayer14,
  PlateLayer15,
  Screw = 30
};

// Screw animations: the states "ScewUp" and "ScewDown".
enum class TypeAnim : int { ScrewUp = 0, ScewDown = 1 };

enum class TypeStatusGame : int { Over = 0, Win = 1, Play = 2, Pause = 3 };

struct GameCfg {
  static constexpr int MAXLEVEL = 30;
  static constexpr float radiusCheckDefault = 0.85f;
  static constexpr float radiusDefault = 0.45f;
  static constexpr float speedRecord = 0.9f;
  static constexpr float speedUpdatePhysics2D = 0.03f;
  // Most board elements one stage may hold. Shipped stages hold at most 10 plates and 13
  // screws; a stage over a bound plays with the elements beyond it left out (reported), so a
  // broken or hostile scene cannot make the set-up or a physics step take minutes.
  static constexpr size_t maxPlates = 100;
  static constexpr size_t maxScrews = 300;
  static constexpr size_t maxHoles = 600;
};

// Names of the enumeration members (layer names, diagnostics, files).
std::string ToString(TypeElement t);
std::string ToString(TypeLayerPlate t);
std::string ToString(TypeStatusGame t);

}  // namespace game

template <>
struct engine::EnumNames<game::TypeElement> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "None"},  {1, "Plate"},       {2, "HolePlate"},
                                                          {3, "Screw"}, {4, "BasketPlate"}, {5, "Key"}};
};

template <>
struct engine::EnumNames<game::TypeLayerPlate> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {
      {0, "Basket"},        {1, "PlateLayer1"},   {2, "PlateLayer2"},   {3, "PlateLayer3"},   {4, "PlateLayer4"},
      {5, "PlateLayer5"},   {6, "PlateLayer6"},   {7, "PlateLayer7"},   {8, "PlateLayer8"},   {9, "PlateLayer9"},
      {10, "PlateLayer10"}, {11, "PlateLayer11"}, {12, "PlateLayer12"}, {13, "PlateLayer13"}, {14, "PlateLayer14"},
      {15, "PlateLayer15"}, {30, "Screw"}};
};

template <>
struct engine::EnumNames<game::TypeStatusGame> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Over"}, {1, "Win"}, {2, "Play"}, {3, "Pause"}};
};
