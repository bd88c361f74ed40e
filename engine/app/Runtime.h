// One frame of the engine, without the platform: the order every frame follows.
//
//   Input::BeginFrame and input feeding (done by the caller: the window, a script, a test)
//   Runtime::earlyUpdate         what must see input first (a full-screen overlay that takes it)
//   Runtime::beforeUpdate        engine modules that must run before components (UI events)
//   Start (pending), Update      surviving objects first, then the active scene, hierarchy order
//   LateUpdate
//   Runtime::afterLateUpdate     engine modules after components (tweens, audio timing)
//   MainThread::RunPending       work posted by the platform or other threads
//   SceneManager::Tick           one step of each scene load; activation happens here
//   deferred destruction         OnDisable, OnDestroy, then the objects are gone
//   drawing                      (the app runner, between Update and EndFrame)
//   EndFrame                     the frame's saves: each changed file written once (WriteQueue)
//
// Physics never steps by itself: game code calls the physics world.
#pragma once

#include "engine/core/Action.h"

namespace engine {

class Runtime {
 public:
  static Action<> earlyUpdate;
  static Action<> beforeUpdate;
  static Action<> afterLateUpdate;
  // Hooks that engine modules register to reset their own state (tests, restarts).
  static Action<> onReset;

  // One frame: Update, then EndFrame (tests and tools, which draw nothing).
  static void Frame(float dt);
  // The frame up to drawing.
  static void Update(float dt);
  // The frame's end, after it was drawn and shown: writes the files the frame changed.
  static void EndFrame();
  // Destroys every scene and clears engine state: a fresh start for tests.
  static void ResetAll();
};

}  // namespace engine
