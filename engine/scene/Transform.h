// Transform: local position (x, y, z), rotation about z in degrees, scale; the world pose
// follows the parent chain. World matrices are cached and recomputed when any transform up
// the chain changed (tracked by versions, so readers such as physics can tell whether a
// pose was moved by code since they last looked).
//
// RectTransform (UI) derives from it: its local position comes from anchors, pivot, size
// delta and anchored position within the parent's rectangle.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform : public Component {
  PW_COMPONENT(Transform)
 public:
  void Fields(FieldIO& f) override;

  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);
  float localRotation() const { return localRotation_; }  // degrees about z
  void SetLocalRotation(float deg);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  Vec3 position() const;  // world
  void SetPosition(Vec3 p);
  float rotation() const;  // world, degrees about z
  void SetRotation(float deg);
  void SetPositionAndRotation(Vec3 p, float deg);
  Vec3 lossyScale() const;

  const Mat2x3& localToWorld() const;
  Mat2x3 worldToLocal() const { return localToWorld().Inverse(); }
  Vec2 TransformPoint(Vec2 p) const { return localToWorld().Apply(p); }
  Vec2 InverseTransformPoint(Vec2 p) const { return worldToLocal().Apply(p); }

  Transform* parent() const;
  // Moves this object under `parent` (nullptr: to the root of its scene) as the last child.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // A direct child by name, or a path of names separated by '/'. Inactive children included.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;

  // Changes whenever this transform's world pose may have changed (own change, an
  // ancestor's change, or a re-parent). Monotonic across the process.
  uint64_t WorldVersion() const;
  uint64_t LocalVersion() const { return localVersion_; }

 protected:
  void BumpLocal();
  // RectTransform recomputes its local position from its layout here.
  virtual void EnsureLayout() const {}
  // After a position was set directly (SetLocalPosition, SetPosition).
  virtual void LocalPositionSet() {}
  mutable Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  uint64_t localVersion_ = 0;

 private:
  mutable Mat2x3 world_{};
  mutable uint64_t worldCachedFor_ = UINT64_MAX;
  mutable float worldZ_ = 0;
  mutable float worldRot_ = 0;
  void Refresh() const;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: lower-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Transform {
  PW_COMPONENT(RectTransform)
 public:
  void Fields(FieldIO& f) override;

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  // offsetMin / offsetMax: the lower-left and upper-right corners relative to the anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Sets the size along one axis as Unity-style SetSizeWithCurrentAnchors does.
  void SetSize(Vec2 size);

  // The rectangle in this object's own local space (pivot at the origin).
  Rect rect() const;
  // A root rectangle (a canvas) has no parent rectangle; its size is set by its owner.
  void SetRootSize(Vec2 size);
  // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // Version of this rectangle's size (children re-layout when it changes).
  uint64_t RectVersion() const;

 protected:
  void EnsureLayout() const override;
  void LocalPositionSet() override;

 private:
  // Where the anchors and pivot put an anchored position of zero, in the parent's space.
  Vec2 AnchorReference(const RectTransform& parent) const;
  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100}, anchoredPosition_{};
  bool hasRootSize_ = false;
  Vec2 rootSize_{};
  uint64_t layoutVersion_ = 1;
  mutable uint64_t layoutFor_ = 0;
  mutable uint64_t parentRectFor_ = 0;
  mutable Vec2 parentSizeCached_{};
  void BumpLayout();
  const RectTransform* ParentRect() const;
};

}  // namespace engine
