/*
 * Turns script text into a list of events sorted by frame and plays them back through Input's Feed
 * calls, with a recorder for the opposite direction. Parse checks each line completely before
 * adding its events, and splits taps and key strokes into a press and a release one frame later.
 * Apply looks up the events of a single frame, so it is called once per frame. The recorder
 * listens on Input::onFeed and puts the current frame number before each reported line.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Json.h"
#include "engine/core/Limits.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

std::optional<ScriptedInput> ScriptedInput::Parse(const std::string& text, std::string* error) {
  ScriptedInput s;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Cuts the comment off first, so a line holding nothing but a comment counts as blank below.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    long frame;
    std::string kind;
    // A failed read means either a blank line or text where the number belongs; reading the line
    // again as a word tells them apart.
    if (!(ls >> frame)) {
      std::string rest;
      if (std::istringstream(line) >> rest) return fail("expected a frame number");
      continue;  // blank line
    }
    if (frame < 1) return fail("frames count from 1");
    if (frame > limits::kMaxScriptFrame)
      return fail("frame numbers go up to " + std::to_string(limits::kMaxScriptFrame));
    if (!(ls >> kind)) return fail("expected an event after the frame number");
    Event e;
    e.frame = frame;
    // The suffix is six characters long and needs a name before it: "tap@world" becomes "tap" with
    // the world flag set.
    if (kind.size() > 6 && kind.substr(kind.size() - 6) == "@world") {
      e.world = true;
      kind.resize(kind.size() - 6);
    }
    if (kind == "down" || kind == "up" || kind == "move" || kind == "tap") {
      if (!(ls >> e.v.x >> e.v.y)) return fail("expected x y after '" + kind + "'");
    } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
      if (!(ls >> e.key) || Input::KeyFromName(e.key) == Key::None) return fail("expected a key name");
    } else if (kind == "accel") {
      if (!(ls >> e.v.x >> e.v.y >> e.v.z)) return fail("expected x y z after 'accel'");
    } else if (kind == "wheel") {
      if (!(ls >> e.v.x)) return fail("expected a number of notches after 'wheel'");
    } else {
      return fail("unknown event '" + kind + "'");
    }
    if (!std::isfinite(e.v.x) || !std::isfinite(e.v.y) || !std::isfinite(e.v.z) || std::fabs(e.v.x) > 1e6f ||
        std::fabs(e.v.y) > 1e6f || std::fabs(e.v.z) > 1e6f)
      return fail("coordinates must be numbers within a million");
    std::string extra;
    if (ls >> extra) return fail("unexpected '" + extra + "'");
    // "20 tap 5 5" is stored as a down at frame 20 and an up at frame 21. Apply handles neither
    // "tap" nor "key", so both must be split here.
    if (kind == "tap") {
      e.kind = "down";
      s.Add(e);
      e.kind = "up";
      e.frame = frame + 1;
      s.Add(e);
    } else if (kind == "key") {
      e.kind = "keydown";
      s.Add(e);
      e.kind = "keyup";
      e.frame = frame + 1;
      s.Add(e);
    } else {
      e.kind = kind;
      s.Add(e);
    }
  }
  return s;
}

std::optional<ScriptedInput> ScriptedInput::LoadFile(const std::filesystem::path& file, std::string* error) {
  std::string text, why;
  if (!ReadTextFile(file, text, limits::kMaxFileBytes, &why)) {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  }
  std::string err;
  auto s = Parse(text, &err);
  // Parse's message starts with the line number, so joining them gives "FILE:LINE: what".
  if (!s && error) *error = file.string() + ":" + err;
  return s;
}

// upper_bound inserts after events of the same frame, which keeps them in the order they were
// added. Lines need not be sorted: a "21 down" written after "20 tap" lands behind the tap's
// release at frame 21.
void ScriptedInput::Add(Event e) {
  auto it =
      std::upper_bound(events_.begin(), events_.end(), e.frame, [](long f, const Event& x) { return f < x.frame; });
  events_.insert(it, std::move(e));
}

void ScriptedInput::Tap(long frame, Vec2 screen) {
  Add({frame, "down", false, {screen.x, screen.y, 0}, {}});
  Add({frame + 1, "up", false, {screen.x, screen.y, 0}, {}});
}

void ScriptedInput::TapWorld(long frame, Vec2 world) {
  Add({frame, "down", true, {world.x, world.y, 0}, {}});
  Add({frame + 1, "up", true, {world.x, world.y, 0}, {}});
}

// The binary search relies on the order Add keeps; a frame without events feeds nothing.
void ScriptedInput::Apply(long frame) const {
  auto lo = std::lower_bound(events_.begin(), events_.end(), frame, [](const Event& x, long f) { return x.frame < f; });
  for (auto it = lo; it != events_.end() && it->frame == frame; ++it) {
    Vec2 p = it->v.xy();
    // Mapped when applied rather than when parsed, so the camera of that frame counts. The two
    // halves of a world tap can thus land on different pixels if the camera moves between them.
    // Without a mapping the point is used as screen pixels.
    if (it->world) p = Input::worldToScreen ? Input::worldToScreen(p) : p;
    if (it->kind == "down")
      Input::FeedPointerDown(p);
    else if (it->kind == "up")
      Input::FeedPointerUp(p);
    else if (it->kind == "move")
      Input::FeedPointerMove(p);
    else if (it->kind == "keydown")
      Input::FeedKeyDown(Input::KeyFromName(it->key));
    else if (it->kind == "keyup")
      Input::FeedKeyUp(Input::KeyFromName(it->key));
    else if (it->kind == "accel")
      Input::FeedAcceleration(it->v);
    else if (it->kind == "wheel")
      Input::FeedScroll(it->v.x);
  }
}

long ScriptedInput::LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

// Takes over the single onFeed slot and captures this, so the recorder must stay at the same
// address while installed. The header line starts with '#', which Parse skips.
InputRecorder::InputRecorder(const std::filesystem::path& file) : out_(file) {
  out_ << "# Pinwood input recording: FRAME EVENT ARGS (screen pixels, y up)\n";
  Input::onFeed = [this](const std::string& line) {
    out_ << Time::frameCount << ' ' << line << '\n';
    // Flushed line by line so that the events leading up to a crash are already written out.
    out_.flush();
  };
}

// Removes the callback, which would otherwise point to a destroyed recorder.
InputRecorder::~InputRecorder() { Input::onFeed = nullptr; }

}  // namespace engine
