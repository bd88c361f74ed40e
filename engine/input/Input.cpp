/*
 * Keeps one shared input state that the Feed calls write and the query methods read. Presses,
 * releases and scroll last for one frame, until BeginFrame clears them; held flags, pointer
 * position and acceleration carry over. BeginFrame therefore has to run before a frame's events
 * are fed. The Feed calls also report what they were given as text through onFeed, in the form the
 * script parser reads.
 */
#include "engine/input/Input.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace engine {

namespace {
struct State {
  bool down = false, held = false, up = false;
  Vec2 pos{};
  std::array<bool, static_cast<size_t>(Key::Count)> keyDown{}, keyHeld{};
  Vec3 accel{0, 0, -1};
  float scroll = 0;
} g;

// Indexed by the Key value, so the order must match the enum exactly; the assertion below checks
// the length, not the order.
const char* const kKeyNames[] = {"None",      "A",   "B",    "C",     "D",  "E",    "F",  "G",      "H",     "I",
                                 "J",         "K",   "L",    "M",     "N",  "O",    "P",  "Q",      "R",     "S",
                                 "T",         "U",   "V",    "W",     "X",  "Y",    "Z",  "0",      "1",     "2",
                                 "3",         "4",   "5",    "6",     "7",  "8",    "9",  "Escape", "Space", "Return",
                                 "Backspace", "Tab", "Left", "Right", "Up", "Down", "F1", "F2",     "F12"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));

std::string Fmt(const char* what, Vec2 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %.2f %.2f", what, p.x, p.y);
  return buf;
}
}  // namespace

std::function<void(const std::string&)> Input::onFeed;
std::function<Vec2(Vec2)> Input::worldToScreen;

bool Input::GetMouseButtonDown(int b) { return b == 0 && g.down; }
bool Input::GetMouseButton(int b) { return b == 0 && g.held; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && g.up; }
Vec2 Input::mousePosition() { return g.pos; }
bool Input::GetKeyDown(Key k) { return g.keyDown[static_cast<size_t>(k)]; }
bool Input::GetKey(Key k) { return g.keyHeld[static_cast<size_t>(k)]; }
Vec3 Input::acceleration() { return g.accel; }
float Input::mouseScrollDelta() { return g.scroll; }
bool Input::touchSupported() { return false; }

// Held keys and the held pointer stay as they are, since they end with their own release events.
void Input::BeginFrame() {
  g.down = g.up = false;
  g.scroll = 0;
  g.keyDown.fill(false);
}

void Input::FeedScroll(float notches) {
  g.scroll += notches;
  if (onFeed) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "wheel %.2f", notches);
    onFeed(buf);
  }
}

// Held flags, position and scroll are left alone, so GetMouseButton still returns true during a
// swallowed press.
void Input::Swallow() {
  g.down = g.up = false;
  g.keyDown.fill(false);
}

// A second press while the pointer is held moves it and is reported, but does not raise the
// pressed flag again. A press and release fed in one frame leave both flags set and held false, so
// code that polls once per frame sees both.
void Input::FeedPointerDown(Vec2 p) {
  g.pos = p;
  if (!g.held) g.down = true;
  g.held = true;
  if (onFeed) onFeed(Fmt("down", p));
}
void Input::FeedPointerUp(Vec2 p) {
  g.pos = p;
  if (g.held) g.up = true;
  g.held = false;
  if (onFeed) onFeed(Fmt("up", p));
}
void Input::FeedPointerMove(Vec2 p) {
  // An unchanged position is dropped before onFeed, so a resting pointer adds no lines to a
  // recording.
  if (g.pos == p) return;
  g.pos = p;
  if (onFeed) onFeed(Fmt("move", p));
}
void Input::FeedKeyDown(Key k) {
  if (k == Key::None) return;
  // Repeated key-down events for a held key do not count as new presses.
  if (!g.keyHeld[static_cast<size_t>(k)]) g.keyDown[static_cast<size_t>(k)] = true;
  g.keyHeld[static_cast<size_t>(k)] = true;
  if (onFeed) onFeed(std::string("keydown ") + KeyName(k));
}
void Input::FeedKeyUp(Key k) {
  if (k == Key::None) return;
  g.keyHeld[static_cast<size_t>(k)] = false;
  if (onFeed) onFeed(std::string("keyup ") + KeyName(k));
}
void Input::FeedAcceleration(Vec3 a) {
  if (g.accel == a) return;
  g.accel = a;
  if (onFeed) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "accel %.3f %.3f %.3f", a.x, a.y, a.z);
    onFeed(buf);
  }
}

// Ignores case, so "escape" finds Escape. The search starts at 1 because index 0 is None, which is
// also the answer for an unknown name.
Key Input::KeyFromName(std::string_view name) {
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
    std::string_view n = kKeyNames[i];
    if (n.size() != name.size()) continue;
    bool eq = true;
    for (size_t c = 0; c < n.size(); ++c)
      eq = eq && std::tolower(static_cast<unsigned char>(n[c])) == std::tolower(static_cast<unsigned char>(name[c]));
    if (eq) return static_cast<Key>(i);
  }
  return Key::None;
}

const char* Input::KeyName(Key k) {
  size_t i = static_cast<size_t>(k);
  return i < static_cast<size_t>(Key::Count) ? kKeyNames[i] : "None";
}

// Also drops both callbacks, so a recorder or camera mapping has to be installed again afterwards.
void Input::Reset() {
  g = State{};
  onFeed = nullptr;
  worldToScreen = nullptr;
}

}  // namespace engine
