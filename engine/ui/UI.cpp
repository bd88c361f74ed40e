/*
 * Lays out, draws and hit-tests the UI hierarchy. The renderer's overlay pass calls
 * Canvas::DrawAll, which takes the root canvases, sized to the screen and sorted, and goes down
 * each tree with DrawTree and DrawNode, gathering group alpha and mask clips on the way; each
 * Graphic then turns its local rectangle into screen triangles. ui_detail::Walk makes the same
 * descent for other users such as the event raycast, so both must agree on order, activity and
 * clipping. Positions go from local units to world and then to screen pixels through
 * Canvas::WorldToScreenMatrix.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/TextDraw.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UIInternal.h"

namespace engine {

PW_REGISTER_COMPONENT(Canvas)
PW_REGISTER_COMPONENT(Image)
PW_REGISTER_COMPONENT(Text)
PW_REGISTER_COMPONENT(Button)
PW_REGISTER_COMPONENT(CanvasGroup)
PW_REGISTER_COMPONENT(RectMask2D)
PW_REGISTER_COMPONENT(Shadow)
PW_REGISTER_COMPONENT(Outline)

template <>
struct EnumNames<ImageType> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Simple"}, {1, "Sliced"}, {2, "Tiled"}, {3, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr bool defined = true;
  // The numbers are the enum's values, not list positions, so Radial360 is 4.
  static constexpr std::pair<int, const char*> items[] = {{0, "Horizontal"}, {1, "Vertical"}, {4, "Radial360"}};
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr bool defined = true;
  // Ordered as row * 3 + column, which Text::DrawUI takes apart again.
  static constexpr std::pair<int, const char*> items[] = {{0, "UpperLeft"},  {1, "UpperCenter"},  {2, "UpperRight"},
                                                          {3, "MiddleLeft"}, {4, "MiddleCenter"}, {5, "MiddleRight"},
                                                          {6, "LowerLeft"},  {7, "LowerCenter"},  {8, "LowerRight"}};
};

namespace {
// The initialiser does the work: it registers the UI drawing at program start, and the value
// itself is not needed.
[[maybe_unused]] const int kOverlay = Renderer2D::AddOverlayPass([] { Canvas::DrawAll(); });

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that don't meet give size 0, not a negative one: x ranges 0..10 and 20..30 give x0
  // = 20, x1 = 10 and width 0. DrawNode relies on this to skip hidden objects.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Screen bounding box of a rectangle transform.
Rect ScreenBounds(const RectTransform* rt, const Mat2x3& worldToScreen) {
  // Maps all four corners, as a rotated rectangle can have its extremes at any of them. A rotated
  // mask therefore clips to its upright bounding box.
  Vec2 c[4];
  rt->GetWorldCorners(c);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : c) {
    Vec2 s = worldToScreen.Apply(p);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

float MatrixScale(const Mat2x3& m) {
  // The longer axis wins, so a stretched object is rasterised finely enough in both directions:
  // scales 2 and 3 give 3.
  return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}
}  // namespace

// ---------------------------------------------------------------- traversal

void ui_detail::Walk(Canvas* canvas, const std::function<void(const ui_detail::Visit&)>& f) {
  const Mat2x3 w2s = canvas->WorldToScreenMatrix();
  float big = 1e30f;
  // Alpha, blocking and clip are passed by value, so what a node changes reaches its subtree but
  // not its siblings.
  std::function<void(GameObject*, float, bool, Rect, bool)> rec = [&](GameObject* go, float alpha, bool blocks,
                                                                      Rect clip, bool clipped) {
    if (!go->activeSelf()) return;
    for (auto* g : go->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      alpha *= mathf::Clamp01(g->alpha);
      // Once a group stops blocking, no group further down can turn it on again.
      blocks = blocks && g->blocksRaycasts;
    }
    RectTransform* rt = go->rectTransform();
    if (rt)
      if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
        Rect b = ScreenBounds(rt, w2s);
        // Nested masks intersect. The clip is set before the visit, so it also applies to the
        // mask's own object.
        clip = clipped ? Intersect(clip, b) : b;
        clipped = true;
      }
    // Without a mask the clip is a practically endless rectangle, so a visitor may use it without
    // looking at the flag.
    Visit v{go, rt, w2s, alpha, blocks, clipped ? clip : Rect{-big, -big, 2 * big, 2 * big}, clipped};
    // Parents come before children, as in drawing; Raycast depends on this when it keeps the last
    // hit. Objects with alpha 0 are visited too, although DrawNode skips them.
    f(v);
    for (auto& ch : go->children()) rec(ch.get(), alpha, blocks, clip, clipped);
  };
  rec(canvas->gameObject(), 1, true, Rect{}, false);
}

// ---------------------------------------------------------------- Canvas

void Canvas::Fields(FieldIO& f) {
  f("sortingOrder", sortingOrder);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::Awake() {
  EventSystem::Install();
  if (!gameObject()->rectTransform())
    Log::Error("Canvas on '" + gameObject()->name() +
               "': the object is not a UI object (\"ui\": true); nothing is drawn");
  // Gives the root its size at once instead of waiting for the next layout pass.
  UpdateLayout();
}

float Canvas::ScaleFactor() const {
  // At least one pixel, so the logarithm stays finite and the factor, which others divide by, is
  // not 0.
  float w = static_cast<float>(std::max(1, Device::screenWidth()));
  float h = static_cast<float>(std::max(1, Device::screenHeight()));
  // A reference size of zero or less falls back to the default 1080 x 1920.
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1080;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 1920;
  float m = mathf::Clamp01(matchWidthOrHeight);
  // Blending logarithms treats growing and shrinking alike: at match 0.5, ratios 2 and 0.5 cancel
  // to a factor of 1, where a plain average would give 1.25.
  return std::exp2(mathf::LerpUnclamped(std::log2(w / rw), std::log2(h / rh), m));
}

float Canvas::MatchForScreen(int width, int height, Vec2 ref) {
  // For 1536 x 2048 and reference 1080 x 1920 the ratios are 1.42 and 1.07, so height is matched
  // and the canvas becomes 1440 x 1920 units, wide enough for the reference.
  return static_cast<float>(width) / ref.x < static_cast<float>(height) / ref.y ? 0.0f : 1.0f;
}

void Canvas::UpdateLayout() {
  RectTransform* rt = gameObject()->rectTransform();
  // A nested canvas keeps the rectangle its own layout gives it.
  if (!rt || !isRoot()) return;
  float sf = ScaleFactor();
  // A 2160 x 3840 screen at factor 2 gives a root of 1080 x 1920 units.
  rt->SetRootSize({static_cast<float>(Device::screenWidth()) / sf, static_cast<float>(Device::screenHeight()) / sf});
}

bool Canvas::isRoot() const {
  // Disabled canvases don't count, so a nested canvas becomes a root while those above it are
  // disabled.
  for (GameObject* p = gameObject()->parentObject(); p; p = p->parentObject())
    if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Mat2x3 Canvas::WorldToScreenMatrix() const {
  RectTransform* rt = gameObject()->rectTransform();
  float sf = ScaleFactor();
  Mat2x3 s;
  s.a = s.d = sf;
  Rect r = rt ? rt->rect() : Rect{};
  // Moves the rectangle's lower-left corner to pixel (0, 0): with r.x = -540 and a factor of 2, tx
  // is 1080, so local -540 lands on 0 and local 0 on 1080.
  s.tx = -r.x * sf;
  s.ty = -r.y * sf;
  return s * transform()->worldToLocal();
}

Vec2 Canvas::WorldToScreenPoint(Vec2 world) const { return WorldToScreenMatrix().Apply(world); }
Vec2 Canvas::ScreenToWorldPoint(Vec2 screen) const { return WorldToScreenMatrix().Inverse().Apply(screen); }

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    if (auto* c = go->GetComponent<Canvas>(); c && c->enabled() && c->isRoot() && go->rectTransform()) {
      // Laid out here so that callers can use the matrices of the returned canvases straight away.
      c->UpdateLayout();
      out.push_back(c);
    }
    return true;
  });
  // Stable, so canvases with equal sortingOrder keep the order in which they were found and don't
  // swap between frames.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// Called for its side effect, the layout; the list is dropped.
void Canvas::ForceUpdateCanvases() { RootCanvases(); }

namespace {
// Declared early because DrawNode and DrawTree call each other.
void DrawTree(GameObject* go, const Mat2x3& w2s, float alpha, bool grouped, Rect clip, bool clipped);

// Draws the object's graphics at `alpha`, then its children. `grouped`: inside a group drawn
// as one picture.
void DrawNode(GameObject* go, const Mat2x3& w2s, float alpha, bool grouped, Rect clip, bool clipped) {
  if (alpha <= 0) return;  // and so is every child's
  if (RectTransform* rt = go->rectTransform()) {
    // Same mask rule as in ui_detail::Walk; if the two differ, hits no longer match the picture.
    if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
      Rect b = ScreenBounds(rt, w2s);
      clip = clipped ? Intersect(clip, b) : b;
      clipped = true;
    }
    // An empty clip skips only this object's graphics. The children are still visited, but their
    // clip can only shrink further.
    if (!clipped || (clip.width > 0 && clip.height > 0)) {
      // Set for every drawn object, as the one before may have left another clip behind.
      Renderer2D::SetClip(clipped ? &clip : nullptr);
      Mat2x3 toScreen = w2s * rt->localToWorld();
      float ppu = MatrixScale(toScreen);
      for (auto* g : go->GetComponents<Graphic>())
        if (g->enabled()) g->DrawUI(toScreen, alpha, ppu);
    }
  }
  for (auto& ch : go->children()) DrawTree(ch.get(), w2s, alpha, grouped, clip, clipped);
}

// Draws `go` and its subtree in drawing order (as ui_detail::Walk visits them); `alpha` is the
// product of the CanvasGroups above it.
void DrawTree(GameObject* go, const Mat2x3& w2s, float alpha, bool grouped, Rect clip, bool clipped) {
  if (!go->activeSelf()) return;
  bool fades = false;
  for (auto* g : go->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    float a = mathf::Clamp01(g->alpha);
    // Set only by a group on this object; alpha inherited from above does not start a picture
    // here.
    fades = fades || a < 1;
    alpha *= a;
  }
  // A group fading as a whole (a full-screen overlay fading in or out) is drawn at full alpha
  // into one picture that is faded when drawn; the renderer refuses other groups, which are
  // drawn with the alpha on every element.
  if (fades && alpha > 0 && !grouped && Renderer2D::BeginGroup()) {
    // Drawn at 1 because EndGroup applies the whole product. Fading each element instead would let
    // overlaps show through: two stacked elements at 0.5 cover 0.75, one picture covers 0.5.
    // `grouped` keeps groups inside from starting a picture of their own.
    DrawNode(go, w2s, 1, true, clip, clipped);
    // If the group can't be finished, the subtree is drawn again below with the alpha on every
    // element.
    if (Renderer2D::EndGroup(alpha)) return;
  }
  DrawNode(go, w2s, alpha, grouped, clip, clipped);
}
}  // namespace

void Canvas::DrawAll() {
  for (Canvas* c : RootCanvases()) {
    DrawTree(c->gameObject(), c->WorldToScreenMatrix(), 1, false, Rect{}, false);
    // Keeps the last mask from cutting whatever is drawn next.
    Renderer2D::SetClip(nullptr);
  }
}

// ---------------------------------------------------------------- Graphic

void Graphic::Fields(FieldIO& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return gameObject()->rectTransform(); }

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  for (GameObject* p = gameObject(); p; p = p->parentObject())
    if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

void Graphic::DrawUI(const Mat2x3& toScreen, float alpha, float) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Color c = color;
  // Changes a copy; the component's own colour must not fade a little more each frame.
  c.a *= alpha;
  Rect r = rt->rect();
  std::vector<LocalQuad> q = {{r.min(), r.max(), {0, 0}, {1, 1}}};
  std::vector<Vertex2D> v;
  EmitQuads(q, toScreen, c, false, false, v);
  Renderer2D::Triangles({}, v);
}

bool Graphic::HitLocal(Vec2 local) const {
  RectTransform* rt = rectTransform();
  return rt && rt->rect().Contains(local);
}

// ---------------------------------------------------------------- Image

void Image::Fields(FieldIO& f) {
  Graphic::Fields(f);
  f("sprite", sprite);
  // "type" names the component in files, so the image kind is "imageType" there.
  f("imageType", type);
  f("preserveAspect", preserveAspect);
  f("fillMethod", fillMethod);
  f("fillOrigin", fillOrigin);
  f("fillClockwise", fillClockwise);
  float fill = fillAmount_;
  f("fillAmount", fill);
  // Read values go through the setter, so a stored 1.5 becomes 1 and the fill code can count on
  // 0..1.
  if (f.reading()) SetFillAmount(fill);
}

void Image::SetFillAmount(float v) { fillAmount_ = mathf::Clamp01(v); }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  // 200 pixels at 50 pixels per unit become 400 canvas units.
  rt->SetSizeDelta(sprite->pixelSize() * (100.0f / sprite->pixelsPerUnit()));
}

Rect Image::DrawnRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  // Sliced and tiled images fill the whole rectangle whatever preserveAspect says.
  if (!preserveAspect || !sprite || (type != ImageType::Simple && type != ImageType::Filled)) return r;
  Vec2 px = sprite->pixelSize();
  if (px.x <= 0 || px.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float aspect = px.x / px.y;
  // The rectangle is wider than the picture, so the height decides: a square picture in 200 x 100
  // is drawn 100 wide, starting 50 in.
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
  }
  float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void Image::FillTriangles(std::vector<Vec2>& pos, std::vector<Vec2>& uv) const {
  pos.clear();
  uv.clear();
  Rect r = DrawnRect();
  float f = fillAmount_;
  if (f <= 0 || r.width <= 0 || r.height <= 0) return;
  auto add = [&](Vec2 p) {
    pos.push_back(p);
    // Coordinates follow the position in the full rectangle, so a partial fill uncovers the
    // picture instead of squeezing it: a quarter filled from the left shows u from 0 to 0.25.
    uv.push_back({(p.x - r.x) / r.width, (p.y - r.y) / r.height});
  };
  // Two triangles sharing the diagonal from a to b; the lists hold three entries per triangle,
  // without indices.
  auto quad = [&](Vec2 a, Vec2 b) { add(a), add({b.x, a.y}), add(b), add(a), add(b), add({a.x, b.y}); };
  if (fillMethod == FillMethod::Horizontal) {
    float w = r.width * f;
    if (fillOrigin == 1)
      quad({r.x + r.width - w, r.y}, r.max());
    else
      quad(r.min(), {r.x + w, r.y + r.height});
    return;
  }
  if (fillMethod == FillMethod::Vertical) {
    float h = r.height * f;
    if (fillOrigin == 1)
      quad({r.x, r.y + r.height - h}, r.max());
    else
      quad(r.min(), {r.x + r.width, r.y + h});
    return;
  }
  // Radial 360: a fan from the centre, sweeping 360 * fill degrees from the origin side.
  // Samples at the rectangle's corners and edge middles keep every piece exact.
  Vec2 c = r.center();
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // Start angles for bottom, right, top and left, counter-clockwise from the right with y upwards.
  static const float kOrigin[4] = {-90, 0, 90, 180};
  float start = kOrigin[std::clamp(fillOrigin, 0, 3)];
  float dir = fillClockwise ? -1.0f : 1.0f;
  float sweep = 360.0f * f;
  float cornerA = std::atan2(hh, hw) * kRad2Deg;
  // Corners and edge middles as angles. Without a step at a corner, the straight side of a
  // triangle would cut that corner off.
  const float marks[8] = {0, cornerA, 90, 180 - cornerA, 180, 180 + cornerA, 270, 360 - cornerA};
  std::vector<float> steps = {0};
  for (float m : marks) {
    // Distance along the sweep from start to this mark.
    float d = std::fmod((m - start) * dir + 720.0f, 360.0f);
    // Keeps marks strictly inside the sweep, as both ends are added separately and a repeat would
    // give an empty triangle. For a square filled 0.25 clockwise from the top (start 90), the mark
    // at 45 lies 45 along and is kept, while the one at 0 lies 90 along, the end itself, and is
    // dropped.
    if (d > 1e-4f && d < sweep - 1e-4f) steps.push_back(d);
  }
  steps.push_back(sweep);
  std::sort(steps.begin(), steps.end());
  auto edge = [&](float d) {
    float a = (start + dir * d) * kDeg2Rad;
    float cx = std::cos(a), sy = std::sin(a);
    // Follows the ray from the centre to whichever side it meets first. A ray almost parallel to a
    // side gets a huge distance instead of a division by nearly zero.
    float t = std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : 1e30f,
                       std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : 1e30f);
    return Vec2{c.x + cx * t, c.y + sy * t};
  };
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    add(c);
    add(edge(steps[i]));
    add(edge(steps[i + 1]));
  }
}

void Image::DrawUI(const Mat2x3& toScreen, float alpha, float ppu) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Color c = color;
  c.a *= alpha;
  if (c.a <= 0) return;
  Rect r = DrawnRect();
  if (r.width <= 0 || r.height <= 0) return;
  // Canvas units per picture pixel is 100 / pixelsPerUnit; rasterise for the screen size.
  float unitsPerPx = sprite ? 100.0f / sprite->pixelsPerUnit() : 1;
  // Screen pixels per picture pixel: 1.5 pixels per unit and a sprite at 50 pixels per unit (2
  // units per pixel) give 3.
  float scale = ppu * unitsPerPx;
  if (sprite && type == ImageType::Simple) {
    Vec2 px = sprite->pixelSize();
    // A simple image is stretched to its rectangle, so the scale comes from the drawn size, and
    // the more enlarged axis decides: 64 pixels across 320 units at 2 pixels per unit need 10.
    scale = std::max(r.width * ppu / std::max(1.0f, px.x), r.height * ppu / std::max(1.0f, px.y));
  }
  Texture2D tex = Renderer2D::TextureFor(sprite.get(), scale, false);
  std::vector<Vertex2D> v;
  if (type == ImageType::Filled) {
    std::vector<Vec2> pos, uv;
    FillTriangles(pos, uv);
    for (size_t i = 0; i < pos.size(); ++i) v.push_back({toScreen.Apply(pos[i]), uv[i], c});
    Renderer2D::Triangles(tex, v);
    return;
  }
  std::vector<LocalQuad> quads;
  if (type == ImageType::Sliced && sprite) {
    const auto& b = sprite->border();
    Vec2 px = sprite->pixelSize();
    // The same border is needed twice, in canvas units for the shape and as a fraction for the
    // picture: 16 of 64 pixels at 50 pixels per unit is 32 units and 0.25. Entries 0 and 2 run
    // along x, 1 and 3 along y.
    float border[4] = {b[0] * unitsPerPx, b[1] * unitsPerPx, b[2] * unitsPerPx, b[3] * unitsPerPx};
    float uvb[4] = {px.x > 0 ? b[0] / px.x : 0, px.y > 0 ? b[1] / px.y : 0, px.x > 0 ? b[2] / px.x : 0,
                    px.y > 0 ? b[3] / px.y : 0};
    SlicedQuads(r, border, uvb, quads);
  } else if (type == ImageType::Tiled && sprite) {
    TiledQuads(r, sprite->pixelSize() * unitsPerPx, quads);
  } else {
    // Sliced and tiled images without a sprite end up here as well, as one plain quad.
    quads.push_back({r.min(), r.max(), {0, 0}, {1, 1}});
  }
  EmitQuads(quads, toScreen, c, false, false, v);
  Renderer2D::Triangles(tex, v);
}

// ---------------------------------------------------------------- Text

void Text::Fields(FieldIO& f) {
  Graphic::Fields(f);
  std::string t = text_;
  f("text", t);
  if (f.reading()) SetText(t);
  f("fontSize", fontSize);
  f("bold", bold);
  f("alignment", alignment);
  f("wrap", wrap);
  f("bestFit", bestFit);
  f("minFontSize", minFontSize);
  f("font", font);
}

// The cached layout needs no reset, because its key contains the text.
void Text::SetText(const std::string& t) { text_ = t; }

const TextLayout* Text::Layout(float ppu) const {
  RectTransform* rt = rectTransform();
  if (!rt || ppu <= 0) return nullptr;
  Rect r = rt->rect();
  char key[160];
  // Everything that affects the layout must be in this key, or a change to it would go on showing
  // the old lines.
  std::snprintf(key, sizeof key, "%d|%d|%d|%d|%d|%.3f|%.2f|%.2f|", fontSize, minFontSize, bestFit, wrap, bold, ppu,
                r.width, r.height);
  std::string k = key + font + "|" + text_;
  if (layout_ && k == layoutKey_) return layout_.get();
  // Stored before the layout is made, so a failed one is not tried again until an input changes.
  layoutKey_ = k;
  if (!layout_) layout_ = std::make_shared<TextLayout>();
  // 0 stands for no wrapping, so a very narrow rectangle is raised to 1 pixel to keep wrapping on.
  int wrapPx = wrap ? std::max(1, static_cast<int>(std::floor(r.width * ppu))) : 0;
  // Rasterised at the screen size, within what a texture can hold comfortably.
  auto px = [&](int size) {
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * ppu)), 1, 1024);
  };
  auto fits = [&](const TextLayout& l) {
    // Compared in screen pixels, with half a pixel of slack for rounding. Width matters only
    // without wrapping, since wrapped lines are broken to the width.
    return static_cast<float>(l.height()) <= r.height * ppu + 0.5f &&
           (wrap || static_cast<float>(l.maxWidth()) <= r.width * ppu + 0.5f);
  };
  int size = std::max(1, fontSize);
  if (!TextDraw::Layout(text_, font, bold, px(size), wrapPx, *layout_)) {
    shownSize_ = size;
    return layout_.get();
  }
  if (bestFit && !fits(*layout_)) {
    // The largest size from minFontSize up to fontSize that fits.
    int lo = std::clamp(minFontSize, 1, size), hi = size - 1;
    TextLayout best;
    // Laid out first as the fallback, so the smallest size is shown even when nothing fits.
    TextDraw::Layout(text_, font, bold, px(lo), wrapPx, best);
    int bestSize = lo;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      TextLayout l;
      TextDraw::Layout(text_, font, bold, px(mid), wrapPx, l);
      if (fits(l)) {
        best = std::move(l);
        bestSize = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    *layout_ = std::move(best);
    size = bestSize;
  }
  shownSize_ = size;
  return layout_.get();
}

int Text::ShownFontSize() const {
  Canvas* c = canvas();
  // Run for shownSize_, at the scale DrawUI uses under a canvas, so both share one cached layout.
  Layout(c ? c->ScaleFactor() : 1);
  return shownSize_;
}

std::vector<std::string> Text::ShownLines() const {
  Canvas* c = canvas();
  const TextLayout* l = Layout(c ? c->ScaleFactor() : 1);
  return l ? l->lines : std::vector<std::string>{};
}

Vec2 Text::PreferredSize() const {
  TextLayout l;
  // Uses a local layout at scale 1, where pixels equal canvas units, and leaves the cached one
  // alone.
  if (!TextDraw::Layout(text_, font, bold, std::max(1, fontSize), 0, l)) return {};
  return {static_cast<float>(l.maxWidth()), static_cast<float>(l.height())};
}

void Text::DrawUI(const Mat2x3& toScreen, float alpha, float ppu) {
  if (text_.empty()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Color c = color;
  c.a *= alpha;
  if (c.a <= 0) return;
  // Lines are rasterised for the canvas scale; the object's own scale stretches them.
  Canvas* cv = canvas();
  // Using the canvas factor instead of ppu keeps the layout key unchanged while an object's own
  // scale is animated.
  float px = cv ? cv->ScaleFactor() : ppu;
  const TextLayout* l = Layout(px);
  if (!l || l->lines.empty()) return;
  const auto& tex = TextDraw::Lines(this, LifeToken(), font, bold, *l);
  Rect r = rt->rect();
  int a = static_cast<int>(alignment);
  // MiddleRight is 5, which gives row 1 and column 2.
  int row = a / 3, col = a % 3;
  // Layout sizes are in pixels; dividing by px brings them back to canvas units.
  float lineH = static_cast<float>(l->lineHeight) / px;
  float blockH = lineH * static_cast<float>(l->lines.size());
  // Upper edge of the first line, with y upwards: in a rectangle from 0 to 100, a block 40 high
  // starts at 100, 70 or 40 for the upper, middle and lower rows.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH;
  // Shadow and outline copies first, then the text itself.
  struct Pass {
    Vec2 offset;
    Color color;
  };
  std::vector<Pass> passes;
  for (auto* e : gameObject()->GetComponents<Shadow>()) {
    if (!e->enabled()) continue;
    Color ec = e->effectColor;
    // The effect fades along with the text: a shadow at 0.5 under text at 0.5 is drawn at 0.25.
    ec.a *= alpha * color.a;
    Vec2 d = e->effectDistance;
    // Outline derives from Shadow, so the loop finds both and the cast tells them apart.
    if (dynamic_cast<Outline*>(e))
      for (Vec2 o : {Vec2{d.x, d.y}, Vec2{-d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, -d.y}}) passes.push_back({o, ec});
    else
      passes.push_back({d, ec});
  }
  passes.push_back({{0, 0}, c});
  std::vector<Vertex2D> v;
  for (const Pass& pass : passes)
    for (size_t i = 0; i < l->lines.size() && i < tex.size(); ++i) {
      const Texture2D& t = tex[i];
      // A line without a texture still takes up its height, because y comes from the line's index.
      if (!t.tex) continue;
      float w = static_cast<float>(t.width) / px, h = static_cast<float>(t.height) / px;
      // Each line is aligned by its own width.
      float x = (col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w) + pass.offset.x;
      float y1 = top - lineH * static_cast<float>(i) + pass.offset.y;
      v.clear();
      EmitQuads({{{x, y1 - h}, {x + w, y1}, {0, 0}, {1, 1}}}, toScreen, pass.color, false, false, v);
      // Every line has its own texture, so each needs a separate draw.
      Renderer2D::Triangles(t, v);
    }
}

void Shadow::Fields(FieldIO& f) {
  f("effectColor", effectColor);
  f("effectDistance", effectDistance);
}

// ---------------------------------------------------------------- Button, CanvasGroup

void Button::Fields(FieldIO& f) { f("interactable", interactable); }

bool Button::IsInteractable() const {
  if (!interactable) return false;
  // Starts at the button's own object; one enabled group that forbids interaction is enough, and
  // no inner group can lift that.
  for (GameObject* p = gameObject(); p; p = p->parentObject())
    for (auto* g : p->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

void Button::OnPointerClick(PointerEventData&) {
  // The event system picks targets without asking IsInteractable, so a blocked button still takes
  // the click, and it ends here.
  if (isActiveAndEnabled() && IsInteractable()) onClick();
}

void CanvasGroup::Fields(FieldIO& f) {
  // Not clamped here; Walk and DrawTree limit it to 0..1 when they use it.
  f("alpha", alpha);
  f("interactable", interactable);
  f("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
