/*
 * Plays bone animations described in JSON and shows them as one sprite object per slot. Load
 * parses a description once per path and shares it between components through a cache; Build then
 * creates the slot objects and ApplySkin picks their sprites. SetAnimation and AddAnimation fill
 * numbered tracks, Update moves the track times on, and LateUpdate calls Pose, which starts from
 * the setup pose, lays the tracks over it and writes the result to the slot objects. Bones, slots
 * and parts are matched by index, so Load must size the per-component arrays before anything else
 * reads them.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"

namespace engine {

PW_REGISTER_COMPONENT(SkeletonAnimation)

struct SkeletonData {
  struct Bone {
    std::string name;
    // Index into bones, or -1 for a bone placed directly in skeleton space. Parse only accepts a
    // parent already in the list, so this index is smaller than the bone's own.
    int parent = -1;
    Vec2 position, scale{1, 1};
    float rotation = 0;
  };
  struct Slot {
    std::string name;
    int bone = 0;
    Color color = Color::White();
  };
  struct Attachment {
    // Set by a null attachment. Because the entry still exists in the skin, it blocks the fallback
    // to the default skin and leaves the slot empty.
    bool hidden = false;
    std::string sprite;
    Color color = Color::White();
    Vec2 position, scale{1, 1};
    float rotation = 0;
  };
  struct AnimTrack {
    bool slot = false;
    // Which list this points into depends on the slot flag above. Parse drops tracks whose target
    // is not found, so Pose uses it without a range check.
    int index = 0;  // bone or slot
    ClipTrack track;
  };
  struct Animation {
    // Seconds. Zero is allowed and makes Pose sample the curves at time 0.
    float length = 0;
    std::vector<AnimTrack> tracks;
  };
  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::map<std::string, std::map<std::string, Attachment>> skins;  // skin -> slot -> attachment
  std::vector<std::string> skinOrder;
  std::string defaultSkin = "default";
  std::map<std::string, Animation> animations;

  // Linear search by name that returns the first match, so with duplicate names the later bone
  // cannot be reached by name. Gives -1 when there is none.
  int BoneIndex(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
      if (bones[i].name == n) return static_cast<int>(i);
    return -1;
  }
  int SlotIndex(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].name == n) return static_cast<int>(i);
    return -1;
  }
};

namespace {
constexpr int kMaxTracks = 8;

// Parsed descriptions by path, shared as const so that components cannot alter each other's data.
// A null entry records a description that failed, which keeps it from being read again until the
// cache is cleared.
std::map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const SkeletonData>> c;
  return c;
}
bool g_resetHooked = false;

// Reads an optional key. A missing key counts as success and leaves out at its default; a value of
// the wrong type is logged with its path and also leaves out unchanged, so Parse can ignore the
// result and carry on.
template <class T>
bool Get(const nlohmann::json& j, const char* key, T& out, const std::string& where) {
  if (!j.contains(key)) return true;
  try {
    out = j[key].get<T>();
    return true;
  } catch (const std::exception&) {
    Log::Error(where + "/" + key + ": unexpected value " + j[key].dump());
    return false;
  }
}

// Builds the shared data in dependency order: bones, then slots that name bones, then skins and
// animations that name both. Bad entries are logged and skipped, or given a fallback, so one
// mistake does not lose the whole skeleton. Only a root that is not an object returns null.
std::shared_ptr<const SkeletonData> Parse(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) {
    Log::Error(where + ": a skeleton is an object with \"bones\", \"slots\", \"skins\" and \"animations\"");
    return nullptr;
  }
  auto d = std::make_shared<SkeletonData>();
  if (j.contains("bones") && j["bones"].is_array()) {
    for (size_t i = 0; i < j["bones"].size(); ++i) {
      const auto& b = j["bones"][i];
      std::string at = where + "/bones/" + std::to_string(i);
      SkeletonData::Bone bone;
      if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
        Log::Error(at + ": a bone needs a \"name\"");
        continue;
      }
      bone.name = b["name"].get<std::string>();
      if (b.contains("parent")) {
        std::string p = b["parent"].is_string() ? b["parent"].get<std::string>() : "";
        // Searches only the bones added so far. This enforces parent before child, which lets Pose
        // compute the world matrices in one forward pass.
        bone.parent = d->BoneIndex(p);
        if (bone.parent < 0) {
          Log::Error(at + "/parent: no bone '" + p + "' listed before this one; attached to the origin");
        }
      }
      Get(b, "position", bone.position, at);
      Get(b, "rotation", bone.rotation, at);
      // A single number means uniform scale: 2 becomes {2, 2}. Otherwise a vector is expected.
      if (b.contains("scale") && b["scale"].is_number())
        bone.scale = {b["scale"].get<float>(), b["scale"].get<float>()};
      else
        Get(b, "scale", bone.scale, at);
      d->bones.push_back(bone);
    }
  }
  // Guarantees at least one bone, so the fallback slot bone 0 is a valid index even for a
  // description without bones.
  if (d->bones.empty()) d->bones.push_back({"root", -1, {}, {1, 1}, 0});
  if (j.contains("slots") && j["slots"].is_array()) {
    for (size_t i = 0; i < j["slots"].size(); ++i) {
      const auto& s = j["slots"][i];
      std::string at = where + "/slots/" + std::to_string(i);
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
        Log::Error(at + ": a slot needs a \"name\"");
        continue;
      }
      SkeletonData::Slot slot;
      slot.name = s["name"].get<std::string>();
      if (s.contains("bone")) {
        std::string bn = s["bone"].is_string() ? s["bone"].get<std::string>() : "";
        slot.bone = d->BoneIndex(bn);
        if (slot.bone < 0) {
          Log::Error(at + "/bone: no bone '" + bn + "'; the slot follows the first bone");
          slot.bone = 0;
        }
      }
      Get(s, "color", slot.color, at);
      d->slots.push_back(slot);
    }
  }
  if (j.contains("skins") && j["skins"].is_object()) {
    for (auto& [skinName, skin] : j["skins"].items()) {
      std::string at = where + "/skins/" + skinName;
      if (!skin.is_object()) {
        Log::Error(at + ": a skin maps slot names to attachments");
        continue;
      }
      // Creates the skin even if its attachments all turn out invalid, so the name can still be
      // selected.
      auto& out = d->skins[skinName];
      d->skinOrder.push_back(skinName);
      for (auto& [slotName, a] : skin.items()) {
        std::string aat = at + "/" + slotName;
        if (d->SlotIndex(slotName) < 0) {
          Log::Error(aat + ": no slot '" + slotName + "'");
          continue;
        }
        SkeletonData::Attachment att;
        if (a.is_null()) {
          att.hidden = true;
        } else if (a.is_string()) {
          att.sprite = a.get<std::string>();
        } else if (a.is_object()) {
          Get(a, "sprite", att.sprite, aat);
          Get(a, "color", att.color, aat);
          Get(a, "position", att.position, aat);
          Get(a, "rotation", att.rotation, aat);
          if (a.contains("scale") && a["scale"].is_number())
            att.scale = {a["scale"].get<float>(), a["scale"].get<float>()};
          else
            Get(a, "scale", att.scale, aat);
        } else {
          Log::Error(aat + ": an attachment is {\"sprite\": ...}, a sprite path or null");
          continue;
        }
        out[slotName] = att;
      }
    }
  }
  if (j.contains("defaultSkin") && j["defaultSkin"].is_string()) d->defaultSkin = j["defaultSkin"].get<std::string>();
  if (j.contains("animations") && j["animations"].is_object()) {
    for (auto& [name, a] : j["animations"].items()) {
      std::string at = where + "/animations/" + name;
      SkeletonData::Animation anim;
      if (!a.is_object()) {
        Log::Error(at + ": an animation is {\"tracks\": [...]}");
        continue;
      }
      float last = 0;
      if (a.contains("tracks") && a["tracks"].is_array()) {
        for (size_t i = 0; i < a["tracks"].size(); ++i) {
          const auto& t = a["tracks"][i];
          std::string tat = at + "/tracks/" + std::to_string(i);
          SkeletonData::AnimTrack tr;
          if (!AnimationClip::ParseTrack(t, tat, tr.track)) continue;
          bool isBone = t.contains("bone") && t["bone"].is_string();
          bool isSlot = t.contains("slot") && t["slot"].is_string();
          // Equal flags mean that both targets or neither were given, and both cases are rejected.
          if (isBone == isSlot) {
            Log::Error(tat + ": a track names either a \"bone\" or a \"slot\"");
            continue;
          }
          std::string target = t[isBone ? "bone" : "slot"].get<std::string>();
          tr.slot = isSlot;
          tr.index = isBone ? d->BoneIndex(target) : d->SlotIndex(target);
          if (tr.index < 0) {
            Log::Error(tat + ": no " + (isBone ? "bone" : "slot") + " '" + target + "'");
            continue;
          }
          AnimProperty p = tr.track.property;
          // Pose relies on this filter: its default case treats a bone property other than
          // position and scale as rotation, and a slot property other than alpha as color.
          bool ok = isBone ? (p == AnimProperty::Position || p == AnimProperty::Rotation || p == AnimProperty::Scale)
                           : (p == AnimProperty::Color || p == AnimProperty::Alpha);
          if (!ok) {
            Log::Error(tat + "/property: " +
                       (isBone ? "bones take position, rotation or scale" : "slots take color or alpha"));
            continue;
          }
          // Without an explicit length the animation ends with its longest curve: curves ending at
          // 0.5 and 1.2 give 1.2. A "length" number replaces that, shorter or longer, but not
          // below 0.
          for (auto& c : tr.track.curves) last = std::max(last, c.endTime());
          anim.tracks.push_back(std::move(tr));
        }
      }
      anim.length = last;
      if (a.contains("length") && a["length"].is_number()) anim.length = std::max(0.0f, a["length"].get<float>());
      d->animations[name] = std::move(anim);
    }
  }
  return d;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void SkeletonAnimation::Fields(FieldIO& f) {
  f("skeleton", skeleton);
  f("skin", initialSkin);
  f("animation", animationName);
  f("loop", loop);
  f("timeScale", timeScale);
  f("sortingLayerName", sortingLayerName);
  f("sortingOrder", sortingOrder);
  f("pixelsPerUnit", pixelsPerUnit);
  // Newly read fields may name another skeleton or skin, so the next Load must set the component
  // up again.
  if (f.reading()) loaded_ = false;
}

// Logs each distinct line once per component, which keeps a mistake repeated every frame from
// flooding the log.
void SkeletonAnimation::Report(const std::string& line) {
  if (std::find(reported_.begin(), reported_.end(), line) != reported_.end()) return;
  reported_.push_back(line);
  Log::Warning(line);
}

// Makes data_ match the current skeleton path and returns whether there is data. The result,
// failure included, is remembered for that path, so callers can call it freely. A real load
// resizes the per-bone and per-slot arrays and asks for a rebuild; the tracks are kept, and Pose
// skips those whose animation the new data lacks.
bool SkeletonAnimation::Load() {
  // Loaded once per description path, so code may set `skeleton` after adding the component.
  if (loaded_ && loadedPath_ == skeleton) return data_ != nullptr;
  loaded_ = true;
  loadedPath_ = skeleton;
  // The flag is shared by all components so that the cache clearing is hooked up only once.
  // Components that already hold data keep it alive through their own shared pointer.
  if (!g_resetHooked) {
    g_resetHooked = true;
    Runtime::onReset.Add([] { Cache().clear(); });
  }
  data_.reset();
  if (skeleton.empty()) {
    Report("SkeletonAnimation on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
           "': no \"skeleton\" description set");
    return false;
  }
  auto& c = Cache();
  if (auto it = c.find(skeleton); it != c.end()) {
    data_ = it->second;
  } else {
    std::shared_ptr<const SkeletonData> d;
    if (auto file = Resources::FindFile(skeleton, {".json"})) {
      if (auto j = Resources::LoadJson(skeleton)) d = Parse(*j, file->string() + "#");
    } else {
      Log::Error("SkeletonAnimation: no skeleton description '" + skeleton + "' (" +
                 (Resources::ResourcesDir() / (skeleton + ".json")).string() + ")");
    }
    // Stored even when d is null, so other components with the same path do not repeat the file
    // search and its error.
    c.emplace(skeleton, d);
    data_ = d;
  }
  if (!data_) return false;
  // From here on bones_ and world_ run parallel to data_->bones, and parts_ to data_->slots. The
  // fresh parts have no game objects until Build runs.
  bones_.assign(data_->bones.size(), BonePose{});
  world_.assign(data_->bones.size(), Mat2x3{});
  parts_.assign(data_->slots.size(), Part{});
  built_ = false;
  skin_ = initialSkin.empty() ? data_->defaultSkin : initialSkin;
  if (!data_->skins.count(skin_) && !initialSkin.empty()) {
    Report("SkeletonAnimation '" + skeleton + "': no skin '" + skin_ + "'; using '" + data_->defaultSkin + "'");
    skin_ = data_->defaultSkin;
  }
  ApplySkin();
  return true;
}

// Creates the slot objects once per load, under a child named "[parts]". Does nothing without data
// or an owner object, so it can be called before every Pose.
void SkeletonAnimation::Build() {
  if (built_ || !data_ || !gameObject()) return;
  built_ = true;
  ui_ = gameObject()->rectTransform() != nullptr;
  // A copy of a built object brings its parts along; start again from none.
  for (int i = transform()->childCount() - 1; i >= 0; --i) {
    // Children are visited from last to first, so destroying one does not shift the indices still
    // to be visited.
    Transform* ch = transform()->GetChild(i);
    if (ch->gameObject()->name() == "[parts]") GameObject::DestroyImmediate(ch->gameObject());
  }
  GameObject* box = GameObject::Create("[parts]", transform(), ui_);
  container_ = box;
  if (ui_) {
    RectTransform* rt = box->rectTransform();
    // A zero-sized box anchored at the owner's pivot puts the skeleton origin on that pivot. The
    // slot images anchor to the middle of this box, so their anchored positions are plain skeleton
    // coordinates.
    Vec2 pivot = gameObject()->rectTransform()->pivot();
    rt->SetAnchors(pivot, pivot);
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
  }
  for (size_t i = 0; i < data_->slots.size(); ++i) {
    GameObject* go = GameObject::Create(data_->slots[i].name, box->transform(), ui_);
    if (ui_) {
      auto* img = go->AddComponent<Image>();
      img->raycastTarget = false;
      go->rectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    } else {
      auto* sr = go->AddComponent<SpriteRenderer>();
      sr->sortingLayerName = sortingLayerName;
      // Later slots draw in front: with sortingOrder 10, the slot at index 2 gets 12.
      sr->sortingOrder = sortingOrder + static_cast<int>(i);
    }
    parts_[i].go = go;
  }
  // Load already ran this, but there were no renderers then to receive the sprites.
  ApplySkin();
}

// Chooses an attachment for each slot: the current skin's entry if it has one, else the default
// skin's, else none. Sprites reach the renderers at once, while visibility, offset and color are
// only stored in the part and take effect in the next Pose. Also puts the slot colors back to
// their setup values.
void SkeletonAnimation::ApplySkin() {
  if (!data_) return;
  const auto* skin = data_->skins.count(skin_) ? &data_->skins.at(skin_) : nullptr;
  const auto* base = data_->skins.count(data_->defaultSkin) ? &data_->skins.at(data_->defaultSkin) : nullptr;
  for (size_t i = 0; i < data_->slots.size(); ++i) {
    const std::string& slot = data_->slots[i].name;
    const SkeletonData::Attachment* a = nullptr;
    if (skin && skin->count(slot))
      a = &skin->at(slot);
    else if (base && base->count(slot))
      a = &base->at(slot);
    Part& p = parts_[i];
    p.visible = a && !a->hidden && !a->sprite.empty();
    p.attachColor = a ? a->color : Color::White();
    p.offset = a ? BonePose{a->position, a->scale, a->rotation} : BonePose{};
    p.sprite = p.visible ? Sprite::LoadAsset(a->sprite) : nullptr;
    p.color = data_->slots[i].color;
    if (GameObject* go = p.go.Get()) {
      if (auto* sr = go->GetComponent<SpriteRenderer>()) sr->sprite = p.sprite;
      if (auto* img = go->GetComponent<Image>()) {
        img->sprite = p.sprite;
        if (p.sprite) {
          // Taking over the sprite's pivot and size makes the image turn and scale around the same
          // point as a sprite renderer would.
          go->rectTransform()->SetPivot(p.sprite->pivot());
          go->rectTransform()->SetSizeDelta(p.sprite->pixelSize());
        }
      }
    }
  }
}

// An unknown name is reported and leaves the current skin in place.
bool SkeletonAnimation::SetSkin(const std::string& name) {
  if (!Load()) return false;
  if (!data_->skins.count(name)) {
    Report("SkeletonAnimation '" + skeleton + "': no skin '" + name + "'");
    return false;
  }
  skin_ = name;
  ApplySkin();
  return true;
}

void SkeletonAnimation::SetSlotsToSetupPose() {
  if (!Load()) return;
  ApplySkin();
}

// Resets the stored local poses and slot colors but not the tracks. The next Pose starts from the
// same setup values anyway and applies the running animations again.
void SkeletonAnimation::SetToSetupPose() {
  if (!Load()) return;
  for (size_t i = 0; i < bones_.size(); ++i) {
    const auto& b = data_->bones[i];
    bones_[i] = {b.position, b.scale, b.rotation};
  }
  ApplySkin();
}

// Returns the entry for a track, adding empty ones up to it: asking for track 2 on a new component
// creates 0, 1 and 2. Entries are held by pointer, so addresses handed out earlier stay valid when
// the list grows. setFrame_ must grow along with it.
TrackEntry* SkeletonAnimation::Track(int track) {
  if (track < 0 || track >= kMaxTracks) {
    Report("SkeletonAnimation: track " + std::to_string(track) + " is out of range (0.." +
           std::to_string(kMaxTracks - 1) + ")");
    return nullptr;
  }
  while (tracks_.size() <= static_cast<size_t>(track)) {
    tracks_.push_back(std::make_unique<TrackEntry>());
    setFrame_.push_back(-1);
  }
  return tracks_[static_cast<size_t>(track)].get();
}

// Starts an animation from time 0, reusing the entry in place, so the track's queued animation and
// its custom time scale are dropped. Returns null when the data, the name or the track number is
// not valid.
TrackEntry* SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loopIt) {
  if (!Load()) return nullptr;
  auto it = data_->animations.find(name);
  if (it == data_->animations.end()) {
    Report("SkeletonAnimation '" + skeleton + "': no animation '" + name + "'");
    return nullptr;
  }
  TrackEntry* e = Track(track);
  if (!e) return nullptr;
  *e = TrackEntry{};
  e->animation = name;
  e->loop = loopIt;
  e->animationEnd = it->second.length;
  // Update skips a track set in the current frame, so the animation is first shown at time 0 and
  // not one step in.
  setFrame_[static_cast<size_t>(track)] = Time::frameCount;
  return e;
}

// Queues an animation behind the current one, or starts it at once on an empty track. There is one
// queue place per track, so a second call replaces the first. The returned entry is the one
// playing now, not the queued one.
TrackEntry* SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loopIt) {
  if (!Load()) return nullptr;
  if (!data_->animations.count(name)) {
    Report("SkeletonAnimation '" + skeleton + "': no animation '" + name + "'");
    return nullptr;
  }
  TrackEntry* e = Track(track);
  if (!e) return nullptr;
  if (e->animation.empty()) return SetAnimation(track, name, loopIt);
  e->nextAnimation = name;
  e->nextLoop = loopIt;
  return e;
}

TrackEntry* SkeletonAnimation::GetCurrent(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  TrackEntry* e = tracks_[static_cast<size_t>(track)].get();
  return e->animation.empty() ? nullptr : e;
}

// An empty animation name marks the track as idle. The next Pose then shows the setup pose
// wherever no other track animates.
void SkeletonAnimation::ClearTrack(int track) {
  if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) *tracks_[static_cast<size_t>(track)] = TrackEntry{};
}

void SkeletonAnimation::ClearTracks() {
  for (auto& e : tracks_) *e = TrackEntry{};
}

bool SkeletonAnimation::HasAnimation(const std::string& name) const {
  // The query loads on demand, so it works before Awake; the cast is needed because loading
  // changes members of a const object.
  const_cast<SkeletonAnimation*>(this)->Load();
  return data_ && data_->animations.count(name);
}
bool SkeletonAnimation::HasSkin(const std::string& name) const {
  const_cast<SkeletonAnimation*>(this)->Load();
  return data_ && data_->skins.count(name);
}
float SkeletonAnimation::AnimationLength(const std::string& name) const {
  if (!HasAnimation(name)) return 0;
  return data_->animations.at(name).length;
}
std::vector<std::string> SkeletonAnimation::SkinNames() const {
  const_cast<SkeletonAnimation*>(this)->Load();
  return data_ ? data_->skinOrder : std::vector<std::string>{};
}
// The names come out sorted, since the animations are kept in a std::map.
std::vector<std::string> SkeletonAnimation::AnimationNames() const {
  std::vector<std::string> out;
  const_cast<SkeletonAnimation*>(this)->Load();
  if (data_)
    for (auto& [n, a] : data_->animations) out.push_back(n);
  return out;
}

// Null for an unknown slot, and also before Build has created the objects.
GameObject* SkeletonAnimation::SlotObject(const std::string& slot) const {
  if (!data_) return nullptr;
  int i = data_->SlotIndex(slot);
  return i >= 0 && static_cast<size_t>(i) < parts_.size() ? parts_[static_cast<size_t>(i)].go.Get() : nullptr;
}

// Position from the last Pose in skeleton units, before the division by pixelsPerUnit that sprites
// get. An unknown bone gives zero, the same as a bone at the origin.
Vec2 SkeletonAnimation::BonePosition(const std::string& bone) const {
  if (!data_) return {};
  int i = data_->BoneIndex(bone);
  if (i < 0 || static_cast<size_t>(i) >= world_.size()) return {};
  return {world_[static_cast<size_t>(i)].tx, world_[static_cast<size_t>(i)].ty};
}

// Moves one track on and switches to the queued animation once the current one is complete. The
// time left over is carried across so that chained clips do not drift.
void SkeletonAnimation::AdvanceTrack(TrackEntry& e, float dt) {
  if (e.animation.empty()) return;
  float before = e.trackTime;
  e.trackTime += dt * e.timeScale;
  if (!e.nextAnimation.empty() && e.IsComplete()) {
    // Counts only the part of this step past the end. With an end of 1.0, going from 0.9 to 1.1
    // carries 0.1 over. If the time was already past the end, say 3.5 to 3.6, only the step of 0.1
    // counts.
    float over = std::max(0.0f, e.trackTime - std::max(before, e.animationEnd));
    if (e.trackTime < e.animationEnd) over = 0;
    // Copied first, because the reset below wipes the entry these values live in.
    std::string next = e.nextAnimation;
    bool nextLoop = e.nextLoop;
    auto it = data_->animations.find(next);
    e = TrackEntry{};
    e.animation = next;
    e.loop = nextLoop;
    e.animationEnd = it != data_->animations.end() ? it->second.length : 0;
    e.trackTime = over;
  }
}

// Rebuilds the whole pose from setup values, tracks and skin, then writes it to the slot objects.
// Starting afresh each time means no values linger from animations that have stopped. Tracks run
// in index order, so a higher track wins where two animate the same channel.
void SkeletonAnimation::Pose() {
  if (!data_) return;
  const SkeletonData& d = *data_;
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i] = {d.bones[i].position, d.bones[i].scale, d.bones[i].rotation};
  for (size_t i = 0; i < parts_.size(); ++i) parts_[i].color = d.slots[i].color;
  for (auto& ep : tracks_) {
    const TrackEntry& e = *ep;
    if (e.animation.empty()) continue;
    auto it = d.animations.find(e.animation);
    if (it == d.animations.end()) continue;
    const auto& anim = it->second;
    // Looping time wraps and other time holds at the ends: with length 2, time 5 samples at 1 when
    // looping and at 2 when not. Negative time samples at 0. The length test also keeps fmod from
    // dividing by zero.
    float t = e.trackTime;
    if (anim.length > 0)
      t = e.loop ? std::fmod(std::max(0.0f, t), anim.length) : std::clamp(t, 0.0f, anim.length);
    else
      t = 0;
    for (const auto& at : anim.tracks) {
      const ClipTrack& ct = at.track;
      float v[4];
      if (!at.slot) {
        BonePose& b = bones_[static_cast<size_t>(at.index)];
        // Loads the current values first, so channels without a curve keep what setup or a lower
        // track gave them. A track that animates only y leaves x alone.
        switch (ct.property) {
          case AnimProperty::Position:
            v[0] = b.position.x, v[1] = b.position.y;
            break;
          case AnimProperty::Scale:
            v[0] = b.scale.x, v[1] = b.scale.y;
            break;
          default:
            v[0] = b.rotation;
            break;
        }
        v[2] = v[3] = 0;
        for (size_t c = 0; c < ct.channels.size(); ++c) v[ct.channels[c]] = ct.curves[c].Evaluate(t);
        switch (ct.property) {
          case AnimProperty::Position:
            b.position = {v[0], v[1]};
            break;
          case AnimProperty::Scale:
            b.scale = {v[0], v[1]};
            break;
          default:
            b.rotation = v[0];
            break;
        }
      } else {
        Color& c = parts_[static_cast<size_t>(at.index)].color;
        v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
        if (ct.property == AnimProperty::Alpha) {
          // An alpha curve goes to the fourth component whatever its channel index says, and red,
          // green and blue stay as they were.
          for (size_t k = 0; k < ct.channels.size(); ++k) v[3] = ct.curves[k].Evaluate(t);
        } else {
          for (size_t k = 0; k < ct.channels.size(); ++k) v[ct.channels[k]] = ct.curves[k].Evaluate(t);
        }
        c = {v[0], v[1], v[2], v[3]};
      }
    }
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    Mat2x3 local = Mat2x3::TRS(bones_[i].position, bones_[i].rotation, bones_[i].scale);
    // The parent's matrix is already up to date here because parents come earlier in the list.
    int p = d.bones[i].parent;
    world_[i] = p >= 0 ? world_[static_cast<size_t>(p)] * local : local;
  }
  for (size_t i = 0; i < parts_.size(); ++i) {
    Part& part = parts_[i];
    GameObject* go = part.go.Get();
    if (!go) continue;
    // Switches the object only on a real change, as SetActive would otherwise be called every
    // frame.
    if (go->activeSelf() != part.visible) go->SetActive(part.visible);
    if (!part.visible) continue;
    Mat2x3 m = world_[static_cast<size_t>(d.slots[i].bone)] *
               Mat2x3::TRS(part.offset.position, part.offset.rotation, part.offset.scale);
    // Splits the matrix back into rotation and scale: the x axis (a, b) gives sx and the angle,
    // and the determinant divided by sx gives sy with its sign. For a = 0, b = 2, c = -3, d = 0
    // this yields sx 2, rotation 90, sy 3. A mirror along x comes out as rotation 180 with sy -1,
    // which looks the same.
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    float rot = std::atan2(m.b, m.a) * kRad2Deg;
    float sy = sx > 0 ? (m.a * m.d - m.b * m.c) / sx : 0;
    Color col = Mul(part.attachColor, part.color);
    Transform* tr = go->transform();
    if (ui_) {
      go->rectTransform()->SetAnchoredPosition({m.tx, m.ty});
      if (auto* img = go->GetComponent<Image>()) img->color = col;
    } else {
      // Sprites are placed in world units: at 100 pixels per unit, 200 becomes 2. A zero or
      // negative setting falls back to 100, avoiding a division by zero.
      float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
      tr->SetLocalPosition({m.tx / ppu, m.ty / ppu, 0});
      if (auto* sr = go->GetComponent<SpriteRenderer>()) {
        sr->color = col;
        // The component's sorting may be changed by game code at any time.
        int order = sortingOrder + static_cast<int>(i);
        if (sr->sortingOrder != order) sr->sortingOrder = order;
        if (sr->sortingLayerName != sortingLayerName) sr->sortingLayerName = sortingLayerName;
      }
    }
    tr->SetLocalRotation(rot);
    tr->SetLocalScale({sx, sy, 1});
  }
}

// Brings the objects up to date at once, for callers that cannot wait for LateUpdate. Time does
// not advance.
void SkeletonAnimation::Apply() {
  if (!Load()) return;
  Build();
  Pose();
}

void SkeletonAnimation::Awake() {
  if (skeleton.empty()) return;  // set later by code; reported when used
  if (!Load()) return;
  Build();
  // An animation that code set on track 0 before Awake takes precedence over the configured one.
  if (!animationName.empty() && !GetCurrent(0)) {
    SetAnimation(0, animationName, loop);
    // The list can still be empty if the animation name was unknown, hence the check.
    if (!tracks_.empty()) setFrame_[0] = -1;  // the start animation counts from the first frame
  }
  Pose();
}

// Only advances times; posing waits for LateUpdate. After a change of path the old data no longer
// applies, so nothing moves until LateUpdate has loaded the new skeleton.
void SkeletonAnimation::Update() {
  if (!data_ || loadedPath_ != skeleton) return;
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (setFrame_[i] != Time::frameCount) AdvanceTrack(*tracks_[i], Time::deltaTime * timeScale);
}

// Poses after the Update calls, so animation and skin changes made there show in the same frame.
// It also picks up a skeleton path set or changed by code since the last load.
void SkeletonAnimation::LateUpdate() {
  if (!loaded_ || loadedPath_ != skeleton) {
    if (skeleton.empty() || !Load()) return;
  }
  if (!data_) return;
  Build();
  Pose();
}

}  // namespace engine
