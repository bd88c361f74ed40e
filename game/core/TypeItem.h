// Currencies and boosters; also the column order of a level reward and the name part of the
// item pictures ("Item/" + name).
#pragma once

#include <string>
#include <utility>

#include "engine/scene/FieldIO.h"

namespace game {

enum class TypeItem : int { Gold = 0, Ticket = 1, ItemUnScew = 2, ItemReplay = 3, ItemUndo = 4, ItemDrillMachine = 5 };

std::string ToString(TypeItem t);

}  // namespace game

template <>
struct engine::EnumNames<game::TypeItem> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Gold"},       {1, "Ticket"},   {2, "ItemUnScew"},
                                                          {3, "ItemReplay"}, {4, "ItemUndo"}, {5, "ItemDrillMachine"}};
};
