// A light skeletal player for characters and the reward chest: bones in a hierarchy, slots
// (the drawn parts, back to front) that show a picture chosen by the current skin, and named
// animations played on tracks (track 0, 1, ...; a higher track wins where both animate the
// same thing), looping or not, with a settable track time.
//
// The component builds one child object "[parts]" holding an object per slot, in draw order:
// a SpriteRenderer each in the world (sorting layer and order from the component, order +
// slot index), an Image each under a canvas. Each frame Update advances the track times and
// LateUpdate poses the parts, so a track time set by game code during Update shows that frame.
//
// Description file (resource JSON, the "skeleton" field, e.g. "Spine/ScrewCharacter"); units are
// the pictures' pixels (world: divided by pixelsPerUnit; canvas: canvas units):
//   {"bones": [{"name": "root"},
//              {"name": "body", "parent": "root", "position": [0, 40], "rotation": 0, "scale": [1, 1]},
//              ...],                                   a parent is listed before its children
//    "slots": [{"name": "body", "bone": "body", "color": "#ffffff"}, ...],   back to front
//    "skins": {"default": {"body": ATTACHMENT, ...},   used for slots a skin does not name
//              "1":       {"body": ATTACHMENT, ...}},
//    "defaultSkin": "default",                         optional
//    "animations": {"idle": {"length": 1, "tracks": [TRACK, ...]}, ...}}
// ATTACHMENT: {"sprite": "Skin/Char/Body1", "color": "#ffcc00", "position": [x, y],
//              "rotation": deg, "scale": [sx, sy]}  (offset from the slot's bone); null hides the slot
// TRACK: as in AnimationClip.h with "bone": NAME (property position, position.x/.y, rotation,
//        scale, scale.x/.y; values are the bone's own local values, replacing its setup pose)
//        or "slot": NAME (property color or alpha; multiplies with the attachment's colour).
// Bones and slot colours not animated by any track stay in their setup pose.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Sprite;
class GameObject;
struct SkeletonData;

struct TrackEntry {
  std::string animation;
  bool loop = false;
  float trackTime = 0;  // seconds since the animation started on its track (settable)
  float timeScale = 1;
  float animationEnd = 0;  // the animation's length
  // A non-looping animation that reached its end (it holds its last pose).
  // (Summed frame times may fall a hair short of the end; 10 microseconds count as there.)
  bool IsComplete() const { return !loop && trackTime >= animationEnd - 1e-5f; }
  // The animation queued after this one (AddAnimation), if any.
  std::string nextAnimation;
  bool nextLoop = false;
};

class SkeletonAnimation : public Component {
  PW_COMPONENT(SkeletonAnimation)
 public:
  void Fields(FieldIO& f) override;
  std::string skeleton;       // description resource path
  std::string initialSkin;    // empty: the description's default skin
  std::string animationName;  // played on track 0 at start, if set
  bool loop = true;
  float timeScale = 1;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  float pixelsPerUnit = 100;

  // Skins by name. Unknown name: a diagnostic, the skin stays. Returns whether it changed.
  bool SetSkin(const std::string& name);
  const std::string& skin() const { return skin_; }
  // Slot colours and attachments back to the current skin's (animated colours dropped).
  void SetSlotsToSetupPose();
  // Bones and slots back to the setup pose.
  void SetToSetupPose();

  // Starts `name` on `track` from time 0, replacing what played there. Null (and a diagnostic)
  // for an unknown animation.
  TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
  // Queues `name` to follow the animation on `track` when it completes (or starts it at once
  // when the track is empty).
  TrackEntry* AddAnimation(int track, const std::string& name, bool loop);
  TrackEntry* GetCurrent(int track);
  void ClearTrack(int track);
  void ClearTracks();

  bool HasAnimation(const std::string& name) const;
  bool HasSkin(const std::string& name) const;
  float AnimationLength(const std::string& name) const;  // 0 when unknown
  std::vector<std::string> SkinNames() const;            // sorted by name
  std::vector<std::string> AnimationNames() const;

  // The part object of a slot (null when unknown or not built yet).
  GameObject* SlotObject(const std::string& slot) const;
  // A bone's position in skeleton units relative to the skeleton's origin (after the last pose).
  Vec2 BonePosition(const std::string& bone) const;

  // Builds the parts if needed and applies the current pose now.
  void Apply();

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct BonePose {
    Vec2 position, scale{1, 1};
    float rotation = 0;
  };
  struct Part {
    Ref<GameObject> go;
    Color color = Color::White();  // the slot's colour this frame
    Color attachColor = Color::White();
    BonePose offset;
    std::shared_ptr<Sprite> sprite;
    bool visible = false;
  };
  bool Load();
  void Build();
  void ApplySkin();
  void AdvanceTrack(TrackEntry& e, float dt);
  TrackEntry* Track(int track);
  void Report(const std::string& line);
  void Pose();

  std::shared_ptr<const SkeletonData> data_;
  bool loaded_ = false, built_ = false, ui_ = false;
  std::string skin_;
  std::string loadedPath_;
  std::vector<BonePose> bones_;  // current local poses
  std::vector<Mat2x3> world_;    // skeleton-space matrices
  std::vector<Part> parts_;
  std::vector<std::unique_ptr<TrackEntry>> tracks_;  // one entry object per track, reused
  std::vector<int64_t> setFrame_;
  std::vector<std::string> reported_;
  Ref<GameObject> container_;
};

}  // namespace engine
