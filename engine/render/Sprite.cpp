#include "engine/render/Sprite.h"

#include <SDL_image.h>

#include <fstream>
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

bool SvgDeclaredSize(const std::string& file, Vec2& out) {
  size_t len = file.size();
  if (len < 4 || SDL_strcasecmp(file.c_str() + len - 4, ".svg") != 0) return false;
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  size_t at = head.find("<svg");
  if (at == std::string::npos) return false;
  size_t end = head.find('>', at);
  if (end == std::string::npos) return false;
  const std::string tag = head.substr(at, end - at);
  auto attr = [&](const char* name, float& v) {
    const std::string key = std::string(" ") + name + "=\"";
    size_t k = tag.find(key);
    if (k == std::string::npos) return false;
    size_t from = k + key.size(), to = tag.find('"', from);
    if (to == std::string::npos) return false;
    std::string text = tag.substr(from, to - from);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0) text.resize(text.size() - 2);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5) return false;
    v = static_cast<float>(std::stoi(text));
    return v > 0;
  };
  float w = 0, h = 0;
  if (!attr("width", w) || !attr("height", h)) return false;
  out = {w, h};
  return true;
}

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
    if (Vec2 size; SvgDeclaredSize(s->file_, size)) {
      s->pixelSize_ = size;
    } else if (SDL_Surface* surf = IMG_Load(s->file_.c_str())) {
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
