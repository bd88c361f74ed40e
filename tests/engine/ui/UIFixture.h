// A canvas on a small software screen, UI objects by anchors, and taps through the frame.
#pragma once

#include "engine/app/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/PixelFixture.h"
#include "engine/ui/UI.h"

namespace engine::testing {

class UITest : public PixelTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    PixelTest::SetUp();
    StartRenderer(108, 192);  // a tenth of the reference: 0.1 px per canvas unit
    MakeCamera(1, {0, 0, 0, 1});
    canvas = GameObject::Create("Canvas", nullptr, true)->AddComponent<Canvas>();
  }
  // A UI object under `parent` (the canvas by default) placed by anchors and offsets.
  GameObject* Ui(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
                 Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform(), true);
    RectTransform* rt = go->rectTransform();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return go;
  }
  Image* Box(const std::string& name, Vec2 pos, Vec2 size, Color c, Transform* parent = nullptr) {
    auto* img = Ui(name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size, parent)->AddComponent<Image>();
    img->color = c;
    return img;
  }
  // A tap at a screen point, through the frame like a script would.
  void Tap(Vec2 p) {
    Input::BeginFrame();
    Input::FeedPointerDown(p);
    Runtime::Frame(1.0f / 60);
    Input::BeginFrame();
    Input::FeedPointerUp(p);
    Runtime::Frame(1.0f / 60);
  }
};

}  // namespace engine::testing
