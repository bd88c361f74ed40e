// AnimationCurve: a float function of time made of keys with in/out tangents (cubic Hermite
// between keys), clamped outside the keys: before the first key it holds the first value,
// after the last key the last value. An infinite tangent makes a step (the earlier value holds
// until the next key).
//
// JSON (component fields and clip files read the same shapes):
//   "linear" | "easeInOut" | "easeIn" | "easeOut" | "constant"   presets over time 0..1, value 0..1
//   [[t, v], [t, v], ...]                                         keys, tangents from "linear" mode
//   [[t, v, in, out], ...]                                        keys with explicit tangents
//   {"keys": [...], "mode": "linear" | "smooth" | "flat" | "step"}  keys given as [t, v] (or
//                                                                   [t, v, in, out], or
//                                                                   {"time", "value", "inTangent", "outTangent"})
// A key given with two numbers gets its tangents from the mode: linear (straight segments),
// smooth (Catmull-Rom slopes, flat at the ends), flat (ease in and out at every key), step.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0;
  float inTangent = 0, outTangent = 0;
};

enum class TangentMode { Linear, Smooth, Flat, Step };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);
  // Keys from (time, value) points with tangents set by `mode`.
  static AnimationCurve FromPoints(const std::vector<std::pair<float, float>>& points, TangentMode mode);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  void AddKey(Keyframe k);  // kept sorted by time
  bool empty() const { return keys_.empty(); }
  float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  // Tangents of every key recomputed from the mode (used for keys given as points).
  void SetTangents(TangentMode mode);

 private:
  std::vector<Keyframe> keys_;
};

// Parses a tangent mode name; false for an unknown name.
bool ParseTangentMode(const std::string& name, TangentMode& out);

// from_json throws std::runtime_error with a readable message on bad input (the field binder
// reports it with the file and place and leaves the field unchanged).
void to_json(nlohmann::json& j, const AnimationCurve& c);
void from_json(const nlohmann::json& j, AnimationCurve& c);

}  // namespace engine
