// Rasterises pictures with SDL_image exactly as the game does and writes PNGs for a look by eye.
//
//   svg_preview OUT_DIR FILE_OR_DIR... [--tint RRGGBB] [--sheet NAME] [--cell PX] [--upscale]
//   svg_preview --compose LAYOUT.txt OUT.png
//
// Every .svg found (directories are walked recursively) is loaded with IMG_Load and saved as
// OUT_DIR/<relative path with '/' turned into '_'>.png. A contact sheet OUT_DIR/<NAME>.png
// (default "sheet") shows all of them on a checkerboard, each scaled into a cell of PX pixels
// (default 256; --upscale also enlarges small pictures to fill it), so transparent parts and edges are easy to judge.
// With --tint every picture is also shown multiplied by that colour (the way a sprite colour tints a plate), right of
// the untinted one. A picture whose .json gives a nine-slice "border" is also written drawn sliced at a
// wider-and-taller and at a narrower size (<name>_sliced.png) to check its corners and edges.
//
// --compose draws a mock screen from a layout file, one picture per line, later lines on top:
//   canvas W H [RRGGBB]
//   PATH.svg CX CY [tint=RRGGBB] [size=WxH] [sliced] [alpha=0..255]
// (centre in canvas pixels; size scales the raster, or with "sliced" draws it nine-sliced from
// its .json border; tint multiplies the colour like a sprite colour). Lines starting with # are
// skipped.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Item {
  fs::path file;
  std::string name;
  SDL_Surface* surf = nullptr;
};

SDL_Surface* ToRGBA(SDL_Surface* s) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}

void Checker(SDL_Surface* dst, SDL_Rect r) {
  const int k = 16;
  for (int y = r.y; y < r.y + r.h; y += k)
    for (int x = r.x; x < r.x + r.w; x += k) {
      SDL_Rect c{x, y, std::min(k, r.x + r.w - x), std::min(k, r.y + r.h - y)};
      bool dark = ((x - r.x) / k + (y - r.y) / k) % 2;
      SDL_FillRect(dst, &c, dark ? SDL_MapRGB(dst->format, 150, 150, 160) : SDL_MapRGB(dst->format, 205, 205, 212));
    }
}

SDL_Surface* Tinted(SDL_Surface* s, Uint32 rgb) {
  SDL_Surface* t = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  Uint8 tr = (rgb >> 16) & 255, tg = (rgb >> 8) & 255, tb = rgb & 255;
  SDL_LockSurface(t);
  for (int y = 0; y < t->h; ++y) {
    Uint8* row = static_cast<Uint8*>(t->pixels) + y * t->pitch;
    for (int x = 0; x < t->w; ++x) {
      row[4 * x + 0] = row[4 * x + 0] * tr / 255;
      row[4 * x + 1] = row[4 * x + 1] * tg / 255;
      row[4 * x + 2] = row[4 * x + 2] * tb / 255;
    }
  }
  SDL_UnlockSurface(t);
  return t;
}

bool g_upscale = false;

void BlitFit(SDL_Surface* src, SDL_Surface* dst, SDL_Rect cell) {
  float k = std::min(float(cell.w) / src->w, float(cell.h) / src->h);
  if (!g_upscale) k = std::min(1.0f, k);
  SDL_Rect r{0, 0, std::max(1, int(src->w * k)), std::max(1, int(src->h * k))};
  r.x = cell.x + (cell.w - r.w) / 2;
  r.y = cell.y + (cell.h - r.h) / 2;
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_BlitScaled(src, nullptr, dst, &r);
}

// Border [left, bottom, right, top] in pixels from the picture's .json, if it has one.
bool ReadBorder(const fs::path& svg, std::array<int, 4>& border) {
  fs::path meta = svg;
  meta.replace_extension(".json");
  std::ifstream in(meta);
  if (!in) return false;
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("border")) return false;
  for (int i = 0; i < 4; ++i) border[i] = int(j["border"][i].get<float>());
  return true;
}

void BlitSliced(SDL_Surface* src, const std::array<int, 4>& b, SDL_Surface* dst, SDL_Rect at) {
  const int l = b[0], bo = b[1], r = b[2], t = b[3];
  const int sx[4] = {0, l, src->w - r, src->w}, sy[4] = {0, t, src->h - bo, src->h};
  const int dx[4] = {at.x, at.x + l, at.x + at.w - r, at.x + at.w};
  const int dy[4] = {at.y, at.y + t, at.y + at.h - bo, at.y + at.h};
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      SDL_Rect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) SDL_BlitScaled(src, &s, dst, &d);
    }
}

void WriteSliced(const Item& it, const fs::path& out) {
  std::array<int, 4> b{};
  if (!ReadBorder(it.file, b)) return;
  const int minW = b[0] + b[2] + 2, minH = b[1] + b[3] + 2;
  const int w1 = it.surf->w * 8 / 5, h1 = it.surf->h * 13 / 10;
  const int w2 = std::max(minW, it.surf->w * 3 / 5), h2 = std::max(minH, it.surf->h * 4 / 5);
  SDL_Surface* sheet =
      SDL_CreateRGBSurfaceWithFormat(0, w1 + w2 + 30, std::max(h1, h2) + 20, 32, SDL_PIXELFORMAT_RGBA32);
  Checker(sheet, {0, 0, sheet->w, sheet->h});
  BlitSliced(it.surf, b, sheet, {10, 10, w1, h1});
  BlitSliced(it.surf, b, sheet, {w1 + 20, 10, w2, h2});
  IMG_SavePNG(sheet, (out / (it.name + "_sliced.png")).c_str());
  SDL_FreeSurface(sheet);
}

int Compose(const char* layoutPath, const char* outPath) {
  std::ifstream in(layoutPath);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", layoutPath);
    return 1;
  }
  fs::path base = fs::path(layoutPath).parent_path();
  SDL_Surface* canvas = nullptr;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (first == "canvas") {
      int w = 0, h = 0;
      std::string bg = "404048";
      ls >> w >> h >> bg;
      canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
      Uint32 c = static_cast<Uint32>(std::strtoul(bg.c_str(), nullptr, 16));
      SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255));
      continue;
    }
    if (!canvas) {
      std::fprintf(stderr, "%s:%d: no canvas line first\n", layoutPath, lineNo);
      return 1;
    }
    float cx = 0, cy = 0;
    ls >> cx >> cy;
    fs::path file = fs::path(first).is_absolute() ? fs::path(first) : base / first;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) {
      std::fprintf(stderr, "%s:%d: %s: %s\n", layoutPath, lineNo, file.c_str(), IMG_GetError());
      continue;
    }
    SDL_Surface* pic = ToRGBA(raw);
    int w = pic->w, h = pic->h, alpha = 255;
    bool sliced = false;
    std::string opt;
    while (ls >> opt) {
      if (opt.rfind("tint=", 0) == 0) {
        SDL_Surface* t = Tinted(pic, static_cast<Uint32>(std::strtoul(opt.c_str() + 5, nullptr, 16)));
        SDL_FreeSurface(pic);
        pic = t;
      } else if (opt.rfind("size=", 0) == 0) {
        std::sscanf(opt.c_str() + 5, "%dx%d", &w, &h);
      } else if (opt == "sliced") {
        sliced = true;
      } else if (opt.rfind("alpha=", 0) == 0) {
        alpha = std::atoi(opt.c_str() + 6);
      }
    }
    SDL_SetSurfaceAlphaMod(pic, Uint8(std::clamp(alpha, 0, 255)));
    SDL_Rect at{int(cx - w / 2.0f), int(cy - h / 2.0f), w, h};
    std::array<int, 4> border{};
    if (sliced && ReadBorder(file, border)) {
      BlitSliced(pic, border, canvas, at);
    } else {
      SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
      SDL_BlitScaled(pic, nullptr, canvas, &at);
    }
    SDL_FreeSurface(pic);
  }
  if (!canvas) return 1;
  IMG_SavePNG(canvas, outPath);
  std::printf("composed: %s\n", outPath);
  SDL_FreeSurface(canvas);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--compose") return Compose(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR FILE_OR_DIR... [--tint RRGGBB] [--sheet NAME] [--cell PX] [--upscale]\n",
                 argv[0]);
    return 2;
  }
  fs::path out = argv[1];
  std::vector<fs::path> inputs;
  bool tint = false;
  Uint32 tintRgb = 0xffffff;
  std::string sheetName = "sheet";
  int cellPx = 256;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tint" && i + 1 < argc) {
      tint = true;
      tintRgb = static_cast<Uint32>(std::strtoul(argv[++i], nullptr, 16));
    } else if (a == "--sheet" && i + 1 < argc) {
      sheetName = argv[++i];
    } else if (a == "--upscale") {
      g_upscale = true;
    } else if (a == "--cell" && i + 1 < argc) {
      cellPx = std::max(32, std::atoi(argv[++i]));
    } else {
      inputs.emplace_back(a);
    }
  }
  fs::create_directories(out);
  if (IMG_Init(IMG_INIT_PNG) == 0) std::fprintf(stderr, "IMG_Init: %s\n", IMG_GetError());

  std::vector<Item> items;
  for (const auto& in : inputs) {
    std::vector<fs::path> files;
    if (fs::is_directory(in)) {
      for (const auto& e : fs::recursive_directory_iterator(in))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(in);
    }
    for (const auto& f : files) {
      std::string rel = fs::is_directory(in) ? fs::relative(f, in).string() : f.filename().string();
      std::replace(rel.begin(), rel.end(), '/', '_');
      rel = rel.substr(0, rel.size() - f.extension().string().size());
      SDL_Surface* s = IMG_Load(f.c_str());
      if (!s) {
        std::fprintf(stderr, "FAILED %s: %s\n", f.c_str(), IMG_GetError());
        continue;
      }
      s = ToRGBA(s);
      std::printf("%-60s %4d x %4d\n", f.c_str(), s->w, s->h);
      IMG_SavePNG(s, (out / (rel + ".png")).c_str());
      items.push_back({f, rel, s});
      WriteSliced(items.back(), out);
    }
  }
  if (items.empty()) return 1;

  const int per = tint ? 2 : 1;
  const int cols = std::max(1, std::min(8 / per, int(items.size())));
  const int cw = cellPx * per, ch = cellPx;
  const int rows = (int(items.size()) + cols - 1) / cols;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cw, rows * ch, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 60, 60, 70));
  for (size_t i = 0; i < items.size(); ++i) {
    int cx = int(i % cols) * cw, cy = int(i / cols) * ch;
    for (int p = 0; p < per; ++p) {
      SDL_Rect cell{cx + p * cellPx + 4, cy + 4, cellPx - 8, cellPx - 8};
      Checker(sheet, cell);
      if (p == 0) {
        BlitFit(items[i].surf, sheet, cell);
      } else {
        SDL_Surface* t = Tinted(items[i].surf, tintRgb);
        BlitFit(t, sheet, cell);
        SDL_FreeSurface(t);
      }
    }
  }
  IMG_SavePNG(sheet, (out / (sheetName + ".png")).c_str());
  std::printf("sheet: %s (%zu pictures)\n", (out / (sheetName + ".png")).c_str(), items.size());
  SDL_FreeSurface(sheet);
  for (auto& it : items) SDL_FreeSurface(it.surf);
  IMG_Quit();
  return 0;
}
