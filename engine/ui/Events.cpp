/*
 * Turns the mouse state of each frame into pointer events for UI components. Process runs before
 * the frame's updates once Install has hooked it up. On a press it raycasts the graphics, looks
 * upwards from the hit for handlers and keeps them in g_press, which later frames use for drags
 * and Release uses for the up, click and end drag. The state is global, so there is one press at a
 * time.
 */
#include "engine/ui/Events.h"

#include "engine/app/Runtime.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIInternal.h"

namespace engine {

float EventSystem::dragThreshold = 10;

namespace {
bool g_enabled = true;
bool g_installed = false;
bool g_lastPressTaken = false;  // the latest press went to a UI handler (kept past its release)

struct Press {
  bool active = false;
  // Chosen once at the press and kept until it ends, wherever the pointer goes meanwhile.
  Ref<GameObject> hit, down, click, drag;
  bool upSent = false, eligibleForClick = false, dragging = false;
  Vec2 pressPos, lastPos;
} g_press;

// The nearest object from `go` upwards with an active, enabled component implementing I.
template <class I>
GameObject* HandlerAbove(GameObject* go) {
  for (GameObject* o = go; o; o = o->parentObject())
    for (auto& c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
  return nullptr;
}

template <class I, class F>
void Send(GameObject* go, F&& call) {
  if (!go) return;
  // Collect first: a handler may add or remove components.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  // Checked again before each call, as an earlier handler may have destroyed or disabled a later
  // target.
  for (auto& t : targets)
    if (Component* c = t.Get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<I*>(c));
}

PointerEventData Data(Vec2 pos) {
  PointerEventData e;
  e.position = pos;
  e.pressPosition = g_press.pressPos;
  // Needs lastPos from the previous frame, so Process moves lastPos only after its events: from
  // (100, 100) to (104, 97) gives (4, -3).
  e.delta = pos - g_press.lastPos;
  e.dragging = g_press.dragging;
  e.pointerPress = g_press.down.Get();
  e.raycastObject = g_press.hit.Get();
  return e;
}

void Release(Vec2 pos) {
  PointerEventData e = Data(pos);
  if (!g_press.upSent) Send<IPointerUpHandler>(g_press.down.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  if (g_press.eligibleForClick && g_press.click) {
    GameObject* now = EventSystem::Raycast(pos);
    // Compares click handlers, not hits: pressing a button's label and releasing on its icon still
    // clicks the button.
    if (HandlerAbove<IPointerClickHandler>(now) == g_press.click.Get())
      Send<IPointerClickHandler>(g_press.click.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
  if (g_press.dragging) Send<IEndDragHandler>(g_press.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  g_press = {};
}
}  // namespace

void EventSystem::SetEnabled(bool on) {
  g_enabled = on;
  // The dropped press gets no up, click or end drag.
  if (!on) g_press = {}, g_lastPressTaken = false;
}
bool EventSystem::IsEnabled() { return g_enabled; }

void EventSystem::Install() {
  // A second hook would run Process twice a frame.
  if (g_installed) return;
  g_installed = true;
  Runtime::beforeUpdate.Add([] { Process(); });
  Runtime::onReset.Add([] { Reset(); });
}

void EventSystem::Reset() {
  g_enabled = true;
  g_press = {};
  g_lastPressTaken = false;
  dragThreshold = 10;
}

GameObject* EventSystem::Raycast(Vec2 screen) {
  GameObject* top = nullptr;
  for (Canvas* c : Canvas::RootCanvases()) {
    ui_detail::Walk(c, [&](const ui_detail::Visit& v) {
      if (!v.rt || !v.blocksRaycasts) return;
      if (v.clipped && !v.clip.Contains(screen)) return;
      bool targetHere = false;
      for (auto* g : v.go->GetComponents<Graphic>())
        if (g->enabled() && g->raycastTarget) targetHere = true;
      if (!targetHere) return;
      Mat2x3 toScreen = v.worldToScreen * v.rt->localToWorld();
      // Hits are tested in the object's own units, so rotated and scaled graphics need no special
      // case.
      Vec2 local = toScreen.Inverse().Apply(screen);
      for (auto* g : v.go->GetComponents<Graphic>())
        if (g->enabled() && g->raycastTarget && g->HitLocal(local)) {
          top = v.go;  // later in drawing order is on top
          return;
        }
    });
  }
  return top;
}

bool EventSystem::PressTaken() { return g_enabled && g_lastPressTaken; }

bool EventSystem::IsPointerOverGameObject() { return Raycast(Input::mousePosition()) != nullptr; }

void EventSystem::Process() {
  Canvas::ForceUpdateCanvases();  // screen changes reach every layout before this frame's updates
  if (!g_enabled) return;
  Vec2 pos = Input::mousePosition();
  if (Input::GetMouseButtonDown()) {
    // A press still active here never saw its release, so it is ended before its state is
    // overwritten.
    if (g_press.active) Release(pos);
    GameObject* hit = Raycast(pos);
    g_press = {};
    g_lastPressTaken = false;
    g_press.active = true;
    g_press.pressPos = g_press.lastPos = pos;
    if (hit) {
      g_press.hit = hit;
      g_press.down = HandlerAbove<IPointerDownHandler>(hit);
      g_press.click = HandlerAbove<IPointerClickHandler>(hit);
      g_press.drag = HandlerAbove<IDragHandler>(hit);
      // Without a down handler, the up goes to the click handler (as the pressed object).
      if (!g_press.down) g_press.down = g_press.click.Get();
      g_press.eligibleForClick = true;
      g_lastPressTaken = g_press.down || g_press.click || g_press.drag;
      PointerEventData e = Data(pos);
      if (GameObject* d = HandlerAbove<IPointerDownHandler>(hit))
        Send<IPointerDownHandler>(d, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    }
  }
  // Also leaves when an OnPointerDown has just disabled the event system, which clears g_press.
  if (!g_press.active) return;
  // The release frame counts too, so a quick flick that moves and lets go at once still drags.
  if (g_press.drag && (Input::GetMouseButton() || Input::GetMouseButtonUp())) {
    // Measured from the press, not from the last frame: with a threshold of 10, a press at (0, 0)
    // becomes a drag at (6, 8).
    if (!g_press.dragging && Vec2::Distance(pos, g_press.pressPos) >= dragThreshold) {
      g_press.dragging = true;
      PointerEventData e = Data(pos);
      // Begin drag carries no movement; the OnDrag below reports this frame's delta.
      e.delta = {};
      GameObject* dragObj = g_press.drag.Get();
      if (GameObject* b = HandlerAbove<IBeginDragHandler>(dragObj); b == dragObj)
        Send<IBeginDragHandler>(dragObj, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      // A drag takes the press over from a button under it: no click.
      if (g_press.down.Get() != dragObj) {
        Send<IPointerUpHandler>(g_press.down.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // Keeps Release from sending a second up.
        g_press.upSent = true;
      }
      g_press.eligibleForClick = false;
    }
    if (g_press.dragging && pos != g_press.lastPos) {
      PointerEventData e = Data(pos);
      Send<IDragHandler>(g_press.drag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
    }
  }
  // A press and release within one frame are both handled in this call, since the press branch
  // above does not return.
  if (Input::GetMouseButtonUp()) {
    Release(pos);
    return;
  }
  g_press.lastPos = pos;
}

}  // namespace engine
