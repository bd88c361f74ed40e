// The skin tab's screen on the right of the main frame: its title and the area where the skin
// shop's sub-shops and cards are laid out. Init refreshes the title's text.
#pragma once

#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class Text;
}

namespace game {

class ScreenShopSkin : public Panel {
  PW_COMPONENT(ScreenShopSkin)
 public:
  void Fields(engine::FieldIO& f) override;
  void Init();

  engine::Ref<engine::Text> txtTitle;
  bool init = false;
};

}  // namespace game
