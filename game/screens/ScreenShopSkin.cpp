#include "game/screens/ScreenShopSkin.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/ui/GameText.h"

namespace game {

PW_REGISTER_COMPONENT(ScreenShopSkin)

void ScreenShopSkin::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("txtTitle", txtTitle);
}

void ScreenShopSkin::Init() {
  init = true;
  if (txtTitle) txtTitle->SetText(GameText::GetText(TypeText::SKIN_TITLE));
}

}  // namespace game
