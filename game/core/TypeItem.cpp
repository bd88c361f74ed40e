/*
 * Names a TypeItem value through the EnumNames table in its header.
 */
#include "game/core/TypeItem.h"

namespace game {

std::string ToString(TypeItem t) { return engine::EnumName(t); }

}  // namespace game
