// Frame time. deltaTime is the real frame time in a window (clamped to maxDeltaTime) and a
// fixed step in headless runs; the runtime sets it at the start of every frame.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime;      // seconds of the current frame
  static float time;           // seconds since start, sum of deltaTime
  static int64_t frameCount;   // frames begun since start (the first frame is 1)
  static float maxDeltaTime;   // longest frame a window run reports (0.25 s)
  static int targetFrameRate;  // what the game asks for; the window loop paces itself by it
  // Wall seconds the previous frame spent on its logic and drawing (not the present or the
  // pacing wait; 0 before the first frame ends): work spread over frames (music rendering)
  // takes less on frames that are expensive already.
  static float lastFrameWork;

  static void Reset();
};

}  // namespace engine
