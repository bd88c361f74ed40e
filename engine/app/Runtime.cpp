#include "engine/app/Runtime.h"

#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/platform/NativeBridge.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"

namespace engine {

Action<> Runtime::earlyUpdate;
Action<> Runtime::beforeUpdate;
Action<> Runtime::afterLateUpdate;
Action<> Runtime::onReset;

void Runtime::Frame(float dt) {
  Time::deltaTime = dt;
  Time::time += dt;
  ++Time::frameCount;
  // Preferences changed during the frame are written once, at its end.
  Prefs::HoldWrites();
  earlyUpdate();
  beforeUpdate();
  Lifecycle::RunStartAndUpdate();
  Lifecycle::RunLateUpdate();
  afterLateUpdate();
  MainThread::RunPending();
  SceneManager::Tick();
  Lifecycle::ProcessDestroys();
  Prefs::ReleaseWrites();
}

void Runtime::ResetAll() {
  SceneManager::Reset();
  Resources::ClearCache();
  MainThread::Clear();
  Time::Reset();
  Input::Reset();
  Device::Reset();
  Prefs::Reload();
  NativeBridge::Reset();
  onReset();
}

}  // namespace engine
