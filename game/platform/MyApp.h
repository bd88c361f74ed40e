// The application object (start scene, survives loads): frame rate, and whether the privacy
// consent was given in an earlier run.
#pragma once

#include "game/core/Singleton.h"

namespace game {

class MyApp : public SingletonX<MyApp> {
  PW_COMPONENT(MyApp)
 public:
  void Awake() override;
  bool isPolicy = false;
  int mOpenAtt = -1;
};

}  // namespace game
