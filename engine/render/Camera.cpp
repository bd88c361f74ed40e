#include "engine/render/Camera.h"

#include "engine/device/Device.h"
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
}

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
  return {c.x + (s.x - w * 0.5f) * unitsPerPixel, c.y + (s.y - h * 0.5f) * unitsPerPixel, c.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const {
  float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  Vec3 c = transform()->position();
  float pixelsPerUnit = orthographicSize > 0 ? h / (orthographicSize * 2) : 0;
  return {w * 0.5f + (p.x - c.x) * pixelsPerUnit, h * 0.5f + (p.y - c.y) * pixelsPerUnit, p.z - c.z};
}

}  // namespace engine
