// The shipped pictures: every SVG stays inside what the game's rasteriser draws, the plate
// outlines are simple counter-clockwise polygons that follow the drawn edge, nine-slice borders
// fit their pictures, the pictures the code loads by name exist, and the skins the shop sells
// look different from each other.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Sprite;
using engine::Vec2;

const fs::path kContent = fs::path(PINWOOD_SOURCE_DIR) / "content";
const fs::path kResources = kContent / "resources";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<fs::path> Files(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// "Plates/bar_4" for content/resources/Plates/bar_4.svg
std::string ResourceName(const fs::path& file) {
  auto rel = fs::relative(file, kResources);
  rel.replace_extension();
  return rel.generic_string();
}

std::map<std::string, std::string> Attributes(const std::string& tag) {
  std::map<std::string, std::string> out;
  static const std::regex attr(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*"([^"]*)")re");
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

class ArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::SetContentDir(kContent);
    Sprite::ClearCache();
  }
  void TearDown() override { Sprite::ClearCache(); }
};

// Only what nanosvg (SDL_image) draws the way a browser does.
TEST_F(ArtTest, EverySvgKeepsToTheSubsetTheGameRasterises) {
  const std::set<std::string> allowed = {"svg",           "defs", "g",        "path",    "rect", "circle",
                                         "ellipse",       "line", "polyline", "polygon", "stop", "linearGradient",
                                         "radialGradient"};
  const auto svgs = Files(kResources, ".svg");
  ASSERT_FALSE(svgs.empty());
  static const std::regex tagRe(R"(<([A-Za-z][A-Za-z0-9]*)\b[^>]*>)");
  for (const auto& file : svgs) {
    SCOPED_TRACE(file.string());
    std::string text = ReadAll(file);
    std::set<std::string> ids, refs;
    bool sawRoot = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tagRe); it != std::sregex_iterator(); ++it) {
      const std::string tag = (*it)[0], name = (*it)[1];
      EXPECT_TRUE(allowed.count(name)) << "element <" << name << "> is not drawn by the game";
      auto a = Attributes(tag);
      for (const char* banned : {"filter", "mask", "clip-path", "style"})
        EXPECT_FALSE(a.count(banned)) << "<" << name << "> uses " << banned;
      if (a.count("id")) ids.insert(a["id"]);
      for (const auto& [k, v] : a) {
        std::smatch m;
        if (std::regex_search(v, m, std::regex(R"(url\(#([^)]+)\))"))) refs.insert(m[1]);
      }
      if (name == "svg" && !sawRoot) {
        sawRoot = true;
        ASSERT_TRUE(a.count("width") && a.count("height") && a.count("viewBox"));
        std::ostringstream vb;
        vb << "0 0 " << a["width"] << " " << a["height"];
        EXPECT_EQ(a["viewBox"], vb.str()) << "the viewBox must be the picture's own size";
      }
      // In bounding-box units the rasteriser reads a bare "1" as one pixel and ignores the
      // focal point, so gradient geometry is written in percentages.
      if ((name == "linearGradient" || name == "radialGradient") && a["gradientUnits"] != "userSpaceOnUse") {
        for (const char* k : {"x1", "y1", "x2", "y2", "cx", "cy", "r"}) {
          if (a.count(k)) {
            EXPECT_EQ(a[k].back(), '%') << name << " " << k << "=\"" << a[k] << "\"";
          }
        }
        EXPECT_FALSE(a.count("fx") || a.count("fy")) << "focal points are not drawn";
      }
    }
    EXPECT_TRUE(sawRoot);
    for (const auto& r : refs) EXPECT_TRUE(ids.count(r)) << "url(#" << r << ") is not defined";
    SDL_Surface* s = IMG_Load(file.c_str());
    EXPECT_NE(s, nullptr) << IMG_GetError();
    if (s) SDL_FreeSurface(s);
  }
}

double SignedArea(const std::vector<Vec2>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % p.size()];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return a / 2;
}

bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  auto orient = [](Vec2 p, Vec2 q, Vec2 r) {
    double v = double(q.x - p.x) * (r.y - p.y) - double(q.y - p.y) * (r.x - p.x);
    return v > 1e-9 ? 1 : (v < -1e-9 ? -1 : 0);
  };
  int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  return o1 != o2 && o3 != o4;
}

Uint8 AlphaAt(SDL_Surface* s, float x, float y) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  if (ix < 0 || iy < 0 || ix >= s->w || iy >= s->h) return 0;
  const Uint8* px = static_cast<const Uint8*>(s->pixels) + iy * s->pitch + ix * 4;
  return px[3];
}

// The outline the body builder uses is the one drawn: simple, counter-clockwise, as large as
// the picture, and every edge runs along the picture's edge (solid just inside, clear outside).
// Sprites read an SVG's size from its root element instead of rasterising it: the size must be
// the one the image loader rasterises at, for every picture the game ships.
TEST_F(ArtTest, DeclaredSvgSizesAreTheSizesTheLoaderDraws) {
  for (const auto& file : Files(kResources, ".svg")) {
    SCOPED_TRACE(file.string());
    Vec2 declared;
    ASSERT_TRUE(engine::SvgDeclaredSize(file.string(), declared)) << "width and height in whole pixels";
    SDL_Surface* surf = IMG_Load(file.string().c_str());
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(declared.x, static_cast<float>(surf->w));
    EXPECT_EQ(declared.y, static_cast<float>(surf->h));
    SDL_FreeSurface(surf);
  }
  Vec2 unused;
  EXPECT_FALSE(engine::SvgDeclaredSize((kResources / "missing.svg").string(), unused));
  testsupport::TempDir tmp;
  const fs::path& dir = tmp.path();
  const struct {
    const char* svg;
    bool read;
  } cases[] = {{R"(<svg xmlns="http://www.w3.org/2000/svg" width="40px" height="20"></svg>)", true},
               {R"(<svg width="4cm" height="2cm"></svg>)", false},
               {R"(<svg width="40.5" height="20"></svg>)", false},
               {R"(<svg viewBox="0 0 40 20"></svg>)", false}};
  for (const auto& c : cases) {
    std::ofstream(dir / "x.svg") << c.svg;
    Vec2 v;
    EXPECT_EQ(engine::SvgDeclaredSize((dir / "x.svg").string(), v), c.read) << c.svg;
    if (c.read) {
      EXPECT_EQ(v, Vec2(40, 20));
    }
  }
}

TEST_F(ArtTest, PlateOutlinesAreSimpleCounterClockwiseAndFollowTheDrawnEdge) {
  const auto plates = Files(kResources / "Plates", ".svg");
  ASSERT_GE(plates.size(), 12u);
  for (const auto& file : plates) {
    const std::string name = ResourceName(file);
    SCOPED_TRACE(name);
    auto sprite = Sprite::LoadAsset(name);
    ASSERT_FALSE(sprite->placeholder());
    ASSERT_FALSE(sprite->physicsShapes().empty()) << "no physicsShapes beside the picture";
    const auto& poly = sprite->physicsShapes()[0];
    ASSERT_GE(poly.size(), 3u);
    EXPECT_LE(poly.size(), 40u);
    EXPECT_GT(SignedArea(poly), 0) << "outline is not counter-clockwise";
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
        EXPECT_FALSE(SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n]))
            << "edges " << i << " and " << j << " cross";
      }

    float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
    for (auto p : poly) {
      minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
      miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }
    const Vec2 size = sprite->size();
    EXPECT_NEAR(maxx - minx, size.x, 0.02f);
    EXPECT_NEAR(maxy - miny, size.y, 0.02f);
    const Vec2 piv = sprite->pivot();
    EXPECT_NEAR(minx, -piv.x * size.x, 0.02f) << "outline is off the picture";
    EXPECT_NEAR(miny, -piv.y * size.y, 0.02f) << "outline is off the picture";

    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    const float ppu = sprite->pixelsPerUnit();
    auto toPixel = [&](Vec2 p) {  // world y points up, picture rows go down
      return Vec2{piv.x * s->w + p.x * ppu, (1 - piv.y) * s->h - p.y * ppu};
    };
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = poly[i], b = poly[(i + 1) % n];
      Vec2 d = b - a;
      float len = std::sqrt(d.x * d.x + d.y * d.y);
      if (len * ppu < 4) continue;
      Vec2 out{d.y / len, -d.x / len};  // right of the direction: outside for counter-clockwise
      Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      const float k = 3.0f / ppu;
      Vec2 in = toPixel(mid - Vec2{out.x * k, out.y * k});
      Vec2 ex = toPixel(mid + Vec2{out.x * k, out.y * k});
      EXPECT_GE(AlphaAt(s, in.x, in.y), 200) << "edge " << i << ": not solid just inside";
      EXPECT_LE(AlphaAt(s, ex.x, ex.y), 30) << "edge " << i << ": not clear just outside";
    }
    SDL_FreeSurface(s);
  }
}

TEST_F(ArtTest, NineSliceBordersFitTheirPictures) {
  const char* sliced[] = {"Skin/Board/broad_0",    "Skin/Board/broad_1",  "Skin/Board/broad_2", "Skin/Board/broad_3",
                          "UI/popup_panel",        "UI/progress_frame",   "UI/progress_fill",   "UI/button_wide_green",
                          "UI/button_wide_orange", "UI/button_wide_blue", "UI/button_wide_red", "UI/title_ribbon",
                          "UI/label_pill",         "UI/Shop/card_select", "UI/Shop/card_owned", "UI/Shop/card_locked",
                          "UI/Shop/price_tag",     "UI/Shop/tab_on",      "UI/Shop/tab_off",    "UI/Shop/popup_buy",
                          "UI/Shop/display"};
  for (const char* name : sliced) {
    SCOPED_TRACE(name);
    auto sprite = Sprite::LoadAsset(name);
    ASSERT_FALSE(sprite->placeholder());
    auto [l, b, r, t] = sprite->border();
    EXPECT_GT(l + b + r + t, 0) << "no border in the meta file";
    EXPECT_TRUE(l >= 0 && b >= 0 && r >= 0 && t >= 0);
    EXPECT_LT(l + r, sprite->pixelSize().x);
    EXPECT_LT(b + t, sprite->pixelSize().y);
  }
}

struct Named {
  std::string name;
  float w, h;  // pixels
};

// Every picture name the skin catalogue builds (prefix + id), at its drawn size: thumbnails and
// shop icons stay small, only the in-play background is full screen.
std::vector<Named> SkinPictures() {
  std::vector<Named> out;
  for (int i = 0; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    out.push_back({"Skin/Screw/Scew/screw_" + n, 90, 90});
    out.push_back({"Skin/Screw/TailScew/screw_" + n, 90, 90});
    out.push_back({"Skin/Screw/ScewOff/screw_lock_" + n, 90, 90});
    out.push_back({"Skin/ScewCharacter/hero/" + n, 240, 260});
    out.push_back({"Skin/ScewCharacter/Skin_off/hero_" + n, 240, 260});
  }
  for (int i = 0; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    out.push_back({"Skin/Board/broad_" + n, 1000, 1400});
    out.push_back({"Skin/BG/bgr_" + n, 1080, 1920});
    out.push_back({"Skin/BG/BgUI/bgr_" + n, 270, 480});
  }
  return out;
}

// Names the code builds from data (skins, item type names) must find a real picture.
TEST_F(ArtTest, PicturesLoadedByNameExist) {
  std::vector<Named> cases = SkinPictures();
  const std::vector<Named> fixed = {
      {"Item/Gold", 128, 128},       {"Item/Ticket", 128, 128},   {"Item/ItemUnScew", 128, 128},
      {"Item/ItemReplay", 128, 128}, {"Item/ItemUndo", 128, 128}, {"Item/ItemDrillMachine", 128, 128},
  };
  cases.insert(cases.end(), fixed.begin(), fixed.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sprite = Sprite::LoadAsset(c.name);
    ASSERT_FALSE(sprite->placeholder());
    EXPECT_EQ(sprite->pixelSize().x, c.w);
    EXPECT_EQ(sprite->pixelSize().y, c.h);
  }
}

// A coarse look of a picture as a player sees it small: the mean colour (alpha-weighted over a
// grey backdrop) of each cell of an 8 x 8 grid.
std::vector<double> Look(const std::string& name) {
  const fs::path file = kResources / (name + ".svg");
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (!raw) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  constexpr int kGrid = 8;
  std::vector<double> out(kGrid * kGrid * 3, 0.0);
  std::vector<int> count(kGrid * kGrid, 0);
  for (int y = 0; y < s->h; y += 2)
    for (int x = 0; x < s->w; x += 2) {
      const Uint8* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      const double a = px[3] / 255.0;
      const int cell = (y * kGrid / s->h) * kGrid + x * kGrid / s->w;
      for (int k = 0; k < 3; ++k) out[cell * 3 + k] += px[k] * a + 128 * (1 - a);
      ++count[cell];
    }
  SDL_FreeSurface(s);
  for (int c = 0; c < kGrid * kGrid; ++c)
    for (int k = 0; k < 3; ++k) out[c * 3 + k] /= std::max(1, count[c]);
  return out;
}

double LookDistance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
  return d / double(a.size());
}

// Two skins of one kind that look alike at phone size defeat the shop: every pair must differ
// clearly in colour or layout (mean difference per cell and channel, 0..255).
TEST_F(ArtTest, SkinsOfOneKindAreToldApart) {
  const struct {
    const char* prefix;
    int count;
    double minDistance;
  } kinds[] = {{"Skin/Screw/Scew/screw_", 11, 10},  {"Skin/Screw/ScewOff/screw_lock_", 11, 4},
               {"Skin/Board/broad_", 4, 12},        {"Skin/BG/BgUI/bgr_", 4, 12},
               {"Skin/ScewCharacter/hero/", 11, 6}, {"Skin/ScewCharacter/Skin_off/hero_", 11, 3}};
  for (const auto& k : kinds) {
    std::vector<std::vector<double>> looks;
    for (int i = 0; i < k.count; ++i) {
      looks.push_back(Look(k.prefix + std::to_string(i)));
      ASSERT_FALSE(looks.back().empty()) << k.prefix << i;
    }
    for (int i = 0; i < k.count; ++i)
      for (int j = i + 1; j < k.count; ++j)
        EXPECT_GE(LookDistance(looks[i], looks[j]), k.minDistance) << k.prefix << i << " and " << j << " look alike";
  }
}

// The character skeleton has a skin per character index; each names pictures that exist, and
// no two skins show the same set of pictures (they differ in hats, faces or materials, not only
// in tint).
TEST_F(ArtTest, CharacterSkinsDifferInMoreThanColour) {
  const auto data = nlohmann::json::parse(ReadAll(kResources / "Skin/ScewCharacter/ScewCharacter.json"));
  const auto& skins = data.at("skins");
  const auto& base = skins.at("default");
  std::set<std::string> slots;
  for (const auto& s : data.at("slots")) slots.insert(s.at("name").get<std::string>());
  std::set<std::vector<std::string>> seen;
  for (int i = 0; i <= 10; ++i) {
    const std::string name = std::to_string(i);
    SCOPED_TRACE("skin " + name);
    ASSERT_TRUE(skins.contains(name));
    const auto& skin = skins.at(name);
    std::vector<std::string> shown;
    for (const auto& slot : slots) {
      const nlohmann::json* a = skin.contains(slot) ? &skin.at(slot) : (base.contains(slot) ? &base.at(slot) : nullptr);
      if (!a || a->is_null()) continue;
      const std::string sprite = a->value("sprite", "");
      ASSERT_FALSE(Sprite::LoadAsset(sprite)->placeholder()) << slot << ": " << sprite;
      shown.push_back(slot + "=" + sprite);
    }
    for (const auto& [slot, a] : skin.items()) EXPECT_TRUE(slots.count(slot)) << "no slot " << slot;
    EXPECT_TRUE(seen.insert(shown).second) << "shows the same pictures as another skin";
  }
}

}  // namespace
