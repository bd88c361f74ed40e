/*
 * Turns board enum values into their member names through the engine's EnumName lookup.
 */
#include "game/board/BoardTypes.h"

namespace game {

std::string ToString(TypeElement t) { return engine::EnumName(t); }
std::string ToString(TypeLayerPlate t) { return engine::EnumName(t); }
std::string ToString(TypeStatusGame t) { return engine::EnumName(t); }

}  // namespace game
