#include "engine/ui/UI.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"

namespace engine {

PW_REGISTER_COMPONENT(Canvas)
PW_REGISTER_COMPONENT(Image)
PW_REGISTER_COMPONENT(Text)
PW_REGISTER_COMPONENT(Button)
PW_REGISTER_COMPONENT(CanvasGroup)

template <>
struct EnumNames<ImageType> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Simple"}, {1, "Sliced"}, {2, "Tiled"}, {3, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Horizontal"}, {1, "Vertical"}, {4, "Radial360"}};
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {
      {0, "UpperLeft"}, {1, "UpperCenter"}, {2, "UpperRight"}, {3, "MiddleLeft"}, {4, "MiddleCenter"},
      {5, "MiddleRight"}, {6, "LowerLeft"}, {7, "LowerCenter"}, {8, "LowerRight"}};
};

void Canvas::Fields(FieldIO& f) {
  f("sortingOrder", sortingOrder);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
}

void Graphic::Fields(FieldIO& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
}

void Image::Fields(FieldIO& f) {
  Graphic::Fields(f);
  f("sprite", sprite);
  f("type", type);
  f("preserveAspect", preserveAspect);
  f("fillMethod", fillMethod);
  f("fillOrigin", fillOrigin);
  f("fillClockwise", fillClockwise);
  float fill = fillAmount_;
  f("fillAmount", fill);
  if (f.reading()) SetFillAmount(fill);
}

void Image::SetFillAmount(float v) { fillAmount_ = mathf::Clamp01(v); }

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

void Text::SetText(const std::string& t) { text_ = t; }

void Button::Fields(FieldIO& f) { f("interactable", interactable); }

void CanvasGroup::Fields(FieldIO& f) {
  f("alpha", alpha);
  f("interactable", interactable);
  f("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
