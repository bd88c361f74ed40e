/*
 * Keeps each object's local position, rotation and scale and derives world values from them on
 * demand. Changes take a stamp from one shared counter, and Refresh recomputes the cached world
 * values when the newest stamp on the path to the root differs from the one they were built for.
 * RectTransform adds a second stamp for its rectangle and derives its local x and y from anchors,
 * pivot and parent size. EnsureLayout therefore has to run before the local position or its stamp
 * is read.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <functional>

#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
// One counter serves all transforms, so a new stamp is higher than any given before. With separate
// counters, a parent going from 3 to 4 would be hidden behind a child at 9.
uint64_t g_version = 1;
uint64_t NextVersion() { return ++g_version; }
}  // namespace

// Passes copies to FieldIO, so writing the fields out does not stamp a change. LocalPositionSet is
// not called here: under a parent rectangle, layout replaces the x and y that were read.
void Transform::Fields(FieldIO& f) {
  Vec3 p = localPosition_;
  float r = localRotation_;
  Vec3 s = localScale_;
  f("position", p);
  f("rotation", r);
  f("scale", s);
  if (f.reading()) {
    localPosition_ = p;
    localRotation_ = r;
    localScale_ = s;
    BumpLocal();
  }
}

void Transform::BumpLocal() { localVersion_ = NextVersion(); }

Vec3 Transform::localPosition() const {
  EnsureLayout();
  return localPosition_;
}
void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  BumpLocal();
  // Lets a RectTransform carry the new position over into its anchored position.
  LocalPositionSet();
}
void Transform::SetLocalRotation(float deg) {
  localRotation_ = deg;
  BumpLocal();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  BumpLocal();
}

Transform* Transform::parent() const {
  GameObject* p = gameObject()->parentObject();
  return p ? p->transform() : nullptr;
}

// The newest stamp among this transform and its ancestors. EnsureLayout goes first because it may
// itself give out a new stamp.
uint64_t Transform::WorldVersion() const {
  EnsureLayout();
  uint64_t v = localVersion_;
  if (Transform* p = parent()) v = std::max(v, p->WorldVersion());
  return v;
}

void Transform::Refresh() const {
  // This call also brings localPosition_ up to date through EnsureLayout, so it must come before
  // the matrix is built.
  uint64_t v = WorldVersion();
  if (v == worldCachedFor_) return;
  Mat2x3 local = Mat2x3::TRS(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
  if (Transform* p = parent()) {
    // localToWorld() refreshes the parent, which is why its worldZ_ and worldRot_ can be read
    // directly below. The matrix is two-dimensional, so z is carried separately as a plain sum.
    world_ = p->localToWorld() * local;
    worldZ_ = p->worldZ_ + localPosition_.z;
    worldRot_ = p->worldRot_ + localRotation_;
  } else {
    world_ = local;
    worldZ_ = localPosition_.z;
    worldRot_ = localRotation_;
  }
  worldCachedFor_ = v;
}

const Mat2x3& Transform::localToWorld() const {
  Refresh();
  return world_;
}

Vec3 Transform::position() const {
  Refresh();
  return {world_.tx, world_.ty, worldZ_};
}

void Transform::SetPosition(Vec3 p) {
  if (Transform* par = parent()) {
    Vec2 l = par->InverseTransformPoint(p.xy());
    // worldZ_ is a cached field and is valid only after Refresh. With the parent at z 2, a world z
    // of 5 is stored as 3.
    par->Refresh();
    localPosition_ = {l.x, l.y, p.z - par->worldZ_};
  } else {
    localPosition_ = p;
  }
  BumpLocal();
  LocalPositionSet();
}

float Transform::rotation() const {
  Refresh();
  return worldRot_;
}

void Transform::SetRotation(float deg) {
  Transform* par = parent();
  // Under a parent turned by 30 degrees, a world rotation of 90 is stored as 60. Angles are not
  // wrapped.
  localRotation_ = par ? deg - par->rotation() : deg;
  BumpLocal();
}

void Transform::SetPositionAndRotation(Vec3 p, float deg) {
  SetRotation(deg);
  SetPosition(p);
}

// Multiplies the scales axis by axis up to the root and leaves rotation out of account.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) {
    s.x *= p->localScale_.x;
    s.y *= p->localScale_.y;
    s.z *= p->localScale_.z;
  }
  return s;
}

// Moves the owning pointer from one list to another; the object keeps its address. The world pose
// is taken before the move, while the old parent still applies. Nothing changes if the new parent
// is the object itself or one of its descendants.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* go = gameObject();
  GameObject* np = newParent ? newParent->gameObject() : nullptr;
  for (GameObject* a = np; a; a = a->parentObject())
    if (a == go) return;  // would make a cycle
  Vec3 wp = position();
  float wr = rotation();
  Vec3 ws = lossyScale();

  if (!go->parent_ && !go->scene_) return;  // a template's root stays with its template
  auto& from = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == go; });
  if (it == from.end()) return;
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);

  // Without a new parent the object becomes a root of the scene it is in.
  Scene* scene = np ? np->scene_ : (go->scene_ ? go->scene_ : SceneManager::ActiveScene());
  go->parent_ = np;
  std::function<void(GameObject*)> setScene = [&](GameObject* g) {
    g->scene_ = scene;
    for (auto& ch : g->children_) setScene(ch.get());
  };
  setScene(go);
  (np ? np->children_ : scene->roots_).push_back(std::move(owned));
  // Needed even if no value changes. Moving a child stamped 5 between parents stamped 3 and 4,
  // both under a root stamped 9, leaves the maximum at 9, and the old world matrix would be kept.
  BumpLocal();

  if (worldPositionStays) {
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
    // A world scale of 6 under a parent scale of 2 becomes 3. On an axis where the parent's scale
    // is 0, the world value is kept as it is.
    auto safe = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    // These setters convert through the new parent, so they must follow the relinking. They also
    // stamp the scale written above.
    SetRotation(wr);
    SetPosition(wp);
  }
  Lifecycle::Propagate(go);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int index) const {
  auto& ch = gameObject()->children_;
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return ch[static_cast<size_t>(index)]->transform();
}

// A root is looked up in its scene, so an object without a parent must have one. The casts are
// needed because the accessors return const lists.
static std::vector<std::unique_ptr<GameObject>>& SiblingList(GameObject* go) {
  return go->parentObject() ? const_cast<std::vector<std::unique_ptr<GameObject>>&>(go->parentObject()->children())
                            : const_cast<std::vector<std::unique_ptr<GameObject>>&>(go->scene()->roots());
}

int Transform::GetSiblingIndex() const {
  auto& list = SiblingList(gameObject());
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == gameObject()) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList(gameObject());
  int cur = GetSiblingIndex();
  if (cur < 0) return;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (index == cur) return;
  auto owned = std::move(list[static_cast<size_t>(cur)]);
  list.erase(list.begin() + cur);
  // The index counts positions in the finished list. Moving A to 2 in A B C D leaves B C D after
  // the erase and B C A D after the insert.
  list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList(gameObject()).size()) - 1); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Follows a path such as "Panel/Icon" one level of direct children at a time, taking the first
// child with a matching name, active or not. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& ch : cur->gameObject()->children_)
      if (ch->name() == part) {
        next = ch->transform();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

// ---------------------------------------------------------------- RectTransform

void RectTransform::Fields(FieldIO& f) {
  Transform::Fields(f);
  f("anchorMin", anchorMin_);
  f("anchorMax", anchorMax_);
  f("pivot", pivot_);
  f("sizeDelta", sizeDelta_);
  f("anchoredPosition", anchoredPosition_);
  if (f.reading()) BumpLayout();
}

// Takes two stamps: one for the rectangles and layouts that depend on this one, one for the world
// matrix. Rotation and scale changes take only the second, as they leave the rectangle alone.
void RectTransform::BumpLayout() {
  layoutVersion_ = NextVersion();
  BumpLocal();
}

void RectTransform::SetAnchorMin(Vec2 v) {
  anchorMin_ = v;
  BumpLayout();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  anchorMax_ = v;
  BumpLayout();
}
void RectTransform::SetAnchors(Vec2 mn, Vec2 mx) {
  anchorMin_ = mn;
  anchorMax_ = mx;
  BumpLayout();
}
void RectTransform::SetPivot(Vec2 v) {
  pivot_ = v;
  BumpLayout();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  sizeDelta_ = v;
  BumpLayout();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  BumpLayout();
}

void RectTransform::SetRootSize(Vec2 size) {
  // An owner can set the same size repeatedly without forcing the layout below to be computed
  // again.
  if (hasRootSize_ && rootSize_ == size) return;
  hasRootSize_ = true;
  rootSize_ = size;
  BumpLayout();
}

const RectTransform* RectTransform::ParentRect() const {
  Transform* p = parent();
  return p ? dynamic_cast<const RectTransform*>(p) : nullptr;
}

uint64_t RectTransform::RectVersion() const {
  uint64_t v = layoutVersion_;
  // A rectangle with a root size does not depend on its parent, so the search for newer stamps
  // ends there.
  if (!hasRootSize_)
    if (const RectTransform* p = ParentRect()) v = std::max(v, p->RectVersion());
  return v;
}

// The rectangle in local space, with the pivot at the origin. With a parent width of 200, anchors
// at 0.25 and 0.75 and a sizeDelta of 10, the width is 200 * 0.5 + 10 = 110; a pivot of 0.5 puts x
// at -55. Without a parent rectangle, sizeDelta is the size.
Rect RectTransform::rect() const {
  Vec2 size = sizeDelta_;
  if (hasRootSize_) {
    size = rootSize_;
  } else if (const RectTransform* p = ParentRect()) {
    Rect pr = p->rect();
    size = {pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  }
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::EnsureLayout() const {
  if (hasRootSize_) return;  // a root rectangle is placed by its owner
  const RectTransform* p = ParentRect();
  if (!p) return;
  uint64_t key = RectVersion();
  if (key == layoutFor_) return;
  layoutFor_ = key;
  Vec2 ref = AnchorReference(*p);
  localPosition_.x = ref.x + anchoredPosition_.x;
  localPosition_.y = ref.y + anchoredPosition_.y;
  // Only the local stamp changes, so that the world matrix follows the new position. A new layout
  // stamp would alter the key stored above and repeat the layout at the next call.
  const_cast<RectTransform*>(this)->localVersion_ = NextVersion();
}

// The point in the parent's space from which anchoredPosition is measured: the pivot's place
// within the anchor box. If the parent spans -100 to 100, anchors 0.25 and 0.75 give a box from
// -50 to 50; pivot 0.5 yields 0 and pivot 0 yields -50.
Vec2 RectTransform::AnchorReference(const RectTransform& parent) const {
  Rect pr = parent.rect();
  Vec2 amin = pr.min() + Vec2{pr.width * anchorMin_.x, pr.height * anchorMin_.y};
  Vec2 amax = pr.min() + Vec2{pr.width * anchorMax_.x, pr.height * anchorMax_.y};
  return amin + Vec2{(amax.x - amin.x) * pivot_.x, (amax.y - amin.y) * pivot_.y};
}

void RectTransform::LocalPositionSet() {
  // A position set directly becomes the anchored position that lays out to it.
  if (hasRootSize_) return;
  const RectTransform* p = ParentRect();
  if (!p) return;
  Vec2 ref = AnchorReference(*p);
  Vec3 lp = localPosition_;
  // With a reference of 20, a local x of 50 is stored as 30. Without this, the next layout would
  // put the old position back.
  SetAnchoredPosition({lp.x - ref.x, lp.y - ref.y});
}

Vec2 RectTransform::offsetMin() const {
  // offsetMin = anchoredPosition - sizeDelta * pivot
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
// With anchoredPosition 10, sizeDelta 40 and pivot 0.5, the offsets are -10 and 30.
Vec2 RectTransform::offsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsetMin(Vec2 v) {
  // Read before sizeDelta_ changes, so that the opposite corner stays put. From offsets -10 and
  // 30, a new minimum of 0 with pivot 0.5 gives sizeDelta 30 and anchoredPosition 15, and the
  // maximum is still 30.
  Vec2 mx = offsetMax();
  sizeDelta_ = mx - v;
  anchoredPosition_ = {v.x + sizeDelta_.x * pivot_.x, v.y + sizeDelta_.y * pivot_.y};
  BumpLayout();
}
void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 mn = offsetMin();
  sizeDelta_ = v - mn;
  anchoredPosition_ = {mn.x + sizeDelta_.x * pivot_.x, mn.y + sizeDelta_.y * pivot_.y};
  BumpLayout();
}

// The inverse of the size calculation in rect(): for a width of 110 in a parent 200 wide with
// anchors 0.25 and 0.75, sizeDelta becomes 10. A root size, if set, still takes precedence in
// rect().
void RectTransform::SetSize(Vec2 size) {
  Vec2 parentSize{};
  if (const RectTransform* p = ParentRect()) parentSize = p->rect().size();
  sizeDelta_ = {size.x - parentSize.x * (anchorMax_.x - anchorMin_.x),
                size.y - parentSize.y * (anchorMax_.y - anchorMin_.y)};
  BumpLayout();
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  Rect r = rect();
  const Mat2x3& m = localToWorld();
  // The order starts at the minimum corner and goes first along y, then along x, which is
  // clockwise when y points up.
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.height});
  out[2] = m.Apply({r.x + r.width, r.y + r.height});
  out[3] = m.Apply({r.x + r.width, r.y});
}

}  // namespace engine
