/*
 * Drives three canvas widgets from pointer events and LateUpdate. The scroll view turns drags,
 * wheel notches and left-over velocity into one anchored position for its content, with the limits
 * worked out by Bounds and CalculateOffset. The drop-down puts its opened list directly under the
 * root canvas, so it must place that list each frame and destroy it itself. The recycling list
 * reads the scroll view's content position and moves row objects between a map of shown rows and
 * pools keyed by template name. It shows nothing until InitListView has supplied a provider.
 */
#include "engine/ui/Widgets.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace engine {

// The numbers must equal the MovementType enumerators. The specialisation stands ahead of
// ScrollRect::Fields because the language wants it declared before any use that would instantiate
// the template.
template <>
struct EnumNames<MovementType> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Unrestricted"}, {1, "Elastic"}, {2, "Clamped"}};
};

namespace {

float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // A step that reaches or passes the target lands exactly on it and stops, so the spring cannot
  // swing back and forth.
  if ((target - current > 0) == (out > target)) {
    out = target;
    vel = 0;
  }
  return out;
}

// Resistance past the end of an elastic scroll view.
float RubberDelta(float over, float viewSize) {
  // With no view size there is nothing to scale by, and the division below would fail. The full
  // overshoot is returned instead.
  if (viewSize <= 0) return over;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Keeps overwriting `found` on the way up, so the outermost enabled canvas wins, not the nearest.
Canvas* RootCanvasOf(const GameObject* go) {
  Canvas* found = nullptr;
  for (const GameObject* p = go; p; p = p->parentObject())
    if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

GameObject* UiObject(const std::string& name, Transform* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos,
                     Vec2 size) {
  GameObject* go = GameObject::Create(name, parent, true);
  RectTransform* rt = go->rectTransform();
  rt->SetAnchors(amin, amax);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return go;
}

// Depth first, and `go` itself is not tested. The first match in child order is returned.
GameObject* FindDescendant(GameObject* go, const std::string& name) {
  for (auto& ch : go->children()) {
    if (ch->name() == name) return ch.get();
    if (GameObject* f = FindDescendant(ch.get(), name)) return f;
  }
  return nullptr;
}

// Closes its drop-down when the pointer lands anywhere outside the list.
class DropdownBlocker : public Component, public IPointerClickHandler {
  PW_COMPONENT(DropdownBlocker)
 public:
  Ref<Dropdown> owner;
  void OnPointerClick(PointerEventData&) override {
    if (owner) owner->Hide();
  }
};

// A row of an opened drop-down list.
class DropdownItem : public Component, public IPointerClickHandler {
  PW_COMPONENT(DropdownItem)
 public:
  Ref<Dropdown> owner;
  int index = 0;
  void OnPointerClick(PointerEventData&) override {
    // The value is set first, so listeners of onValueChanged run while the list is still open.
    if (Dropdown* d = owner.Get()) {
      d->SetValue(index);
      d->Hide();
    }
  }
};
}  // namespace

PW_REGISTER_COMPONENT(ScrollRect)
PW_REGISTER_COMPONENT(Dropdown)
PW_REGISTER_COMPONENT(ListView)
PW_REGISTER_COMPONENT(ListViewItem)

// ---------------------------------------------------------------- ScrollRect

void ScrollRect::Fields(FieldIO& f) {
  f("content", content);
  f("viewport", viewport);
  f("horizontal", horizontal);
  f("vertical", vertical);
  f("movementType", movementType);
  f("elasticity", elasticity);
  f("inertia", inertia);
  f("decelerationRate", decelerationRate);
  f("scrollSensitivity", scrollSensitivity);
}

RectTransform* ScrollRect::viewRect() const { return viewport ? viewport.Get() : gameObject()->rectTransform(); }

// All four results are in the view's local space, so they can be compared directly. `content` must
// be set; callers check it first.
void ScrollRect::Bounds(Vec2& cmin, Vec2& cmax, Vec2& vmin, Vec2& vmax) const {
  RectTransform* view = viewRect();
  Rect vr = view->rect();
  vmin = vr.min();
  vmax = vr.max();
  Vec2 c[4];
  content->GetWorldCorners(c);
  cmin = {1e30f, 1e30f};
  cmax = {-1e30f, -1e30f};
  for (auto& p : c) {
    Vec2 l = view->InverseTransformPoint(p);
    cmin = {std::min(cmin.x, l.x), std::min(cmin.y, l.y)};
    cmax = {std::max(cmax.x, l.x), std::max(cmax.y, l.y)};
  }
  // Content smaller than the view counts as view-sized around its pivot, so it rests there.
  Vec2 pv = content->pivot();
  // Example: a view 500 high, content 300 high and pivot y 1 give an excess of 200, all added
  // below. The content's top then lines up with the view's top at rest.
  Vec2 excess = (vmax - vmin) - (cmax - cmin);
  if (excess.x > 0) cmin.x -= excess.x * pv.x, cmax.x += excess.x * (1 - pv.x);
  if (excess.y > 0) cmin.y -= excess.y * pv.y, cmax.y += excess.y * (1 - pv.y);
}

// `delta` is a move from where the content is now, not a position. Disabled axes and Unrestricted
// movement yield 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 off{};
  if (!content || movementType == MovementType::Unrestricted) return off;
  Vec2 cmin, cmax, vmin, vmax;
  Bounds(cmin, cmax, vmin, vmax);
  cmin += delta;
  cmax += delta;
  if (horizontal) {
    // With a view of 0..500 and content of 0..800, a delta of +50 opens a gap on the left and
    // gives -50; a delta of -350 puts the right edge at 450 and gives +50. Bounds makes the
    // content at least view-sized, so both edges cannot show a gap at once.
    if (cmin.x > vmin.x)
      off.x = vmin.x - cmin.x;
    else if (cmax.x < vmax.x)
      off.x = vmax.x - cmax.x;
  }
  if (vertical) {
    if (cmax.y < vmax.y)
      off.y = vmax.y - cmax.y;
    else if (cmin.y > vmin.y)
      off.y = vmin.y - cmin.y;
  }
  return off;
}

Vec2 ScrollRect::normalizedPosition() const {
  if (!content) return {};
  Vec2 cmin, cmax, vmin, vmax;
  Bounds(cmin, cmax, vmin, vmax);
  Vec2 range = (cmax - cmin) - (vmax - vmin);
  // Content 800 wide in a view of 500 has a range of 300; with its left edge 75 before the view's,
  // x is 0.25. Tiny ranges count as fitting, which avoids dividing by almost zero. An elastic
  // overshoot reads below 0 or above 1.
  return {range.x > 1e-3f ? (vmin.x - cmin.x) / range.x : 0, range.y > 1e-3f ? (vmin.y - cmin.y) / range.y : 0};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  if (!content) return;
  Vec2 cmin, cmax, vmin, vmax;
  Bounds(cmin, cmax, vmin, vmax);
  Vec2 range = (cmax - cmin) - (vmax - vmin);
  Vec2 pos = content->anchoredPosition();
  // Shifts the content by the difference between the wanted and the current lower edge. An axis
  // whose content fits is left alone. `p` is not clamped, and the horizontal and vertical switches
  // are not consulted here.
  if (range.x > 0) pos.x += (vmin.x - p.x * range.x) - cmin.x;
  if (range.y > 0) pos.y += (vmin.y - p.y * range.y) - cmin.y;
  content->SetAnchoredPosition(pos);
  velocity = {};
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

// Both drag handlers measure the pointer through this, in the view's local space. Without an
// enabled canvas it fails and leaves `out` untouched.
bool ScrollRect::LocalPointer(Vec2 screen, Vec2& out) const {
  Canvas* c = RootCanvasOf(gameObject());
  if (!c) return false;
  out = viewRect()->InverseTransformPoint(c->ScreenToWorldPoint(screen));
  return true;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  Vec2 cur = content->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) content->SetAnchoredPosition(p);
}

// A press halts a coasting view even if no drag follows.
void ScrollRect::OnPointerDown(PointerEventData&) { velocity = {}; }

void ScrollRect::ApplyWheel() {
  float notches = Input::mouseScrollDelta();
  if (notches == 0 || dragging_ || scrollSensitivity == 0) return;
  // Only the scroll view under the pointer (nothing drawn over it) takes the wheel.
  GameObject* hit = EventSystem::Raycast(Input::mousePosition());
  if (!hit || !hit->transform()->IsChildOf(transform())) return;
  Vec2 cur = content->anchoredPosition();
  Vec2 pos = cur;
  // Turning the wheel away from the user shows what lies above (or to the left).
  if (vertical)
    pos.y -= notches * scrollSensitivity;
  else if (horizontal)
    pos.x += notches * scrollSensitivity;
  // The full offset is applied even in Elastic mode, so the wheel does not overshoot. Top-anchored
  // content at y 50 with one notch of 120 goes to -70, gets +70 back and stops at 0.
  pos += CalculateOffset(pos - cur);
  velocity = {};
  SetContentPosition(pos);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  // From where the press began, so the content follows the finger exactly.
  if (!content || !LocalPointer(e.pressPosition, pointerStart_)) return;
  // Reached only when the press point could be converted. Otherwise `dragging_` stays false and
  // OnDrag ignores the gesture.
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
  velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  Vec2 local;
  if (!dragging_ || !content || !LocalPointer(e.position, local)) return;
  // Worked out from the start of the drag, not from the last event, so pointer travel lost at an
  // end is not accumulated.
  Vec2 pos = contentStart_ + (local - pointerStart_);
  Vec2 off = CalculateOffset(pos - content->anchoredPosition());
  pos += off;
  // `pos` now sits at the limit; part of the overshoot is given back. Pulling 100 units too far in
  // a view of 500 shows about 50, and the stretch can never reach the view's size.
  if (movementType == MovementType::Elastic) {
    Rect vr = viewRect()->rect();
    if (off.x != 0) pos.x -= RubberDelta(off.x, vr.width);
    if (off.y != 0) pos.y -= RubberDelta(off.y, vr.height);
  }
  SetContentPosition(pos);
}

// Velocity is kept, so LateUpdate carries on with the speed it measured during the drag.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

// The order matters: wheel, then spring or coasting, then measuring the drag's speed, and last the
// change notification, which so covers everything that moved the content since the previous frame.
void ScrollRect::LateUpdate() {
  if (!content) return;
  ApplyWheel();
  float dt = Time::deltaTime;
  Vec2 pos = content->anchoredPosition();
  if (!dragging_ && dt > 0) {
    Vec2 off = CalculateOffset({});
    if (off != Vec2{} || velocity != Vec2{}) {
      float* p[2] = {&pos.x, &pos.y};
      float* v[2] = {&velocity.x, &velocity.y};
      float* o[2] = {&off.x, &off.y};
      for (int a = 0; a < 2; ++a) {
        // Each axis is handled alone: one may spring back while the other coasts. Springing works
        // without inertia too. Coasting scales by decelerationRate to the power dt, so the
        // slowdown does not depend on frame rate: 1000 units per second at 0.135 is 135 after one
        // second.
        if (movementType == MovementType::Elastic && *o[a] != 0) {
          *p[a] = SmoothDamp(*p[a], *p[a] + *o[a], *v[a], elasticity, dt);
          if (std::fabs(*v[a]) < 1) *v[a] = 0;
        } else if (inertia) {
          *v[a] *= std::pow(decelerationRate, dt);
          // Exponential decay never reaches zero by itself; below 1 unit per second the axis is
          // stopped.
          if (std::fabs(*v[a]) < 1) *v[a] = 0;
          *p[a] += *v[a] * dt;
        } else {
          *v[a] = 0;
        }
      }
      // The content has not moved yet, so the pending move is passed as the delta, and coasting
      // ends at the edge.
      if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - content->anchoredPosition());
      SetContentPosition(pos);
      // Read back because SetContentPosition drops movement on a disabled axis; `pos` must be the
      // real position for the comparison below.
      pos = content->anchoredPosition();
    }
  }
  // Blends in the latest speed, about a sixth per frame at 60 frames per second. One jerky frame
  // counts little, and holding still before release lets the speed fade. The first frame has no
  // previous position to measure from.
  if (dragging_ && inertia && dt > 0 && havePrev_) {
    Vec2 nv = (pos - prevPosition_) / dt;
    velocity = mathf::Lerp(velocity, nv, dt * 10);
  }
  if (havePrev_ && pos != prevPosition_) onValueChanged(normalizedPosition());
  // `pos` was taken before the callback, so a move made by a listener is noticed and reported on
  // the next frame.
  prevPosition_ = pos;
  havePrev_ = true;
}

// ---------------------------------------------------------------- Dropdown

void Dropdown::Fields(FieldIO& f) {
  f("options", options);
  // Goes through a local so that `value_` is written only when reading. The loaded number is
  // neither clamped nor announced.
  int v = value_;
  f("value", v);
  if (f.reading()) value_ = v;
  f("captionText", captionText);
  f("listTemplate", listTemplate);
  f("itemHeight", itemHeight);
  f("maxListHeight", maxListHeight);
  f("fontSize", fontSize);
  f("interactable", interactable);
}

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::SetValueWithoutNotify(int v) {
  // The empty case is split off because std::clamp is undefined when its upper bound, here -1, is
  // below the lower one.
  value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::SetValue(int v) {
  int old = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping: with three options and value 2, SetValue(9) stays at 2 and notifies
  // nobody.
  if (value_ != old) onValueChanged(value_);
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  // The range is checked again because loading, or a change to `options`, can leave `value_`
  // pointing at no option. The caption is then blank.
  captionText->SetText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)]
                                                                                : std::string());
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!interactable || !isActiveAndEnabled()) return;
  if (isShown())
    Hide();
  else
    Show();
}

std::vector<GameObject*> Dropdown::rows() const {
  std::vector<GameObject*> out;
  // Rows are recognised by their DropdownItem, which Show adds to the copies and not to the hidden
  // "Item" they came from.
  if (GameObject* list = list_.Get())
    for (auto* item : list->GetComponentsInChildren<DropdownItem>()) out.push_back(item->gameObject());
  return out;
}

void Dropdown::Show() {
  if (isShown()) return;
  Canvas* canvas = RootCanvasOf(gameObject());
  RectTransform* me = gameObject()->rectTransform();
  if (!canvas || !me) {
    Log::Error("Dropdown '" + gameObject()->name() + "': needs to be a UI object under a Canvas");
    return;
  }
  RectTransform* root = canvas->gameObject()->rectTransform();
  Vec2 c[4];
  me->GetWorldCorners(c);
  // Corner 0 is the lower left and 3 the lower right, both converted to canvas space so that any
  // scaling of the box is included.
  float width = root->InverseTransformPoint(c[3]).x - root->InverseTransformPoint(c[0]).x;

  // Created before the list so that the list lies over it. Anchors 0..1 with zero size make it
  // span the whole canvas.
  GameObject* blocker = UiObject("Dropdown Blocker", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  blocker->AddComponent<Image>()->color = {0, 0, 0, 0};
  blocker->AddComponent<DropdownBlocker>()->owner = this;
  blocker_ = blocker;

  int n = static_cast<int>(options.size());
  GameObject* list = nullptr;
  GameObject* content = nullptr;
  GameObject* item = nullptr;
  float rowH = itemHeight;
  if (listTemplate) {
    list = GameObject::Instantiate(listTemplate->gameObject(), root);
    list->SetActive(true);
    item = FindDescendant(list, "Item");
    if (!item)
      Log::Error("Dropdown '" + gameObject()->name() + "': its list template has no object named 'Item'");
    else {
      content = item->parentObject();
      rowH = item->rectTransform() ? item->rectTransform()->rect().height : itemHeight;
    }
  }
  // Also taken when a template lacks an "Item": its copy is thrown away and the plain list is
  // built instead.
  if (!list || !item) {
    if (list) GameObject::Destroy(list);
    list = UiObject("Dropdown List", root, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {width, 100});
    list->AddComponent<Image>()->color = {0.98f, 0.96f, 0.92f, 1};
    list->AddComponent<RectMask2D>();
    content = UiObject("Content", list->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, rowH * n});
    // No viewport is set, so the list's own rectangle serves as the view.
    auto* sr = list->AddComponent<ScrollRect>();
    sr->content = content->rectTransform();
    sr->horizontal = false;
    item = UiObject("Item", content->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, rowH});
    item->AddComponent<Image>()->color = {1, 1, 1, 0.01f};
    // Stretched anchors with a width of -40 and a centred pivot leave a margin of 20 on each side
    // of the text.
    GameObject* label = UiObject("Label", item->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0});
    auto* t = label->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = {0.2f, 0.15f, 0.1f, 1};
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    t->bestFit = true;
  }
  // Without a template, 4 rows of 90 make a list 360 high, while 8 rows would need 720 and are cut
  // to 540, the rest being reached by scrolling.
  listHeight_ = listTemplate ? (list->rectTransform() ? list->rectTransform()->rect().height : rowH * n)
                             : std::min(rowH * static_cast<float>(n), maxListHeight);
  if (content && content->rectTransform()) {
    RectTransform* crt = content->rectTransform();
    crt->SetSizeDelta({crt->sizeDelta().x, rowH * static_cast<float>(n)});
  }
  // PlaceList reads both `list_` and `listHeight_`, so they must be set before it is called.
  list_ = list;
  PlaceList();

  for (int i = 0; i < n; ++i) {
    GameObject* row = GameObject::Instantiate(item, content->transform());
    row->SetName("Item " + std::to_string(i));
    row->SetActive(true);
    if (RectTransform* rt = row->rectTransform()) {
      rt->SetAnchors({0, 1}, {1, 1});
      rt->SetPivot({0.5f, 1});
      // Rows are stacked by hand from the top of the content: with a height of 90, row 2 starts at
      // -180.
      rt->SetAnchoredPosition({0, -rowH * static_cast<float>(i)});
      rt->SetSizeDelta({0, rowH});
    }
    if (Text* t = row->GetComponentInChildren<Text>()) {
      t->SetText(options[static_cast<size_t>(i)]);
      if (i == value_) t->bold = true;
    }
    auto* di = row->AddComponent<DropdownItem>();
    di->owner = this;
    di->index = i;
  }
  // Hidden only after the loop, since each row is copied from it. It stays inside the list and
  // goes away with it.
  item->SetActive(false);
}

void Dropdown::PlaceList() {
  GameObject* list = list_.Get();
  Canvas* canvas = RootCanvasOf(gameObject());
  RectTransform* me = gameObject()->rectTransform();
  if (!list || !canvas || !me || !list->rectTransform()) return;
  // Under the box when there is room below it on the canvas, else above it.
  RectTransform* root = canvas->gameObject()->rectTransform();
  Rect rr = root->rect();
  Vec2 c[4];
  me->GetWorldCorners(c);
  Vec2 ll = root->InverseTransformPoint(c[0]), ul = root->InverseTransformPoint(c[1]),
       lr = root->InverseTransformPoint(c[3]);
  RectTransform* lrt = list->rectTransform();
  // With the canvas bottom at -540 and a list 360 high, a box bottom at -100 leaves room (-460),
  // but one at -300 does not (-660). A list that fits on neither side also goes above.
  bool below = ll.y - listHeight_ >= rr.y;
  lrt->SetAnchors({0, 0}, {0, 0});
  // The pivot is the list corner that touches the box, so the list grows away from it. Anchors at
  // the canvas's lower left corner are why rr.min() is subtracted next.
  lrt->SetPivot(below ? Vec2{0, 1} : Vec2{0, 0});
  lrt->SetAnchoredPosition((below ? ll : ul) - rr.min());
  lrt->SetSizeDelta({lr.x - ll.x, listHeight_});
}

void Dropdown::LateUpdate() {
  if (isShown()) PlaceList();  // follows the box when the layout or the screen changes
}

// The list is a child of the canvas, not of this object, so disabling the drop-down would
// otherwise leave it on screen.
void Dropdown::OnDisable() { Hide(); }

// Does nothing when already closed, so the several paths that call it may overlap. Resetting the
// references makes isShown() false at once.
void Dropdown::Hide() {
  if (GameObject* l = list_.Get()) GameObject::Destroy(l);
  if (GameObject* b = blocker_.Get()) GameObject::Destroy(b);
  list_.Reset();
  blocker_.Reset();
}

// ---------------------------------------------------------------- ListView

void ListView::Fields(FieldIO& f) {
  f("rowTemplates", rowTemplates);
  f("rowHeight", rowHeight);
  f("spacing", spacing);
  f("padding", padding);
}

ScrollRect* ListView::scroll() const { return gameObject()->GetComponent<ScrollRect>(); }

GameObject* ListView::Template(const std::string& name) const {
  for (auto& t : rowTemplates)
    if (t && t->name() == name) return t.Get();
  // Not one of the listed rows: a template file of that path ("Preb/UILeaderBoard").
  if (Resources::Exists(name)) return Resources::Load(name);
  return nullptr;
}

// Distance from one row's top to the next. The minimum of 1 keeps a template of zero height from
// giving a zero pitch when there is no spacing; Refresh divides by this.
float ListView::RowPitch() const {
  if (rowHeight > 0) return rowHeight + spacing;
  float h = 100;
  for (auto& t : rowTemplates)
    if (t && t->rectTransform()) {
      h = t->rectTransform()->rect().height;
      break;
    }
  return std::max(1.0f, h) + spacing;
}

void ListView::InitListView(int count, Provider provider) {
  // Stored first, because SetListItemCount refreshes at once and Refresh does nothing without a
  // provider.
  provider_ = std::move(provider);
  SetListItemCount(count, true);
}

void ListView::SetListItemCount(int count, bool resetPosition) {
  ScrollRect* sr = scroll();
  if (!sr || !sr->content) {
    Log::Error("ListView '" + gameObject()->name() + "': needs a ScrollRect with content on the same object");
    return;
  }
  count_ = std::max(0, count);
  RectTransform* c = sr->content.Get();
  // Hanging from the top edge with the pivot there makes anchoredPosition.y the distance scrolled
  // down, which Refresh and MovePanelToItemIndex rely on.
  c->SetAnchors({0, 1}, {1, 1});
  c->SetPivot({0.5f, 1});
  // The last row has no gap after it: three rows of 100 with spacing 10 and padding 20 need 20 +
  // 330 - 10 = 340.
  c->SetSizeDelta({0, padding + RowPitch() * static_cast<float>(count_) - (count_ > 0 ? spacing : 0)});
  if (resetPosition) {
    c->SetAnchoredPosition({0, 0});
    sr->StopMovement();
  }
  RefreshAllShownItem();
}

ListViewItem* ListView::NewListViewItem(const std::string& name) {
  ScrollRect* sr = scroll();
  if (!sr || !sr->content) return nullptr;
  auto& pool = pool_[name];
  // Pooled rows may have been destroyed meanwhile, so dead references are discarded until a live
  // one turns up. A reused row keeps its isInitHandlerCalled and old contents, so the provider has
  // to fill it afresh.
  while (!pool.empty()) {
    ListViewItem* item = pool.back().Get();
    pool.pop_back();
    if (item) {
      item->gameObject()->SetActive(true);
      return item;
    }
  }
  GameObject* t = Template(name);
  if (!t) {
    Log::Error("ListView '" + gameObject()->name() + "': no row template named '" + name + "'");
    return nullptr;
  }
  GameObject* row = GameObject::Instantiate(t, sr->content.Get());
  row->SetActive(true);
  auto* item = row->GetComponent<ListViewItem>();
  if (!item) item = row->AddComponent<ListViewItem>();
  // This is the pool key used when the row is parked, so it must stay the name that was asked for.
  item->templateName = name;
  item->listView = this;
  item->isInitHandlerCalled = false;
  ++created_;
  return item;
}

void ListView::Place(ListViewItem* item, int index) {
  RectTransform* rt = item->gameObject()->rectTransform();
  if (!rt) return;
  // Read before the anchors change, because the row's height may depend on them.
  float h = rt->rect().height;
  rt->SetAnchors({0, 1}, {1, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetSizeDelta({0, h});
  rt->SetAnchoredPosition({0, -(padding + RowPitch() * static_cast<float>(index))});
}

ListViewItem* ListView::GetShownItemByIndex(int index) const {
  auto it = shown_.find(index);
  return it == shown_.end() ? nullptr : it->second.Get();
}

void ListView::RefreshAllShownItem() {
  for (auto& [i, ref] : shown_)
    if (ListViewItem* item = ref.Get()) {
      item->gameObject()->SetActive(false);
      // Parked before Refresh runs, so the provider can be given these same objects again instead
      // of new copies.
      pool_[item->templateName].push_back(ref);
    }
  shown_.clear();
  Refresh();
}

void ListView::MovePanelToItemIndex(int index, float offset) {
  ScrollRect* sr = scroll();
  if (!sr || !sr->content) return;
  float viewH = sr->viewRect()->rect().height;
  float contentH = sr->content->rect().height;
  float y = padding + RowPitch() * static_cast<float>(std::clamp(index, 0, std::max(0, count_ - 1))) + offset;
  // With content 340 and a view of 200, the furthest scroll is 140, so asking for a row at 240
  // stops there and the row ends up lower than the top.
  y = std::clamp(y, 0.0f, std::max(0.0f, contentH - viewH));
  sr->content->SetAnchoredPosition({sr->content->anchoredPosition().x, y});
  sr->StopMovement();
  // Run at once so the rows at the new position exist when this returns.
  Refresh();
}

void ListView::LateUpdate() { Refresh(); }

void ListView::Refresh() {
  ScrollRect* sr = scroll();
  if (!sr || !sr->content || !provider_) return;
  float pitch = RowPitch();
  float viewH = sr->viewRect()->rect().height;
  float top = sr->content->anchoredPosition().y;
  // With padding 20, pitch 110, a view of 200 and a scroll of 140, rows 1 to 2 are in view. The
  // small 1e-3 keeps out a row that starts exactly at the bottom edge.
  int first = static_cast<int>(std::floor((top - padding) / pitch));
  int last = static_cast<int>(std::floor((top + viewH - padding - 1e-3f) / pitch));
  // An elastic overshoot can push the range outside the list. With no items `last` becomes -1, so
  // all rows are parked and none are made.
  first = std::max(first, 0);
  last = std::min(last, count_ - 1);
  // Leaving rows are parked before new ones are requested, so a row that scrolls out can serve one
  // that scrolls in during the same pass. Destroyed rows are dropped and their index is asked for
  // again.
  for (auto it = shown_.begin(); it != shown_.end();) {
    ListViewItem* item = it->second.Get();
    if (!item || it->first < first || it->first > last) {
      if (item) {
        item->gameObject()->SetActive(false);
        pool_[item->templateName].push_back(it->second);
      }
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i <= last; ++i) {
    if (shown_.count(i)) continue;
    // Only the row returned here enters `shown_` and can later go back to a pool. A null leaves
    // the index empty, and it is asked for again on the next Refresh. itemIndex is set afterwards,
    // so the provider must use its `index` argument.
    ListViewItem* item = provider_(*this, i);
    if (!item) continue;
    item->itemIndex = i;
    Place(item, i);
    shown_[i] = item;
  }
}

}  // namespace engine
