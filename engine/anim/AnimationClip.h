// AnimationClip: keyframed property tracks over time, shared by the Animator and the skeletal
// player. A clip file lives under content/resources (AnimationClip::Load("Anim/LoadingOpen")
// reads content/resources/Anim/LoadingOpen.json), or a clip is written inline where a clip
// is expected:
//
//   {"length": 0.5,                 optional; default: the time of the last key
//    "loop": false,                 optional; the state that plays the clip may override it
//    "tracks": [
//      {"path": "",                 the animated object: "" = the animator's own object, or a
//                                   descendant path "Panel/Title" (Transform::Find)
//       "property": "scale",        see below
//       "interp": "linear",         linear (default) | smooth | flat | step
//       "keys": [[0, [0.8, 0.8, 1]], [0.25, 1.1], [0.5, [1, 1, 1]]]}   [time, value]
//    ]}
//
// Properties and their key values:
//   position  [x, y] or [x, y, z]   local position (a 2-array leaves z alone); also position.x/.y/.z
//   anchoredPosition [x, y]         RectTransform anchored position; also anchoredPosition.x/.y
//   sizeDelta [w, h]                RectTransform size delta
//   scale     [x, y] / [x, y, z] / number (x = y = number)     local scale; also scale.x/.y
//   rotation  number                local rotation, degrees about z
//   color     [r, g, b] / [r, g, b, a] / "#rrggbb[aa]"   SpriteRenderer or Graphic (Image, Text) colour
//   alpha     number                CanvasGroup alpha if the object has one, else the colour's alpha
//   active    true / false / 0 / 1  the object's active flag (always stepped)
// Channels a key does not give stay as the object has them. Times are seconds.
// Optional "events": [[0.4, "Landed"], ...] (time, name): the Animator raises onEvent with the
// name when its playback passes that time (every loop; an event at the very start fires too).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace engine {

class Transform;

enum class AnimProperty { Position, AnchoredPosition, SizeDelta, Scale, Rotation, Color, Alpha, Active };

struct ClipEvent {
  float time = 0;
  std::string name;
};

struct ClipTrack {
  std::string path;
  AnimProperty property = AnimProperty::Position;
  std::vector<int> channels;           // which components of the property are animated
  std::vector<AnimationCurve> curves;  // one per channel
};

class AnimationClip {
 public:
  // A clip file by resource path (cached; a missing or malformed file gives one diagnostic
  // and null).
  static std::shared_ptr<AnimationClip> Load(const std::string& path);
  // A clip from parsed JSON; `where` names it in diagnostics. Bad tracks are reported and
  // skipped; returns null only when `j` is not a clip object.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& where);
  static void ClearCache();
  // One track object as in a clip file; faults are reported at `where` (false: skip it).
  static bool ParseTrack(const nlohmann::json& j, const std::string& where, ClipTrack& out);

  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;  // sorted by time

  // Applies every track at `time` (seconds, already wrapped or clamped by the caller);
  // `target(i)` gives the object of track i (null: skipped).
  void Sample(float time, const std::function<Transform*(size_t)>& target) const;
  static void ApplyTrack(const ClipTrack& track, Transform* target, float time);
};

// Parses a property name ("position", "scale.x"...) into the property and the channel of a
// single-channel name (-1 for the whole property).
bool ParseAnimProperty(const std::string& name, AnimProperty& prop, int& channel);

}  // namespace engine
