// The main-thread dispatcher: any thread may Post work; the frame loop runs what was posted
// once per frame, after LateUpdate, in posting order. Platform answers come in this way.
#pragma once

#include <functional>

namespace engine {

class MainThread {
 public:
  static void Post(std::function<void()> fn);
  // Runs everything posted before this call; work posted while running waits a frame.
  static void RunPending();
  static void Clear();
};

}  // namespace engine
