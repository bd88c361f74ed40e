/*
 * Maps between world units and screen pixels for an orthographic view centred on the camera's
 * position, and draws the sprites through it. The scale comes from the screen height alone, so a
 * wider screen shows more of the world rather than larger sprites. Render sets the renderer's clip
 * and grey mode for its own drawing and resets both afterwards.
 */
#include "engine/render/Camera.h"

#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace engine {

PW_REGISTER_COMPONENT(Camera)

void Camera::Fields(FieldIO& f) {
  f("orthographicSize", orthographicSize);
  f("backgroundColor", backgroundColor);
  f("clearBackground", clearBackground);
  f("depth", depth);
  f("grayscale", grayscale);
  f("clipRect", clipRect);
}

void Camera::Awake() {
  // An existing mapping is kept, so further cameras do not replace it.
  if (!Input::worldToScreen) InstallWorldToScreen();
}

void Camera::InstallWorldToScreen() {
  Input::worldToScreen = [](Vec2 p) {
    // The camera is looked up on each call, so the mapping follows scene changes; without a camera
    // the point comes back unchanged.
    Camera* c = Camera::main();
    return c ? c->WorldToScreenPoint(Vec3(p)).xy() : p;
  };
}

float Camera::PixelsPerUnit() const {
  float h = static_cast<float>(Device::screenHeight());
  // orthographicSize is half the visible height: a size of 5 on 1920 pixels gives 192 pixels per
  // unit.
  return orthographicSize > 0 ? h / (orthographicSize * 2) : 0;
}

Mat2x3 Camera::WorldToScreenMatrix() const {
  float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  float k = PixelsPerUnit();
  Vec3 c = transform()->position();
  Mat2x3 m;
  m.a = k;
  m.d = k;
  // Puts the camera's position at the middle of the screen. With k = 192, a width of 1080 and the
  // camera at x = 1, tx is 348, and a point at x = 2 lands on 348 + 384 = 732.
  m.tx = w * 0.5f - c.x * k;
  m.ty = h * 0.5f - c.y * k;
  return m;
}

void Camera::Render() const {
  float w = static_cast<float>(Renderer2D::outputWidth()), h = static_cast<float>(Renderer2D::outputHeight());
  // clipRect holds fractions of the output (x, y, width, height).
  Rect clip{clipRect[0] * w, clipRect[1] * h, clipRect[2] * w, clipRect[3] * h};
  Renderer2D::SetClip(&clip);
  Renderer2D::SetGreyMode(grayscale);
  if (clearBackground) {
    Color c = backgroundColor;
    // The background is drawn opaque whatever alpha the field holds.
    c.a = 1;
    std::vector<Vertex2D> v = {{{clip.x, clip.y}, {}, c},
                               {{clip.x + clip.width, clip.y}, {}, c},
                               {{clip.x + clip.width, clip.y + clip.height}, {}, c},
                               {{clip.x, clip.y}, {}, c},
                               {{clip.x + clip.width, clip.y + clip.height}, {}, c},
                               {{clip.x, clip.y + clip.height}, {}, c}};
    Renderer2D::Triangles({}, v);
  }
  SpriteRenderer::DrawAll(*this);
  Renderer2D::SetGreyMode(false);
  Renderer2D::SetClip(nullptr);
}

// Takes the first enabled camera the walk meets; `depth` plays no part. Null when there is none,
// so callers must check.
Camera* Camera::main() {
  Camera* found = nullptr;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    if (auto* c = go->GetComponent<Camera>(); c && c->enabled()) found = c;
    return found == nullptr;
  });
  return found;
}

float Camera::aspect() const {
  int h = Device::screenHeight();
  return h > 0 ? static_cast<float>(Device::screenWidth()) / static_cast<float>(h) : 1.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  Vec3 c = transform()->position();
  float unitsPerPixel = h > 0 ? orthographicSize * 2 / h : 0;
  // The inverse of WorldToScreenPoint for a positive size and height; z is a distance from the
  // camera, added here and subtracted there.
  return {c.x + (s.x - w * 0.5f) * unitsPerPixel, c.y + (s.y - h * 0.5f) * unitsPerPixel, c.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const {
  float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  Vec3 c = transform()->position();
  float pixelsPerUnit = orthographicSize > 0 ? h / (orthographicSize * 2) : 0;
  return {w * 0.5f + (p.x - c.x) * pixelsPerUnit, h * 0.5f + (p.y - c.y) * pixelsPerUnit, p.z - c.z};
}

}  // namespace engine
