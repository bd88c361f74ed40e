// How many scenes have been activated since the process started. The frame budget of the app
// runner treats the frames of a scene change apart (they run behind the loading overlay).
#pragma once

namespace engine {

long SceneActivationCount();

}  // namespace engine
