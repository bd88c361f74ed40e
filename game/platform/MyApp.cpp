#include "game/platform/MyApp.h"

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"
#include "game/data/Config.h"

namespace game {

PW_REGISTER_COMPONENT(MyApp)

void MyApp::Awake() {
  engine::Time::targetFrameRate = 60;
  MyApp* live = Cached();
  if (live && live != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  Cache(this);
  mOpenAtt = -1;
  isPolicy = engine::Prefs::GetInt(Config::KEY_POLICY, 0) != 0;
  engine::GameObject::DontDestroyOnLoad(gameObject());
}

}  // namespace game
