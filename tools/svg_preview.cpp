// Rasterises pictures with SDL_image exactly as the game does and writes PNGs for a look by eye.
//
//   svg_preview OUT_DIR FILE_OR_DIR... [--tint RRGGBB] [--sheet NAME] [--cell PX] [--upscale]
//
// Every .svg found (directories are walked recursively) is loaded with IMG_Load and saved as
// OUT_DIR/<relative path with '/' turned into '_'>.png. A contact sheet OUT_DIR/<NAME>.png
// (default "sheet") shows all of them on a checkerboard, each scaled into a cell of PX pixels
// (default 256; --upscale also enlarges small pictures to fill it), so transparent parts and edges are easy to judge. With --tint every picture is
// also shown multiplied by that colour (the way a sprite colour tints a plate), right of the
// untinted one.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR FILE_OR_DIR... [--tint RRGGBB] [--sheet NAME] [--cell PX] [--upscale]\n", argv[0]);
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
