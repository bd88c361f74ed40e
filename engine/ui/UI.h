// The UI toolkit's components. UI objects have a RectTransform and live under a Canvas.
// Canvas units: the canvas's root rectangle is the reference resolution (1080 x 1920 by
// default) scaled to the screen by its scaler (match width 0 .. height 1).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
  PW_COMPONENT(Canvas)
 public:
  void Fields(FieldIO& f) override;
  int sortingOrder = 0;           // canvases draw above the world, in increasing order
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;   // 0 matches width, 1 height
  // Canvas units per screen pixel after scaling.
  float ScaleFactor() const;
};

class Graphic : public Component {
 public:
  void Fields(FieldIO& f) override;
  Color color = Color::White();
  bool raycastTarget = true;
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
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // clamped to 0..1
  void SetNativeSize();

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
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

 private:
  std::string text_;
};

class Button : public Component {
  PW_COMPONENT(Button)
 public:
  void Fields(FieldIO& f) override;
  bool interactable = true;
  Action<> onClick;
};

class CanvasGroup : public Component {
  PW_COMPONENT(CanvasGroup)
 public:
  void Fields(FieldIO& f) override;
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace engine
