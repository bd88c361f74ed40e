#include "game/board/BoardTypes.h"

namespace game {

namespace {
template <class E>
std::string NameOf(E e) {
  for (auto& [num, name] : engine::EnumNames<E>::items)
    if (num == static_cast<int>(e)) return name;
  return std::to_string(static_cast<int>(e));
}
}  // namespace

std::string ToString(TypeElement t) { return NameOf(t); }
std::string ToString(TypeLayerPlate t) { return NameOf(t); }
std::string ToString(TypeStatusGame t) { return NameOf(t); }

}  // namespace game
