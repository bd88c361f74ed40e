#include "engine/render/Sprite.h"

#include <SDL_image.h>

#include <map>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<Sprite>> c;
  return c;
}
}  // namespace

class SpriteLoader {
 public:
  static std::shared_ptr<Sprite> Load(const std::string& path) {
    auto s = std::make_shared<Sprite>();
    s->path_ = path;
    auto file = Resources::FindFile(path, {".svg", ".png"});
    if (!file) {
      Log::Error("Sprite: no picture '" + path + "' (.svg or .png under " + Resources::ResourcesDir().string() +
                 "); a placeholder stands in");
      s->placeholder_ = true;
      s->pixelSize_ = {64, 64};
      return s;
    }
    s->file_ = file->string();
    if (SDL_Surface* surf = IMG_Load(s->file_.c_str())) {
      s->pixelSize_ = {static_cast<float>(surf->w), static_cast<float>(surf->h)};
      SDL_FreeSurface(surf);
    } else {
      Log::Error(s->file_ + ": cannot be read as a picture (" + IMG_GetError() + "); a placeholder stands in");
      s->placeholder_ = true;
      s->pixelSize_ = {64, 64};
    }
    if (auto meta = Resources::FindFile(path, {".json"})) {
      nlohmann::json j;
      if (ReadJsonFile(*meta, j)) {
        const std::string where = meta->string() + "#";
        try {
          if (j.contains("pixelsPerUnit")) s->ppu_ = j["pixelsPerUnit"].get<float>();
          if (s->ppu_ <= 0) {
            Log::Error(where + "/pixelsPerUnit: expected a positive number");
            s->ppu_ = 100;
          }
          if (j.contains("pivot")) s->pivot_ = j["pivot"].get<Vec2>();
          if (j.contains("border")) s->border_ = j["border"].get<std::array<float, 4>>();
          if (j.contains("physicsShapes"))
            for (auto& shape : j["physicsShapes"]) s->shapes_.push_back(shape.get<std::vector<Vec2>>());
        } catch (const std::exception& e) {
          Log::Error(where + ": " + e.what());
        }
      }
    }
    return s;
  }
};

std::shared_ptr<Sprite> Sprite::LoadAsset(const std::string& path) {
  auto& c = Cache();
  if (auto it = c.find(path); it != c.end()) return it->second;
  auto s = SpriteLoader::Load(path);
  c.emplace(path, s);
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(const std::string& path, Vec2 pixelSize, float ppu, Vec2 pivot) {
  auto s = std::make_shared<Sprite>();
  s->path_ = path;
  s->pixelSize_ = pixelSize;
  s->ppu_ = ppu > 0 ? ppu : 100;
  s->pivot_ = pivot;
  return s;
}

void Sprite::ClearCache() { Cache().clear(); }

}  // namespace engine
