/*
 * Turns a picture name into a Sprite that holds the picture's size, scale, pivot, borders,
 * collision outlines and backdrop name, but no pixels. LoadAsset looks in a process-wide cache and
 * on a miss hands over to SpriteLoader::Load, which checks the size declared in the file's header,
 * settles the pixel size and then applies the JSON settings beside the picture. Failures it
 * detects are logged and answered with a placeholder or default values, not with null. The cache
 * is shared without a lock, so loads and clears belong on one thread.
 */
#include "engine/render/Sprite.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "engine/core/Json.h"
#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {
// A static inside the function is built on first use, so the map exists even if another static
// initialiser asks for a sprite.
std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<Sprite>> c;
  return c;
}

// A length with an optional SVG unit, in pixels at 96 dots per inch; 0 when it is not one
// (a percentage, a word).
double SvgLength(const std::string& v) {
  char* end = nullptr;
  double n = std::strtod(v.c_str(), &end);
  // No digits leave end at the start of the text. strtod also accepts "inf" and "nan", which the
  // finite test turns into 0.
  if (end == v.c_str() || !std::isfinite(n)) return 0;
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  // Units are compared with case. "25.4mm" gives 25.4 * 96 / 25.4 = 96 pixels, while "50%" matches
  // no entry and gives 0. No font is consulted, so em and ex have fixed sizes.
  static const std::pair<const char*, double> units[] = {{"", 1},    {"px", 1},           {"pt", 96.0 / 72},
                                                         {"pc", 16}, {"mm", 96.0 / 25.4}, {"cm", 96.0 / 2.54},
                                                         {"in", 96}, {"em", 16},          {"ex", 8}};
  for (auto& [u, k] : units)
    if (unit == u) return n * k;
  return 0;
}

// The value of attribute `name` in the tag text, if present.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
  for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
    // The name must follow white space, so looking for "width" passes over "stroke-width" and the
    // search goes on to the next occurrence.
    bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t i = at + name.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (!startsWord || i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
    size_t close = tag.find(tag[i], i + 1);
    if (close == std::string::npos) return std::nullopt;
    return tag.substr(i + 1, close - i - 1);
  }
  return std::nullopt;
}

}  // namespace

// Looks at the first 4096 bytes and accepts just the plainest form of size. False sends Load on to
// the image loader, and `out` is written only on success.
bool SvgDeclaredSize(const std::string& file, Vec2& out) {
  size_t len = file.size();
  if (len < 4 || SDL_strcasecmp(file.c_str() + len - 4, ".svg") != 0) return false;
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer sets the stream's fail state, but gcount still tells how many
  // bytes arrived.
  head.resize(static_cast<size_t>(in.gcount()));
  size_t at = head.find("<svg");
  if (at == std::string::npos) return false;
  size_t end = head.find('>', at);
  if (end == std::string::npos) return false;
  const std::string tag = head.substr(at, end - at);
  auto attr = [&](const char* name, float& v) {
    // The leading space keeps "width" from matching inside "stroke-width".
    const std::string key = std::string(" ") + name + "=\"";
    size_t k = tag.find(key);
    if (k == std::string::npos) return false;
    size_t from = k + key.size(), to = tag.find('"', from);
    if (to == std::string::npos) return false;
    std::string text = tag.substr(from, to - from);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0) text.resize(text.size() - 2);
    // Five digits at most keep stoi from overflowing. "120px" has already become "120" and passes;
    // "12.5" and "50%" do not.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5) return false;
    v = static_cast<float>(std::stoi(text));
    return v > 0;
  };
  float w = 0, h = 0;
  if (!attr("width", w) || !attr("height", h)) return false;
  out = {w, h};
  return true;
}

// The size a picture file declares for itself, read from its header without decoding it, so
// that a picture too large to rasterise is refused before any memory is spent on it.
std::optional<Vec2> DeclaredPictureSize(const std::string& file, std::string* error) {
  auto fail = [&](const std::string& e) -> std::optional<Vec2> {
    if (error) *error = e;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::string head(65536, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  double w = 0, h = 0;
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  if (file.size() > 4 && SDL_strcasecmp(file.c_str() + file.size() - 4, ".png") == 0) {
    // Width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of "IHDR", then
    // two 4-byte numbers. The size test must come first, as be32 does not check its offsets.
    if (head.size() < 24 || head.compare(0, 8, kPng, 8) != 0 || head.compare(12, 4, "IHDR") != 0)
      return fail("is not a PNG file");
    // Big-endian read; bytes 0, 0, 1, 0 give 256. Going through unsigned char stops bytes of 0x80
    // and above from being sign-extended into the higher bits.
    auto be32 = [&](size_t o) {
      return (static_cast<uint32_t>(static_cast<unsigned char>(head[o])) << 24) |
             (static_cast<uint32_t>(static_cast<unsigned char>(head[o + 1])) << 16) |
             (static_cast<uint32_t>(static_cast<unsigned char>(head[o + 2])) << 8) |
             static_cast<uint32_t>(static_cast<unsigned char>(head[o + 3]));
    };
    w = be32(16);
    h = be32(20);
  } else {
    size_t open = std::string::npos;
    for (size_t at = head.find("<svg"); at != std::string::npos; at = head.find("<svg", at + 1)) {
      // The character after "<svg" must end the element name, so an element whose name merely
      // begins with svg is passed over.
      char next = at + 4 < head.size() ? head[at + 4] : '\0';
      if (std::isspace(static_cast<unsigned char>(next)) || next == '>') {
        open = at;
        break;
      }
    }
    size_t close = open == std::string::npos ? open : head.find('>', open);
    if (close == std::string::npos) return fail("has no <svg> element in its first 64 KB");
    // Skipping the four characters of "<svg" leaves the white space before the first attribute,
    // which Attribute needs in order to accept it.
    std::string tag = head.substr(open + 4, close - open - 4);
    if (auto v = Attribute(tag, "width")) w = SvgLength(*v);
    if (auto v = Attribute(tag, "height")) h = SvgLength(*v);
    // The viewBox fills in just the sides still missing. With width="100%" height="50" viewBox="0
    // 0 200 80", the width becomes 200 and the height stays 50.
    if (auto vb = Attribute(tag, "viewBox"); vb && (w <= 0 || h <= 0)) {
      std::string t = *vb;
      for (char& c : t)
        if (c == ',') c = ' ';
      double x = 0, y = 0, vw = 0, vh = 0;
      if (std::sscanf(t.c_str(), "%lf %lf %lf %lf", &x, &y, &vw, &vh) == 4) {
        if (w <= 0) w = vw;
        if (h <= 0) h = vh;
      }
    }
    // Written as !(w > 0) so that a NaN read from the viewBox is refused too.
    if (!(w > 0) || !(h > 0)) return fail("declares no size (width and height, or a viewBox)");
  }
  // The area is compared in double, where the product of two large sides cannot wrap around. In
  // the message, the cap of 1e15 keeps the conversion to long long within range.
  if (!(w >= 1 && h >= 1) || w > limits::kMaxPictureSide || h > limits::kMaxPictureSide ||
      w * h > static_cast<double>(limits::kMaxPicturePixels))
    return fail("declares " + std::to_string(static_cast<long long>(std::min(w, 1e15))) + " x " +
                std::to_string(static_cast<long long>(std::min(h, 1e15))) + " pixels, more than " +
                std::to_string(limits::kMaxPictureSide) + " a side or " + std::to_string(limits::kMaxPicturePixels) +
                " in all");
  return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

// Fills in the private fields of Sprite, which names this class as a friend. It keeps no state of
// its own.
class SpriteLoader {
 public:
  // "backdrop" names a picture (an SVG or PNG under the resources, without extension) and
  // "backdropScale" (0, 1] the fraction of the raster's size it is rasterised at. A bad entry
  // is reported and the picture drawn without a backdrop (or with it at full size).
  static void ReadBackdrop(const nlohmann::json& j, const std::string& where, Sprite& s) {
    // Load calls this outside its try block, so each value's type is tested before it is
    // converted; a wrong type is logged and does not throw.
    if (j.contains("backdrop")) {
      const auto& b = j["backdrop"];
      auto file = b.is_string() ? Resources::FindFile(b.get<std::string>(), {".svg", ".png"}) : std::nullopt;
      if (file)
        s.backdrop_ = file->string();
      else
        Log::Error(where + "/backdrop: expected the name of a picture under " + Resources::ResourcesDir().string() +
                   "; drawn without it");
    }
    if (j.contains("backdropScale")) {
      const auto& v = j["backdropScale"];
      // A value that is not a number becomes 0, fails the range test below and leaves the default
      // scale of 1.
      const float f = v.is_number() ? v.get<float>() : 0.0f;
      if (std::isfinite(f) && f > 0 && f <= 1)
        s.backdropScale_ = f;
      else
        Log::Error(where + "/backdropScale: expected a number above 0 and at most 1; 1 is used");
    }
  }

  static std::shared_ptr<Sprite> Load(const std::string& path) {
    auto s = std::make_shared<Sprite>();
    s->path_ = path;
    auto file = Resources::FindFile(path, {".svg", ".png"});
    if (!file) {
      Log::Error("Sprite: no picture '" + path + "' (.svg or .png under " + Resources::ResourcesDir().string() +
                 "); a placeholder stands in");
      // Returning here skips the JSON, so the scale stays 100 pixels per unit and the placeholder
      // measures 0.64 units a side.
      s->placeholder_ = true;
      s->pixelSize_ = {64, 64};
      return s;
    }
    s->file_ = file->string();
    std::string refused;
    // The order matters: the header check comes before IMG_Load, so an oversized picture is not
    // decoded. Decoding is the last resort for the size, and the surface is freed once it has been
    // measured.
    if (!DeclaredPictureSize(s->file_, &refused)) {
      Log::Error(s->file_ + ": cannot be read as a picture (" + refused + "); a placeholder stands in");
      s->placeholder_ = true;
      s->pixelSize_ = {64, 64};
    } else if (Vec2 size; SvgDeclaredSize(s->file_, size)) {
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
          // Zero or less would break the division in Sprite::size(). A NaN gets past this
          // comparison and is caught by the finite test further down.
          if (s->ppu_ <= 0) {
            Log::Error(where + "/pixelsPerUnit: expected a positive number");
            s->ppu_ = 100;
          }
          if (j.contains("pivot")) s->pivot_ = j["pivot"].get<Vec2>();
          if (j.contains("border")) s->border_ = j["border"].get<std::array<float, 4>>();
          if (j.contains("physicsShapes")) {
            // The limit applies to the sum over the sprite's outlines, not to each outline.
            size_t points = 0;
            for (auto& shape : j["physicsShapes"]) {
              auto outline = shape.get<std::vector<Vec2>>();
              for (Vec2 p : outline)
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                  throw std::invalid_argument("/physicsShapes: a point out of range");
              points += outline.size();
              if (points > limits::kMaxOutlinePoints)
                throw std::invalid_argument("/physicsShapes: more than " + std::to_string(limits::kMaxOutlinePoints) +
                                            " points");
              s->shapes_.push_back(std::move(outline));
            }
          }
        } catch (const std::exception& e) {
          // A throw ends the reading at that point: values already stored stay, later ones keep
          // their defaults. Outlines read before the bad one are dropped as well, so a partial
          // collision shape is not left behind.
          Log::Error(where + ": " + e.what() + "; its outlines are left out");
          s->shapes_.clear();
        }
        // Outside the try block, so a bad outline does not cost the sprite its backdrop.
        ReadBackdrop(j, where, *s);
        // One bad value resets both scale and pivot, since sizes and positions are worked out from
        // them.
        if (!std::isfinite(s->ppu_) || !std::isfinite(s->pivot_.x) || !std::isfinite(s->pivot_.y)) {
          Log::Error(where + ": pixelsPerUnit and pivot must be finite numbers");
          s->ppu_ = 100;
          s->pivot_ = {0.5f, 0.5f};
        }
      }
    }
    return s;
  }
};

// Placeholders are cached like other sprites, so a missing picture is logged once and not looked
// for again until ClearCache. Callers with the same path share one object.
std::shared_ptr<Sprite> Sprite::LoadAsset(const std::string& path) {
  auto& c = Cache();
  if (auto it = c.find(path); it != c.end()) return it->second;
  auto s = SpriteLoader::Load(path);
  c.emplace(path, s);
  return s;
}

// Builds a sprite without touching the disk or the cache, so LoadAsset will not find it under this
// path. The test ppu > 0 also turns NaN into 100.
std::shared_ptr<Sprite> Sprite::Create(const std::string& path, Vec2 pixelSize, float ppu, Vec2 pivot) {
  auto s = std::make_shared<Sprite>();
  s->path_ = path;
  s->pixelSize_ = pixelSize;
  s->ppu_ = ppu > 0 ? ppu : 100;
  s->pivot_ = pivot;
  return s;
}

// Drops just the cache's references: sprites still held elsewhere live on, and the next LoadAsset
// of the same path reads the files again into a new object.
void Sprite::ClearCache() { Cache().clear(); }

}  // namespace engine
