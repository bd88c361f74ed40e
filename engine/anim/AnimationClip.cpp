/*
 * Turns clip JSON into one curve per animated channel and writes the curves' values onto scene
 * objects. FromJson checks the clip object and hands each track to ParseTrackImpl, which sorts the
 * key values by channel with KeyValues and builds the curves. ApplyTrack goes the other way: it
 * reads the object's present value, replaces the animated channels and writes the result back.
 * Load keeps its results in one map by path, which ClearCache empties when the runtime resets.
 * Faults inside a clip object are logged with their place in the JSON, and the rest of the clip is
 * kept.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {
// Built on first use, and shared by Load and ClearCache. A null entry stands for a path that
// failed to load.
std::map<std::string, std::shared_ptr<AnimationClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<AnimationClip>> c;
  return c;
}

// Rotation, Alpha and Active fall to the default of one. KeyValues uses the count as the upper
// limit for the length of an array key.
int ChannelCount(AnimProperty p) {
  switch (p) {
    case AnimProperty::Position:
    case AnimProperty::Scale:
      return 3;
    case AnimProperty::AnchoredPosition:
    case AnimProperty::SizeDelta:
      return 2;
    case AnimProperty::Color:
      return 4;
    default:
      return 1;
  }
}

// The channel values of one key, as (channel, value) pairs.
bool KeyValues(const nlohmann::json& v, AnimProperty prop, int single, std::vector<std::pair<int, float>>& out,
               std::string& err) {
  out.clear();
  // A single of 0 or more is the one channel the property name selects, so the key must be a plain
  // number or boolean: with "scale.y" the key 1.1 gives (1, 1.1). Rotation, alpha and active take
  // this way too, because ParseAnimProperty gives them channel 0.
  if (single >= 0) {
    if (v.is_number())
      out.push_back({single, v.get<float>()});
    else if (v.is_boolean())
      out.push_back({single, v.get<bool>() ? 1.0f : 0.0f});
    else {
      // err is only the tail of the message; ParseTrackImpl puts the key's place and "expected" in
      // front.
      err = "a number";
      return false;
    }
    return true;
  }
  if (prop == AnimProperty::Color && v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.empty() || s[0] != '#') {
      err = "a colour \"#rrggbb[aa]\" or [r, g, b, a]";
      return false;
    }
    Color c = Color::FromHex(s.c_str());
    // A hex colour sets all four channels, so such a key drives alpha as well.
    out = {{0, c.r}, {1, c.g}, {2, c.b}, {3, c.a}};
    return true;
  }
  if (v.is_boolean()) {
    if (prop != AnimProperty::Active) {
      err = "a number or an array of numbers";
      return false;
    }
    out.push_back({0, v.get<bool>() ? 1.0f : 0.0f});
    return true;
  }
  if (v.is_number()) {
    float x = v.get<float>();
    // One number scales x and y together and gives no point for z: 1.1 becomes (0, 1.1) and (1,
    // 1.1).
    if (prop == AnimProperty::Scale)
      out = {{0, x}, {1, x}};
    else if (ChannelCount(prop) == 1)
      out.push_back({0, x});
    else {
      err = "an array of numbers";
      return false;
    }
    return true;
  }
  if (v.is_array()) {
    int n = ChannelCount(prop);
    // A property of several channels needs at least two numbers and at most its channel count: two
    // or three for position, exactly two for sizeDelta, two to four for a colour.
    if (v.size() < 1 || static_cast<int>(v.size()) > n || (n > 1 && v.size() < 2)) {
      err = "an array of 2.." + std::to_string(n) + " numbers";
      return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        err = "an array of numbers";
        return false;
      }
      out.push_back({static_cast<int>(i), v[i].get<float>()});
    }
    // A three-number colour counts as opaque, so alpha gets a point here, unlike the z of a
    // two-number position, which gets none.
    if (prop == AnimProperty::Color && v.size() == 3) out.push_back({3, 1.0f});
    return true;
  }
  err = "a number or an array of numbers";
  return false;
}

// On false, out may already hold the path and property, so the caller must discard it.
bool ParseTrackImpl(const nlohmann::json& t, const std::string& where, ClipTrack& out) {
  if (!t.is_object()) {
    Log::Error(where + ": a track is an object");
    return false;
  }
  if (t.contains("path")) {
    if (!t["path"].is_string()) {
      Log::Error(where + "/path: expected a string");
      return false;
    }
    out.path = t["path"].get<std::string>();
  }
  if (!t.contains("property") || !t["property"].is_string()) {
    Log::Error(where + "/property: expected a property name");
    return false;
  }
  int single = -1;
  std::string pname = t["property"].get<std::string>();
  if (!ParseAnimProperty(pname, out.property, single)) {
    Log::Error(where + "/property: unknown property '" + pname + "'");
    return false;
  }
  // An on/off flag has no values in between, so Active starts from Step.
  TangentMode mode = out.property == AnimProperty::Active ? TangentMode::Step : TangentMode::Linear;
  if (t.contains("interp")) {
    if (!t["interp"].is_string() || !ParseTangentMode(t["interp"].get<std::string>(), mode)) {
      Log::Error(where + "/interp: expected linear, smooth, flat or step");
      return false;
    }
    // The given name is still checked above, so a misspelt one is reported, but Active stays
    // stepped whatever it says.
    if (out.property == AnimProperty::Active) mode = TangentMode::Step;
  }
  if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
    Log::Error(where + "/keys: expected an array of [time, value]");
    return false;
  }
  // Points are gathered per channel because keys may give different channels. With scale keys [0,
  // [0.8, 0.8, 1]], [0.25, 1.1] and [0.5, [1, 1, 1]], x and y get three points each, but z gets
  // two, at 0 and 0.5, and is interpolated straight across 0.25.
  std::map<int, std::vector<std::pair<float, float>>> points;
  const auto& keys = t["keys"];
  std::vector<std::pair<int, float>> vals;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i];
    std::string at = where + "/keys/" + std::to_string(i);
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
      Log::Error(at + ": expected [time, value]");
      return false;
    }
    std::string err;
    if (!KeyValues(k[1], out.property, single, vals, err)) {
      Log::Error(at + "/1: expected " + err);
      return false;
    }
    float time = k[0].get<float>();
    for (auto& [ch, v] : vals) points[ch].push_back({time, v});
  }
  for (auto& [ch, pts] : points) {
    // channels and curves must grow together, as ApplyTrack pairs them by index. The keys may be
    // listed in any order, since FromPoints sorts them by time.
    out.channels.push_back(ch);
    out.curves.push_back(AnimationCurve::FromPoints(pts, mode));
  }
  return true;
}

// Points into the component itself, so a write through it changes the object's colour directly. A
// SpriteRenderer wins over a Graphic; null means the object has neither.
Color* ColorOf(GameObject* go) {
  if (auto* sr = go->GetComponent<SpriteRenderer>()) return &sr->color;
  if (auto* g = go->GetComponent<Graphic>()) return &g->color;
  return nullptr;
}

// Keeps Load from adding its reset handler more than once.
bool g_resetHooked = false;
}  // namespace

bool ParseAnimProperty(const std::string& name, AnimProperty& prop, int& channel) {
  static const std::map<std::string, std::pair<AnimProperty, int>> names = {
      {"position", {AnimProperty::Position, -1}},
      {"position.x", {AnimProperty::Position, 0}},
      {"position.y", {AnimProperty::Position, 1}},
      {"position.z", {AnimProperty::Position, 2}},
      {"anchoredPosition", {AnimProperty::AnchoredPosition, -1}},
      {"anchoredPosition.x", {AnimProperty::AnchoredPosition, 0}},
      {"anchoredPosition.y", {AnimProperty::AnchoredPosition, 1}},
      {"sizeDelta", {AnimProperty::SizeDelta, -1}},
      {"scale", {AnimProperty::Scale, -1}},
      {"scale.x", {AnimProperty::Scale, 0}},
      {"scale.y", {AnimProperty::Scale, 1}},
      {"rotation", {AnimProperty::Rotation, 0}},
      {"color", {AnimProperty::Color, -1}},
      {"alpha", {AnimProperty::Alpha, 0}},
      {"active", {AnimProperty::Active, 0}},
  };
  // prop and channel are written only when the name is known.
  auto it = names.find(name);
  if (it == names.end()) return false;
  prop = it->second.first;
  channel = it->second.second;
  return true;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) {
    Log::Error(where + ": a clip is an object {\"tracks\": [...]}");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  if (j.contains("name") && j["name"].is_string()) clip->name = j["name"].get<std::string>();
  if (j.contains("loop")) {
    if (j["loop"].is_boolean())
      clip->loop = j["loop"].get<bool>();
    else
      Log::Error(where + "/loop: expected true or false");
  }
  // Latest key or event time seen so far. It starts at 0, so the default length is never negative.
  float last = 0;
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) {
      Log::Error(where + "/tracks: expected an array");
    } else {
      for (size_t i = 0; i < j["tracks"].size(); ++i) {
        ClipTrack t;
        // A bad track is dropped and the later ones move up, so an index into clip->tracks can
        // differ from the index in the JSON.
        if (!ParseTrackImpl(j["tracks"][i], where + "/tracks/" + std::to_string(i), t)) continue;
        for (auto& c : t.curves) last = std::max(last, c.endTime());
        clip->tracks.push_back(std::move(t));
      }
    }
  }
  if (j.contains("events")) {
    const auto& ev = j["events"];
    // ok turns false only when the whole value is not an array; a single bad event is reported and
    // skipped inside the loop.
    bool ok = ev.is_array();
    for (size_t i = 0; ok && i < ev.size(); ++i) {
      const auto& e = ev[i];
      if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_string()) {
        Log::Error(where + "/events/" + std::to_string(i) + ": expected [time, \"name\"]");
        continue;
      }
      clip->events.push_back({e[0].get<float>(), e[1].get<std::string>()});
      last = std::max(last, e[0].get<float>());
    }
    if (!ok) Log::Error(where + "/events: expected an array of [time, \"name\"]");
    // The stable sort keeps events of equal time in the order they were written, which is also the
    // order they are raised in.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
  // An explicit length replaces the derived one, even a shorter one. With the last key at 0.5 and
  // a length of 0.8, the curves hold their last values for the final 0.3 seconds.
  clip->length = last;
  if (j.contains("length")) {
    if (j["length"].is_number() && j["length"].get<float>() >= 0)
      clip->length = j["length"].get<float>();
    else
      Log::Error(where + "/length: expected a number of seconds");
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path) {
  if (!g_resetHooked) {
    g_resetHooked = true;
    Runtime::onReset.Add([] { ClearCache(); });
  }
  auto& c = Cache();
  // Callers asking for the same path share one clip object, so changing it affects them all.
  if (auto it = c.find(path); it != c.end()) return it->second;
  std::shared_ptr<AnimationClip> clip;
  auto file = Resources::FindFile(path, {".json"});
  if (!file) {
    Log::Error("animation clip '" + path + "': no file " + path + ".json under " + Resources::ResourcesDir().string());
  } else if (auto j = Resources::LoadJson(path)) {
    clip = FromJson(*j, file->string() + "#");
    if (clip && clip->name.empty()) clip->name = path;
  }
  c.emplace(path, clip);  // a failure is cached too, so it is reported once
  return clip;
}

// Clips still held through a shared_ptr stay alive; the next Load of their path reads the file
// again.
void AnimationClip::ClearCache() { Cache().clear(); }

bool AnimationClip::ParseTrack(const nlohmann::json& j, const std::string& where, ClipTrack& out) {
  return ParseTrackImpl(j, where, out);
}

// Tracks are applied in order, so of two that drive the same channel of one object, the later
// wins.
void AnimationClip::Sample(float time, const std::function<Transform*(size_t)>& target) const {
  for (size_t i = 0; i < tracks.size(); ++i)
    if (Transform* t = target(i)) ApplyTrack(tracks[i], t, time);
}

void AnimationClip::ApplyTrack(const ClipTrack& track, Transform* tr, float time) {
  float v[4];
  // base must already hold the object's present values, because only the animated channels are
  // overwritten. A position.x track at 5 on an object at (1, 2, 3) gives (5, 2, 3).
  auto fill = [&](float* base) {
    for (size_t i = 0; i < track.channels.size(); ++i) base[track.channels[i]] = track.curves[i].Evaluate(time);
  };
  GameObject* go = tr->gameObject();
  switch (track.property) {
    case AnimProperty::Position: {
      Vec3 p = tr->localPosition();
      v[0] = p.x, v[1] = p.y, v[2] = p.z;
      fill(v);
      tr->SetLocalPosition({v[0], v[1], v[2]});
      break;
    }
    case AnimProperty::Scale: {
      Vec3 s = tr->localScale();
      v[0] = s.x, v[1] = s.y, v[2] = s.z;
      fill(v);
      tr->SetLocalScale({v[0], v[1], v[2]});
      break;
    }
    case AnimProperty::Rotation:
      v[0] = tr->localRotation();
      fill(v);
      tr->SetLocalRotation(v[0]);
      break;
    case AnimProperty::AnchoredPosition:
    case AnimProperty::SizeDelta: {
      auto* rt = dynamic_cast<RectTransform*>(tr);
      // Without a RectTransform there is no anchored position or size to set, so the track does
      // nothing.
      if (!rt) break;
      Vec2 a = track.property == AnimProperty::AnchoredPosition ? rt->anchoredPosition() : rt->sizeDelta();
      v[0] = a.x, v[1] = a.y;
      fill(v);
      if (track.property == AnimProperty::AnchoredPosition)
        rt->SetAnchoredPosition({v[0], v[1]});
      else
        rt->SetSizeDelta({v[0], v[1]});
      break;
    }
    case AnimProperty::Color:
      if (Color* c = ColorOf(go)) {
        v[0] = c->r, v[1] = c->g, v[2] = c->b, v[3] = c->a;
        fill(v);
        *c = {v[0], v[1], v[2], v[3]};
      }
      break;
    case AnimProperty::Alpha:
      // With a CanvasGroup the object's own colour is left alone; without one, only the alpha of
      // its colour changes.
      if (auto* cg = go->GetComponent<CanvasGroup>()) {
        v[0] = cg->alpha;
        fill(v);
        cg->alpha = v[0];
      } else if (Color* c = ColorOf(go)) {
        v[0] = c->a;
        fill(v);
        c->a = v[0];
      }
      break;
    case AnimProperty::Active:
      v[0] = go->activeSelf() ? 1.0f : 0.0f;
      fill(v);
      // Boolean keys give 1 or 0; for numeric keys, 0.5 and above means on.
      go->SetActive(v[0] >= 0.5f);
      break;
  }
}

}  // namespace engine
