/*
 * Advances the clock, hooks, components and queues in one fixed sequence per frame, and returns
 * that shared static state to a fresh start between runs.
 */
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
#include "engine/storage/WriteQueue.h"

namespace engine {

Action<> Runtime::earlyUpdate;
Action<> Runtime::beforeUpdate;
Action<> Runtime::afterLateUpdate;
Action<> Runtime::onReset;

void Runtime::Frame(float dt) {
  Update(dt);
  EndFrame();
}

void Runtime::Update(float dt) {
  // Time moves before any hook runs, so the whole frame reads one value: at 2.0 s, a dt of 0.5
  // gives 2.5 throughout.
  Time::deltaTime = dt;
  Time::time += dt;
  ++Time::frameCount;
  earlyUpdate();
  beforeUpdate();
  Lifecycle::RunStartAndUpdate();
  Lifecycle::RunLateUpdate();
  afterLateUpdate();
  MainThread::RunPending();
  SceneManager::Tick();
  Lifecycle::ProcessDestroys();
}

void Runtime::EndFrame() { WriteQueue::FlushChanged(); }

void Runtime::ResetAll() {
  // Scenes go first, so anything saved during their teardown still reaches the flush below.
  SceneManager::Reset();
  // What the run saved is written (as at shut-down); what cannot be is not carried into the
  // fresh start.
  WriteQueue::Flush();
  WriteQueue::Clear();
  Resources::ClearCache();
  MainThread::Clear();
  Time::Reset();
  Input::Reset();
  Device::Reset();
  Prefs::Reload();
  NativeBridge::Reset();
  // Comes last, so module handlers, such as audio stopping its sources, run with the clock already
  // reset.
  onReset();
}

}  // namespace engine
