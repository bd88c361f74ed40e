// The home scene's main frame: what the player needs to go on from the home scene, the level
// reached and the play button.
#pragma once

#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class PopUpFeatureGame : public Panel {
  PW_COMPONENT(PopUpFeatureGame)
 public:
  void Fields(engine::FieldIO& f) override;
  // Binds the play button once and shows the player's level.
  void Init();
  // What the play button does: the player's level, stage 1, or the last-level notice.
  static void Play();

  engine::Ref<engine::Button> btnPlay;
  engine::Ref<engine::Text> txtLevel;

 private:
  bool init = false;
};

}  // namespace game
