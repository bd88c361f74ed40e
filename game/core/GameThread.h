// A per-frame tick list that lives for the whole run. Not a thread: it runs its subscribers
// on the main loop once per frame. Created on first use as a surviving object "GameThread".
#pragma once

#include "engine/core/Action.h"
#include "engine/scene/Component.h"

namespace game {

class GameThread : public engine::Component {
  PW_COMPONENT(GameThread)
 public:
  static GameThread* Instance();
  void Update() override;

  engine::Action<> thread1;
};

}  // namespace game
