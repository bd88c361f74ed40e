#include "game/core/TypeItem.h"

namespace game {

std::string ToString(TypeItem t) {
  for (auto& [v, n] : engine::EnumNames<TypeItem>::items)
    if (v == static_cast<int>(t)) return n;
  return std::to_string(static_cast<int>(t));
}

}  // namespace game
