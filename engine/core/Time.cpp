/*
 * Defines the shared frame clock values and puts them back to their starting state on request.
 */
#include "engine/core/Time.h"

namespace engine {

float Time::deltaTime = 1.0f / 60.0f;
float Time::time = 0;
int64_t Time::frameCount = 0;
float Time::maxDeltaTime = 0.25f;
int Time::targetFrameRate = 60;
float Time::lastFrameWork = 0;

// Leaves maxDeltaTime alone, so a changed value outlives a reset.
void Time::Reset() {
  deltaTime = 1.0f / 60.0f;
  time = 0;
  frameCount = 0;
  targetFrameRate = 60;
  lastFrameWork = 0;
}

}  // namespace engine
