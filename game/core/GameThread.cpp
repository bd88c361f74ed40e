/*
 * Creates the per-frame tick object on first request and invokes its subscribers from Update.
 */
#include "game/core/GameThread.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace game {

PW_REGISTER_COMPONENT(GameThread)

namespace {
engine::Ref<GameThread> gThread;
}

GameThread* GameThread::Instance() {
  // The Ref reads as null once the object is destroyed, so a later call builds a new one.
  if (GameThread* t = gThread.Get()) return t;
  auto* go = engine::GameObject::Create("GameThread");
  engine::GameObject::DontDestroyOnLoad(go);
  GameThread* t = go->AddComponent<GameThread>();
  gThread = t;
  return t;
}

void GameThread::Update() {
  if (!thread1.Empty()) thread1.Invoke();
}

}  // namespace game
