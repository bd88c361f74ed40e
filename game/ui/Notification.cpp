/*
 * Shows each notice by copying a template object and counting its lifetime down. Init places and
 * activates the copy and adds a countdown to actionUpdate, which Update runs, so several notices
 * can be up at once and each expires by itself. Without a template the text only goes to the log.
 */
#include "game/ui/Notification.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"

namespace game {

PW_REGISTER_COMPONENT(Notification)

void Notification::Fields(engine::FieldIO& f) {
  f("transNotif", transNotif);
  f("objNotif", objNotif);
  f("txtNotif", txtNotif);
}

void Notification::Start() {
  if (engine::GameObject* o = objNotif.Get()) o->SetActive(false);
}

void Notification::Update() { actionUpdate.Invoke(); }

void Notification::Init(const std::string& txt) {
  engine::GameObject* tmpl = objNotif.Get();
  if (!tmpl) {
    engine::Log::Info("[Notif] " + txt);
    return;
  }
  // Set before Instantiate, so a text inside the template is copied with its new words.
  if (engine::Text* t = txtNotif.Get()) t->SetText(txt);
  engine::Transform* parent = transNotif ? transNotif.Get() : transform();
  engine::GameObject* copy = engine::GameObject::Instantiate(tmpl, parent);
  copy->transform()->SetLocalPosition({0, 0, 0});
  copy->SetActive(true);
  engine::Ref<engine::GameObject> ref(copy);
  auto countdown = std::make_shared<float>(kLifetime);
  actionUpdate.AddWhile([ref, countdown]() {
    *countdown -= engine::Time::deltaTime;
    if (*countdown >= 0) return true;
    if (engine::GameObject* go = ref.Get()) engine::GameObject::Destroy(go);
    return false;
  });
}

}  // namespace game
