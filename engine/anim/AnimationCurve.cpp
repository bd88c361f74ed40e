/*
 * Stores a function of time as sorted keys and evaluates it by cubic Hermite interpolation. Curves
 * come from points, from presets or from JSON; FromPoints and ReadKeys let SetTangents work out
 * the slopes that were not given, after the keys have been sorted. Evaluate depends on that order
 * for its binary search and treats an infinite tangent as a step. from_json and to_json are the
 * JSON side, and bad input is reported by throwing.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

namespace {
// Marks a stepped tangent. It is never used as a slope, since Evaluate tests for it before doing
// arithmetic.
constexpr float kInf = std::numeric_limits<float>::infinity();

// JSON has no number for infinity, so a step is written as a word; "inf" is the one to_json
// produces.
float JsonTangent(const nlohmann::json& v) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s == "inf" || s == "step") return kInf;
    throw std::runtime_error("a tangent is a number or \"inf\"");
  }
  if (!v.is_number()) throw std::runtime_error("a tangent is a number or \"inf\"");
  return v.get<float>();
}

// Reads one key. Returns true when its tangents were given explicitly.
bool ReadKey(const nlohmann::json& k, Keyframe& out) {
  if (k.is_array()) {
    if ((k.size() != 2 && k.size() != 4) || !k[0].is_number() || !k[1].is_number())
      throw std::runtime_error("a key is [time, value] or [time, value, inTangent, outTangent]");
    out.time = k[0].get<float>();
    out.value = k[1].get<float>();
    if (k.size() == 4) {
      out.inTangent = JsonTangent(k[2]);
      out.outTangent = JsonTangent(k[3]);
      return true;
    }
    return false;
  }
  if (k.is_object()) {
    if (!k.contains("time") || !k.contains("value") || !k["time"].is_number() || !k["value"].is_number())
      throw std::runtime_error("a key object needs numbers \"time\" and \"value\"");
    out.time = k["time"].get<float>();
    out.value = k["value"].get<float>();
    // One tangent is enough to make the key explicit. The other then keeps the Keyframe default of
    // 0 and is not taken from the mode.
    bool explicitTangents = k.contains("inTangent") || k.contains("outTangent");
    if (k.contains("inTangent")) out.inTangent = JsonTangent(k["inTangent"]);
    if (k.contains("outTangent")) out.outTangent = JsonTangent(k["outTangent"]);
    return explicitTangents;
  }
  throw std::runtime_error("a key is an array or an object");
}

AnimationCurve ReadKeys(const nlohmann::json& arr, TangentMode mode) {
  // Keys without tangents take them from the mode; explicit ones are kept.
  std::vector<std::pair<Keyframe, bool>> keys;
  for (auto& k : arr) {
    Keyframe kf;
    bool given = ReadKey(k, kf);
    keys.push_back({kf, given});
  }
  // Sorted the same stable way as in the AnimationCurve constructor, so that index i means the
  // same key here and in moded below.
  std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first.time < b.first.time; });
  std::vector<Keyframe> plain;
  for (auto& k : keys) plain.push_back(k.first);
  // Tangents are computed over all the keys, explicit ones included, because a key's slope depends
  // on its neighbours' times and values. The merge below then puts the explicit tangents back.
  AnimationCurve moded(plain);
  moded.SetTangents(mode);
  std::vector<Keyframe> merged;
  for (size_t i = 0; i < keys.size(); ++i) merged.push_back(keys[i].second ? keys[i].first : moded.keys()[i]);
  return AnimationCurve(std::move(merged));
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Keys of equal time keep their given order, which makes a jump: the curve heads for the first
  // of them and goes on from the last.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  return FromPoints({{t0, v0}, {t1, v1}}, TangentMode::Linear);
}
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Zero slopes at both ends give 3s^2 - 2s^3 of the way: from 0 to 1, a quarter of the time
  // yields 0.1875 - 0.03125 = 0.15625.
  return FromPoints({{t0, v0}, {t1, v1}}, TangentMode::Flat);
}
// The value comes last here, after both times, unlike in Linear and EaseInOut.
AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return FromPoints({{t0, v}, {t1, v}}, TangentMode::Flat);
}

AnimationCurve AnimationCurve::FromPoints(const std::vector<std::pair<float, float>>& points, TangentMode mode) {
  std::vector<Keyframe> keys;
  for (auto& [t, v] : points) keys.push_back({t, v, 0, 0});
  // The constructor sorts the points, so SetTangents sees the true neighbours whatever order they
  // came in.
  AnimationCurve c(std::move(keys));
  c.SetTangents(mode);
  return c;
}

void AnimationCurve::AddKey(Keyframe k) {
  // upper_bound places the new key after those of equal time. Its tangents are taken as given and
  // the neighbours keep theirs; call SetTangents to recompute them.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time, [](float t, const Keyframe& x) { return t < x.time; });
  keys_.insert(it, k);
}

void AnimationCurve::SetTangents(TangentMode mode) {
  const size_t n = keys_.size();
  for (size_t i = 0; i < n; ++i) {
    Keyframe& k = keys_[i];
    switch (mode) {
      case TangentMode::Step:
        k.inTangent = k.outTangent = kInf;
        break;
      case TangentMode::Flat:
        k.inTangent = k.outTangent = 0;
        break;
      // Each side takes the slope of its own segment: for (0, 0), (0.25, 1), (0.5, 0) the middle
      // key gets in 4 and out -4. Neighbours at the same time give 0 instead of a division by
      // zero.
      case TangentMode::Linear: {
        float in = 0, out = 0;
        if (i > 0) {
          float dt = k.time - keys_[i - 1].time;
          in = dt > 0 ? (k.value - keys_[i - 1].value) / dt : 0;
        }
        if (i + 1 < n) {
          float dt = keys_[i + 1].time - k.time;
          out = dt > 0 ? (keys_[i + 1].value - k.value) / dt : 0;
        }
        // An end key has one segment only and uses its slope on both sides; a lone key gets 0.
        k.inTangent = i > 0 ? in : out;
        k.outTangent = i + 1 < n ? out : in;
        break;
      }
      // An inner key takes the slope between its two neighbours, whatever its own value: for (0,
      // 0), (0.25, 1), (1, 2) the middle slope is 2 / 1 = 2.
      case TangentMode::Smooth: {
        float s = 0;
        if (i > 0 && i + 1 < n) {
          float dt = keys_[i + 1].time - keys_[i - 1].time;
          s = dt > 0 ? (keys_[i + 1].value - keys_[i - 1].value) / dt : 0;
        }
        k.inTangent = k.outTangent = s;
        break;
      }
    }
  }
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key with time > t; the segment is [hi - 1, hi].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  // For a t strictly between the first and last key times, the search finds a key that has one
  // before it, which is why both clamps come first.
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  // One infinite side is enough to make the whole segment a step. This must come before the
  // polynomial, where an infinity would spoil the result.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, so they are multiplied by dt to fit s in 0..1. For keys
  // (0, 0) and (1, 1) with tangents 0 and 2, s = 0.5 gives h01 = 0.5 and h11 = -0.125, so the
  // value is 0.5 - 0.25 = 0.25.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool ParseTangentMode(const std::string& name, TangentMode& out) {
  if (name == "linear")
    out = TangentMode::Linear;
  else if (name == "smooth")
    out = TangentMode::Smooth;
  else if (name == "flat")
    out = TangentMode::Flat;
  else if (name == "step")
    out = TangentMode::Step;
  else
    return false;
  // An unknown name has returned false by now and left out as it was.
  return true;
}

void to_json(nlohmann::json& j, const AnimationCurve& c) {
  j = nlohmann::json::array();
  for (auto& k : c.keys()) {
    // Tangents are always written out, so reading the curve back does not depend on a mode.
    auto tan = [](float v) { return std::isinf(v) ? nlohmann::json("inf") : nlohmann::json(v); };
    j.push_back({k.time, k.value, tan(k.inTangent), tan(k.outTangent)});
  }
}

// c is assigned only once the input has been read in full, so a throw leaves it unchanged.
void from_json(const nlohmann::json& j, AnimationCurve& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // In the 0..1 presets below, easeIn with end slopes 0 and 2 is exactly t squared, and easeOut
    // with 2 and 0 is 2t - t squared, so halfway they give 0.25 and 0.75.
    if (s == "linear")
      c = AnimationCurve::Linear(0, 0, 1, 1);
    else if (s == "easeInOut")
      c = AnimationCurve::EaseInOut(0, 0, 1, 1);
    else if (s == "easeIn")
      c = AnimationCurve({{0, 0, 0, 0}, {1, 1, 2, 2}});
    else if (s == "easeOut")
      c = AnimationCurve({{0, 0, 2, 2}, {1, 1, 0, 0}});
    else if (s == "constant")
      c = AnimationCurve::Constant(0, 1, 1);
    else
      throw std::runtime_error("unknown curve preset '" + s + "'");
    return;
  }
  if (j.is_array()) {
    c = ReadKeys(j, TangentMode::Linear);
    return;
  }
  if (j.is_object()) {
    TangentMode mode = TangentMode::Linear;
    if (j.contains("mode")) {
      if (!j["mode"].is_string() || !ParseTangentMode(j["mode"].get<std::string>(), mode))
        throw std::runtime_error("curve mode is linear, smooth, flat or step");
    }
    if (!j.contains("keys") || !j["keys"].is_array()) throw std::runtime_error("a curve object needs \"keys\"");
    c = ReadKeys(j["keys"], mode);
    return;
  }
  throw std::runtime_error("a curve is a preset name, an array of keys or {\"keys\": [...]}");
}

}  // namespace engine
