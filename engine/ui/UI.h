// The UI toolkit's components. UI objects have a RectTransform and live under a Canvas.
// Canvas units: the canvas's root rectangle is the screen divided by the scale factor of its
// scaler (reference 1080 x 1920, match width 0 .. height 1), so a layout made for the
// reference fills any screen. Canvases draw above the world in increasing sortingOrder;
// within one, objects draw in hierarchy order (children over their parent).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Events.h"

namespace engine {

class RectTransform;
struct TextLayout;
struct Vertex2D;

class Canvas : public Component {
  PW_COMPONENT(Canvas)
 public:
  void Fields(FieldIO& f) override;
  void Awake() override;
  int sortingOrder = 0;  // canvases draw above the world, in increasing order
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;  // 0 matches width, 1 height
  // Screen pixels per canvas unit for the current screen:
  // 2 ^ lerp(log2(w / refW), log2(h / refH), match).
  float ScaleFactor() const;
  // The match value that keeps the whole reference layout on a screen: width (0) when
  // w / refW < h / refH (a screen taller than the reference), else height (1).
  static float MatchForScreen(int width, int height, Vec2 reference = {1080, 1920});

  // Sizes the root rectangle to the screen (done every frame before updates and drawing).
  void UpdateLayout();
  // A root canvas has no Canvas above it; nested canvases draw as part of their root.
  bool isRoot() const;
  // World (of UI objects) -> screen pixels and back.
  Mat2x3 WorldToScreenMatrix() const;
  Vec2 WorldToScreenPoint(Vec2 world) const;
  Vec2 ScreenToWorldPoint(Vec2 screen) const;

  // Root canvases in drawing order; lays them out first.
  static std::vector<Canvas*> RootCanvases();
  static void ForceUpdateCanvases();
  // Draws every root canvas (the UI's overlay pass).
  static void DrawAll();
};

// Base of everything drawn in a canvas.
class Graphic : public Component {
 public:
  void Fields(FieldIO& f) override;
  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // the root canvas above, or null
  // Appends its triangles (screen pixels) for drawing; `toScreen` maps local -> screen,
  // `alpha` is the opacity of the groups above. Draws itself.
  virtual void DrawUI(const Mat2x3& toScreen, float alpha, float pixelsPerUnit);
  // Whether a point in local units hits this graphic (its rectangle by default).
  virtual bool HitLocal(Vec2 local) const;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

class Image : public Graphic {
  PW_COMPONENT(Image)
 public:
  void Fields(FieldIO& f) override;
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
  // 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // clamped to 0..1
  // Sizes the rectangle to the picture: its pixels at 100 pixels per unit are canvas units.
  void SetNativeSize();

  void DrawUI(const Mat2x3& toScreen, float alpha, float pixelsPerUnit) override;
  // The drawn area in local units (the rectangle, fitted to the picture with preserveAspect).
  Rect DrawnRect() const;
  // The filled shape in local units as triangles (x, y) with picture coordinates (u, v);
  // what Filled draws. Exposed for tests.
  void FillTriangles(std::vector<Vec2>& positions, std::vector<Vec2>& uvs) const;

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
  PW_COMPONENT(Text)
 public:
  void Fields(FieldIO& f) override;
  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  int fontSize = 48;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;
  int minFontSize = 10;
  std::string font;  // a font file or family; empty: the default font

  void DrawUI(const Mat2x3& toScreen, float alpha, float pixelsPerUnit) override;
  // The font size used after best fit at the current rectangle (canvas units).
  int ShownFontSize() const;
  // Lines as laid out for the current rectangle.
  std::vector<std::string> ShownLines() const;
  // Width and height of the text on one line per paragraph at fontSize (canvas units).
  Vec2 PreferredSize() const;

 private:
  std::string text_;
  mutable std::string layoutKey_;
  mutable std::shared_ptr<TextLayout> layout_;
  mutable int shownSize_ = 0;
  const TextLayout* Layout(float pixelsPerUnit) const;
};

class Button : public Component, public IPointerClickHandler {
  PW_COMPONENT(Button)
 public:
  void Fields(FieldIO& f) override;
  bool interactable = true;
  Action<> onClick;
  // interactable, and every CanvasGroup above allows interaction.
  bool IsInteractable() const;
  void OnPointerClick(PointerEventData& e) override;
};

class CanvasGroup : public Component {
  PW_COMPONENT(CanvasGroup)
 public:
  void Fields(FieldIO& f) override;
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Copies of the Text on the same object drawn under it: Shadow one copy offset by
// effectDistance (canvas units), Outline four copies at (+-x, +-y).
class Shadow : public Component {
  PW_COMPONENT(Shadow)
 public:
  void Fields(FieldIO& f) override;
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{3, -3};
};

class Outline : public Shadow {
  PW_COMPONENT(Outline)
};

// Clips the drawing and the hits of its descendants to its rectangle (scroll views).
class RectMask2D : public Component {
  PW_COMPONENT(RectMask2D)
 public:
  void Fields(FieldIO&) override {}
};

}  // namespace engine
