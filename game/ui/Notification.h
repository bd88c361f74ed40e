// Short floating notices: each Init copies the notice template under transNotif with the text
// and removes the copy one second later.
#pragma once

#include <string>

#include "engine/core/Action.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
class Text;
class GameObject;
}  // namespace engine

namespace game {

class Notification : public engine::Component {
  PW_COMPONENT(Notification)
 public:
  static constexpr float kLifetime = 1.0f;
  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void Update() override;
  void Init(const std::string& txt);

  engine::Ref<engine::Transform> transNotif;
  engine::Ref<engine::GameObject> objNotif;
  engine::Ref<engine::Text> txtNotif;
  engine::Action<> actionUpdate;
};

}  // namespace game
