// Scripted input: a small text format that drives the pointer and keys by frame number, for
// headless runs (--script FILE) and tests; --record FILE writes a session in the same format.
//
//   # comment
//   FRAME EVENT [ARGS]
//   12 down 540 960        primary pointer pressed at screen pixel (x, y), y up from the bottom
//   13 up 540 960          released
//   14 move 300 400        moved (held or not)
//   20 tap 540 960         down at frame 20, up at frame 21
//   30 tap@world 1.5 -2    same at a world point, mapped through the main camera at that frame
//                          (down@world, up@world and move@world work alike)
//   40 key Q               key pressed at frame 40, released at frame 41
//   41 keydown Escape      key pressed and held (keyup releases it)
//   50 accel 0.3 0 -1      accelerometer reading, in g
//   60 wheel -2            mouse wheel turned two notches towards the user (scrolls down)
//
// Frames count from 1 (the first frame of the run). Events of one frame apply in file order,
// before that frame's updates.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ScriptedInput {
 public:
  struct Event {
    long frame = 0;
    std::string kind;  // down, up, move, key, keydown, keyup, accel, wheel
    bool world = false;
    Vec3 v{};
    std::string key;
  };

  // Parses a script; on a bad line returns nothing and sets `error` to "LINE: what".
  static std::optional<ScriptedInput> Parse(const std::string& text, std::string* error);
  static std::optional<ScriptedInput> LoadFile(const std::filesystem::path& file, std::string* error);

  // Adds events programmatically (tests).
  void Add(Event e);
  void Tap(long frame, Vec2 screen);
  void TapWorld(long frame, Vec2 world);

  // Feeds the events of `frame` into Input.
  void Apply(long frame) const;
  long LastFrame() const;
  // Whether the script gives accelerometer readings of its own.
  bool HasAcceleration() const {
    for (const Event& e : events_)
      if (e.kind == "accel") return true;
    return false;
  }
  const std::vector<Event>& events() const { return events_; }

 private:
  std::vector<Event> events_;  // ordered by frame, stable
};

// Writes every fed input event with its frame number.
class InputRecorder {
 public:
  explicit InputRecorder(const std::filesystem::path& file);
  ~InputRecorder();
  bool ok() const { return out_.good(); }

 private:
  std::ofstream out_;
};

}  // namespace engine
