#include "engine/render/Renderer2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextDraw.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
SDL_Renderer* g_r = nullptr;
int g_w = 0, g_h = 0;
bool g_grey = false;
bool g_software = false;
int g_rasters = 0;
std::map<std::string, Texture2D> g_textures;
// The draw frame each texture was last asked for: rasters unused for a while are let go (a
// full-screen picture of a scene left behind holds 8 MB at 1080x1920), and made again if they
// come back.
// By raster key: that frame, and the picture (file, grey or not) the raster shows.
struct RasterUse {
  long frame = 0;
  std::string picture;
};
std::map<std::string, RasterUse> g_lastUse;
// The draw frame each picture was last asked for at any size. A raster left idle while its
// picture is drawn at another size (a camera that settled on its view, a popup done growing)
// goes after the short idle time whatever the budget: it is not coming back soon.
std::map<std::string, long> g_pictureUse;
long g_drawFrame = 0;
// Marks the raster `key` of `picture` as drawn in this frame.
void MarkRasterUsed(const std::string& key, const std::string& picture) {
  RasterUse& use = g_lastUse[key];
  use.frame = std::max(use.frame, g_drawFrame);
  if (use.picture.empty()) use.picture = picture;
}
constexpr long kTextureIdleFrames = 180;
// Rasters idle for half a second are let go sooner, longest idle first, while together they
// hold more than one output-sized picture: the full-screen layers of a scene just left go
// within a second instead of staying beside the new scene's.
constexpr long kTextureShortIdleFrames = 30;
std::set<std::string> g_reported;
// Small SVG pictures that rasterise to one opaque colour (a white square tinted and stretched
// over the screen as a shade): drawn from their raster at the declared size at any scale,
// which gives the same pixels as a raster at the drawn size without its memory. By file.
std::map<std::string, bool> g_flat;
constexpr float kFlatProbeSide = 64;  // declared sizes up to this are probed

// The frame is recorded and drawn at its end, so that the part of it that did not change
// since the previous frame can come from a cached picture: a board at rest, the background
// and the HUD around a falling plate are drawn once into a texture and copied after that.
// A command is one SDL_RenderGeometry call with the state it needs.
struct DrawCmd {
  SDL_Texture* tex = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // the texture's, or the draw mode when untextured
  bool clipped = false;
  SDL_Rect clip{};
  size_t first = 0, count = 0;  // range of the frame's vertices
  float area = 0;               // pixels covered (an estimate of the drawing cost)
  SDL_Rect box{};               // every pixel it may touch (empty: none)
  // An opaque picture copied whole pixels one to one in one faded colour (see FadedCopyOf).
  bool fadedCopy = false;
  // A picture in one colour drawn (in part) by triangles: drawn through the scratch picture
  // (see DrawThroughScratch), its triangles moved by `origin` there.
  bool scaled = false;
  SDL_Point origin{};
  // Upright quads only, each as IsAxisAlignedQuad accepts, unsplit and smaller together than
  // the scratch picture: stretched into it as rectangles (see DrawRectsThroughScratch).
  bool rects = false;
  // Untextured, opaque and in one colour, every quad of whole pixels as EmitExactRect emits it:
  // drawn as filled rectangles without blending (SDL fills its rectangles blended, per pixel).
  bool fill = false;
  // Untextured and half transparent in one colour, every quad of whole pixels: drawn as copies
  // of the shade tile (see DrawShade).
  bool shade = false;
  // The group picture's content it draws (see BeginGroup): the same texture shows new pixels
  // when the group's commands change.
  unsigned groupVersion = 0;
};
struct DrawList {
  std::vector<DrawCmd> cmds;
  std::vector<SDL_Vertex> verts;
  void clear() {
    cmds.clear();
    verts.clear();
  }
};
bool g_recording = false;
bool g_clipped = false;
SDL_Rect g_clipRect{};
DrawList g_frame, g_prev;  // this frame's commands; the previous frame's
// The cached picture: the still commands of the frame (g_inCache, by index) drawn in their order
// over the frame's clear colour. A command that changes, and every later one overlapping it, is
// drawn after the picture: it touches none of the cached commands after it, so the pixels are
// those of the frame drawn in order. Valid while the cached commands stay the same.
SDL_Texture* g_cache = nullptr;
int g_cacheW = 0, g_cacheH = 0;
// Whether the output holds the last frame as drawn (and nothing drawn over it since). A
// renderer that draws into a surface of its own (no window: headless runs) keeps its pixels
// from one frame to the next, so a frame that changed in part of the screen is drawn over the
// previous one without a second screen-sized picture; a window's back buffer is not kept.
bool g_outputKept = false;
int g_keptW = 0, g_keptH = 0;
// Whether the output holds the last frame's pixels as they were drawn, whichever way (a frame
// drawn from the scrolling layer's picture shows that layer a fraction of a pixel off, so its
// commands in g_prev do not describe it, but its other pixels are those of the frame).
bool g_outputDrawn = false;
size_t g_cachedCount = 0;     // commands in the cached picture
std::vector<char> g_inCache;  // by command index
bool g_cacheEnabled = true;
Uint32 g_outputFormat = SDL_PIXELFORMAT_ARGB8888;
int g_cacheBuilds = 0;
int g_cacheRepairs = 0;
// How many frames in a row each command (by index) stayed the same: the cache takes only
// commands that stayed the same for several frames, so an element that changes every other
// frame does not force a rebuild.
constexpr int kStableFrames = 4;
std::vector<int> g_sameFor;
// A valid cached picture is grown over commands that cover little (together under half the
// screen) only once they stayed the same this long: a command that changes again after it was
// cached (a button of a pop-up pressed a second time) makes the whole picture be drawn again,
// while a small still command left out costs little, and nothing in a frame drawn over the
// previous one unless something near it changes.
constexpr int kGrowStableFrames = 30;
// Commands amid the cached ones are taken in only after this long (see Present): one that
// changes now and then (a hint that pulses every second) would otherwise cost a repair each time
// it joins and each time it leaves.
constexpr int kAmidStableFrames = 60;
// Textures freed while a frame is recorded are destroyed after it is drawn.
std::vector<SDL_Texture*> g_doomed;
// The fading group of this frame (see BeginGroup): its content, the previous frame's, and the
// picture it was drawn into (without alpha, in the output's byte order). The picture is kept
// while groups are drawn and freed a while after the last one.
bool g_inGroup = false;
size_t g_groupFirstCmd = 0, g_groupFirstVert = 0;
DrawList g_group, g_groupPrev;
bool g_groupDrawn = false;  // this frame has a group command
SDL_Texture* g_groupTex = nullptr;
int g_groupW = 0, g_groupH = 0;
bool g_groupValid = false;    // g_groupTex shows g_groupPrev
bool g_groupChanged = false;  // this frame's group content differs from what g_groupTex shows
unsigned g_groupVersion = 0;
long g_groupLastFrame = 0;
// Freed soon after the last group: the picture is a whole screen (8 MB at 1080x1920), and
// making it again costs one drawing of the group, which a changed group costs anyway.
constexpr long kGroupIdleFrames = 2;
// The scratch picture scaled pictures are drawn through (see DrawThroughScratch), in the
// pictures' format; freed when unused for half a second.
SDL_Texture* g_scratch = nullptr;
int g_scratchW = 0, g_scratchH = 0;
long g_scratchLastFrame = 0;
bool g_scratchEnabled = true;
constexpr long kScratchIdleFrames = 30;
constexpr int kScratchSide = 256;                  // the tiles of DrawThroughScratch
constexpr int kRectsMaxW = 800, kRectsMaxH = 256;  // the largest rectangles stretched whole
constexpr int kQuadMaxW = 1100, kQuadMaxH = 768;   // the largest quad stretched on its own
constexpr int kScratchStep = 64;                   // the scratch picture grows in these steps
// The shade tile (see DrawShade): one colour without alpha, freed with the scratch picture.
SDL_Texture* g_shadeTile = nullptr;
SDL_Color g_shadeColour{};
long g_shadeLastFrame = 0;
constexpr int kShadeSide = 256;

std::vector<std::function<void()>>& Passes() {
  static std::vector<std::function<void()>> p;
  return p;
}

constexpr int kMaxTextureSide = 4096;

// SDL's software rasteriser interpolates texture coordinates in fixed point and loses precision
// on large triangles: a textured triangle spanning more than about a thousand pixels samples a
// wrong, sheared part of its texture (a light wedge with seams across a full-screen board).
// Triangles drawn by that back end are split until no edge is longer than this.
constexpr float kMaxSoftwareEdge = 256.0f;

// A corner within a thousandth of a pixel of a pixel edge, on it (see EmitExactRect): the float
// error of a transform (a full-screen picture at x = 0.00006) would otherwise keep an upright
// picture shown one texel per pixel off the copy path and on SDL's triangles (50 ms for a
// full screen).
float SnapToPixel(float f) {
  const float r = std::round(f);
  return std::fabs(f - r) < 1e-3f ? r : f;
}

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  auto mid8 = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
  return {
      {(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
      {mid8(a.color.r, b.color.r), mid8(a.color.g, b.color.g), mid8(a.color.b, b.color.b), mid8(a.color.a, b.color.a)},
      {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

float EdgeSq(const SDL_Vertex& a, const SDL_Vertex& b) {
  float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y;
  return dx * dx + dy * dy;
}

// Two triangles (a, b, c), (a, c, d) of an upright rectangle of one colour, as sprite quads are
// emitted. Split as rectangles, they keep the software back end's filtered rectangle drawing.
bool IsAxisAlignedQuad(const SDL_Vertex* q) {
  auto same = [](const SDL_Vertex& x, const SDL_Vertex& y) {
    return x.position.x == y.position.x && x.position.y == y.position.y && x.tex_coord.x == y.tex_coord.x &&
           x.tex_coord.y == y.tex_coord.y;
  };
  if (!same(q[0], q[3]) || !same(q[2], q[4])) return false;
  for (int k = 1; k < 6; ++k)
    if (std::memcmp(&q[k].color, &q[0].color, sizeof(SDL_Color)) != 0) return false;
  const SDL_Vertex &a = q[0], &b = q[1], &c = q[2], &d = q[5];
  return a.position.y == b.position.y && b.position.x == c.position.x && c.position.y == d.position.y &&
         d.position.x == a.position.x && a.tex_coord.y == b.tex_coord.y && b.tex_coord.x == c.tex_coord.x &&
         c.tex_coord.y == d.tex_coord.y && d.tex_coord.x == a.tex_coord.x;
}

// The software back end draws an upright rectangle as a copy of pixels (or a filled
// rectangle), many times faster than its triangle rasteriser, when the rectangle's first
// triangle starts at its top-left corner; with whole-pixel corners and one texel per pixel
// the copy shows exactly the picture's texels (the triangles sample up to half a texel off:
// anti-aliased edges move by a fraction of a pixel). A quad (as IsAxisAlignedQuad accepts) of
// whole pixels (within SnapToPixel) that maps its picture one to one (`texW` x `texH` texels;
// 0: untextured) is appended in that order, and true returned; anything else is left to the
// triangles.
bool EmitExactRect(const SDL_Vertex* q, int texW, int texH, std::vector<SDL_Vertex>& out) {
  const SDL_Vertex &a = q[0], &c = q[2];
  float x0 = SnapToPixel(a.position.x), y0 = SnapToPixel(a.position.y);
  float x1 = SnapToPixel(c.position.x), y1 = SnapToPixel(c.position.y);
  auto whole = [](float f) { return f == std::floor(f) && std::fabs(f) < 1e6f; };
  if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1) || x0 == x1 || y0 == y1) return false;
  float u0 = a.tex_coord.x, v0 = a.tex_coord.y, u1 = c.tex_coord.x, v1 = c.tex_coord.y;
  if (texW > 0) {
    // Texel edges on whole pixels, one texel per pixel, not mirrored.
    float tu0 = u0 * static_cast<float>(texW), tu1 = u1 * static_cast<float>(texW);
    float tv0 = v0 * static_cast<float>(texH), tv1 = v1 * static_cast<float>(texH);
    if (!whole(tu0) || !whole(tu1) || !whole(tv0) || !whole(tv1)) return false;
    if (tu1 - tu0 != x1 - x0 || tv1 - tv0 != y1 - y0) return false;
  }
  if (x1 < x0) std::swap(x0, x1), std::swap(u0, u1);
  if (y1 < y0) std::swap(y0, y1), std::swap(v0, v1);
  SDL_Vertex tl{{x0, y0}, a.color, {u0, v0}}, tr{{x1, y0}, a.color, {u1, v0}};
  SDL_Vertex br{{x1, y1}, a.color, {u1, v1}}, bl{{x0, y1}, a.color, {u0, v1}};
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
  return true;
}

// Appends an upright rectangle (q as IsAxisAlignedQuad accepts) as a grid of smaller upright
// rectangles, cut on whole pixels so neighbouring pieces meet without a seam.
void SplitQuad(const SDL_Vertex* q, std::vector<SDL_Vertex>& out) {
  const SDL_Vertex &a = q[0], &c = q[2];
  float x0 = a.position.x, x1 = c.position.x, y0 = a.position.y, y1 = c.position.y;
  int nx = std::clamp(static_cast<int>(std::ceil(std::fabs(x1 - x0) / kMaxSoftwareEdge)), 1, 64);
  int ny = std::clamp(static_cast<int>(std::ceil(std::fabs(y1 - y0) / kMaxSoftwareEdge)), 1, 64);
  if (nx == 1 && ny == 1) {
    out.insert(out.end(), q, q + 6);
    return;
  }
  auto cut = [](float p0, float p1, int n, int k) {
    if (k == 0) return p0;
    if (k == n) return p1;
    return std::round(p0 + (p1 - p0) * static_cast<float>(k) / static_cast<float>(n));
  };
  // The back end refuses a whole call when one coordinate strays outside [0, 1] by a rounding error.
  auto lerp = [](float t0, float t1, float p0, float p1, float p) {
    return p1 == p0 ? t0 : mathf::Clamp01(t0 + (t1 - t0) * (p - p0) / (p1 - p0));
  };
  for (int j = 0; j < ny; ++j) {
    float ya = cut(y0, y1, ny, j), yb = cut(y0, y1, ny, j + 1);
    float va = lerp(a.tex_coord.y, c.tex_coord.y, y0, y1, ya), vb = lerp(a.tex_coord.y, c.tex_coord.y, y0, y1, yb);
    for (int i = 0; i < nx; ++i) {
      float xa = cut(x0, x1, nx, i), xb = cut(x0, x1, nx, i + 1);
      float ua = lerp(a.tex_coord.x, c.tex_coord.x, x0, x1, xa), ub = lerp(a.tex_coord.x, c.tex_coord.x, x0, x1, xb);
      SDL_Vertex p00{{xa, ya}, a.color, {ua, va}}, p10{{xb, ya}, a.color, {ub, va}};
      SDL_Vertex p11{{xb, yb}, a.color, {ub, vb}}, p01{{xa, yb}, a.color, {ua, vb}};
      out.insert(out.end(), {p00, p10, p11, p00, p11, p01});
    }
  }
}

// Appends triangle (a, b, c) to out, halving its longest edge until every edge is short enough.
void SplitLarge(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, std::vector<SDL_Vertex>& out,
                int depth = 0) {
  float ab = EdgeSq(a, b), bc = EdgeSq(b, c), ca = EdgeSq(c, a);
  float longest = std::max({ab, bc, ca});
  if (longest <= kMaxSoftwareEdge * kMaxSoftwareEdge || depth >= 16 || !std::isfinite(longest)) {
    out.insert(out.end(), {a, b, c});
    return;
  }
  if (longest == ab) {
    SDL_Vertex m = Midpoint(a, b);
    SplitLarge(a, m, c, out, depth + 1);
    SplitLarge(m, b, c, out, depth + 1);
  } else if (longest == bc) {
    SDL_Vertex m = Midpoint(b, c);
    SplitLarge(a, b, m, out, depth + 1);
    SplitLarge(a, m, c, out, depth + 1);
  } else {
    SDL_Vertex m = Midpoint(c, a);
    SplitLarge(a, b, m, out, depth + 1);
    SplitLarge(m, b, c, out, depth + 1);
  }
}

void GreySurface(SDL_Surface* s) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      Uint8* p = row + x * 4;  // RGBA32: byte order R, G, B, A
      auto l = static_cast<Uint8>(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
      p[0] = p[1] = p[2] = l;
    }
  }
  SDL_UnlockSurface(s);
}

// Every texel is opaque white (RGBA32 surface): the picture tints to exactly its vertex colour.
bool SolidWhite(SDL_Surface* s) {
  SDL_LockSurface(s);
  bool white = true;
  for (int y = 0; y < s->h && white; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] != 0xFFFFFFFFu) {
        white = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return white;
}

bool FullyOpaque(SDL_Surface* s) {
  SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x)
      if (row[x * 4 + 3] != 255) {  // RGBA32: alpha is the fourth byte
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

// The format pictures are kept in: the output's byte order, with alpha.
Uint32 TextureFormat() {
  switch (g_outputFormat) {
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_XRGB8888:
      return SDL_PIXELFORMAT_ARGB8888;
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_XBGR8888:
      return SDL_PIXELFORMAT_ABGR8888;
    default:
      return SDL_PIXELFORMAT_RGBA32;
  }
}

// `solid`, when given, is set when the picture is plain opaque white: then no texture is made
// and the picture is drawn untextured in its vertex colours (the same pixels; a filled
// rectangle instead of a texture copy, and no raster kept).
Texture2D MakeTexture(SDL_Surface* surf, bool grey, bool* solid = nullptr) {
  Texture2D t;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return t;
  if (grey) GreySurface(rgba);
  t.opaque = FullyOpaque(rgba);
  if (solid && (*solid = t.opaque && SolidWhite(rgba))) {
    t.width = rgba->w;
    t.height = rgba->h;
    SDL_FreeSurface(rgba);
    return t;
  }
  // Pictures are kept in the output's byte order (with alpha), so drawing one is a copy or a
  // blend without a conversion; SDL's software blending of RGBA32 onto itself with a faded
  // colour is its slowest per-pixel path.
  const Uint32 format = TextureFormat();
  if (format != rgba->format->format) {
    if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(rgba, format, 0)) {
      SDL_FreeSurface(rgba);
      rgba = converted;
    }
  }
  t.tex = SDL_CreateTextureFromSurface(g_r, rgba);
  t.width = rgba->w;
  t.height = rgba->h;
  SDL_FreeSurface(rgba);
  if (t.tex) {
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
  }
  return t;
}

Texture2D Placeholder() {
  auto it = g_textures.find("#placeholder");
  if (it != g_textures.end()) return it->second;
  // Magenta with a dark checker, unmistakable on any background.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  Texture2D t;
  if (s) {
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
    SDL_Rect q{0, 0, 8, 8};
    SDL_FillRect(s, &q, SDL_MapRGBA(s->format, 120, 0, 120, 255));
    q = {8, 8, 8, 8};
    SDL_FillRect(s, &q, SDL_MapRGBA(s->format, 120, 0, 120, 255));
    t = MakeTexture(s, false);
    if (t.tex) SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
    SDL_FreeSurface(s);
  }
  g_textures["#placeholder"] = t;
  return t;
}

bool IsSvg(const std::string& file) {
  return file.size() > 4 && SDL_strcasecmp(file.c_str() + file.size() - 4, ".svg") == 0;
}

// An SVG rasterised at w x h, or a PNG as it is.
SDL_Surface* Raster(const std::string& file, int w, int h) {
  if (!IsSvg(file)) return IMG_Load(file.c_str());
  SDL_Surface* surf = nullptr;
  if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
    surf = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
  }
  return surf;
}

// An SVG split around its root element's size attributes (width, height, viewBox,
// preserveAspectRatio), so that it can be rasterised a band of rows at a time: the band's
// root element shows only those rows, and the rasteriser walks only them.
struct SvgSplit {
  std::string head, rest;                // up to "<svg"; the root element's other attributes and the rest
  float vx = 0, vy = 0, vw = 0, vh = 0;  // the viewBox (the declared size when it has none)
};

bool SplitSvg(const std::string& text, Vec2 declared, SvgSplit& out) {
  size_t open = text.find("<svg");
  while (open != std::string::npos && open + 4 < text.size() &&
         !std::isspace(static_cast<unsigned char>(text[open + 4])))
    open = text.find("<svg", open + 4);
  if (open == std::string::npos) return false;
  const size_t close = text.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = text.substr(open + 4, close - open - 4);
  bool viewBox = false;
  for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"}) {
    const std::string key = std::string(name) + "=\"";
    size_t at = 0;
    while ((at = tag.find(key, at)) != std::string::npos &&
           (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))))
      ++at;
    if (at == std::string::npos) continue;
    const size_t end = tag.find('"', at + key.size());
    if (end == std::string::npos) return false;
    const std::string value = tag.substr(at + key.size(), end - at - key.size());
    if (std::string(name) == "viewBox") {
      std::string v = value;
      for (char& c : v)
        if (c == ',') c = ' ';
      if (std::sscanf(v.c_str(), "%f %f %f %f", &out.vx, &out.vy, &out.vw, &out.vh) != 4 || !(out.vw > 0) ||
          !(out.vh > 0))
        return false;
      viewBox = true;
    } else if (std::string(name) == "preserveAspectRatio") {
      return false;  // an alignment of its own: left to the whole-picture path
    }
    tag.erase(at, end + 1 - at);
  }
  if (!viewBox) out = {{}, {}, 0, 0, declared.x, declared.y};
  out.head = text.substr(0, open + 4);
  out.rest = tag + text.substr(close);
  return true;
}

// Rows [y0, y0 + rows) of the picture rasterised at `scale` of its declared size `declared`,
// `width` pixels wide (the whole raster's width). The rasteriser steps along each slanted edge
// from the first row it draws, so in a band that starts mid-edge the edge lies a fraction of a
// pixel from where the whole raster has it; everything else is the same.
SDL_Surface* RasterBand(const SvgSplit& svg, Vec2 declared, float scale, int width, int y0, int rows) {
  // Pixels per viewBox unit, across and down, as the whole raster has them.
  const double ky = static_cast<double>(scale) * declared.y / svg.vh;
  char attrs[256];
  std::snprintf(attrs, sizeof attrs,
                " width=\"%.9g\" height=\"%d\" viewBox=\"%.9g %.9g %.9g %.9g\" preserveAspectRatio=\"none\"",
                static_cast<double>(declared.x) * scale, rows, static_cast<double>(svg.vx), svg.vy + y0 / ky,
                static_cast<double>(svg.vw), rows / ky);
  std::string text = svg.head + attrs + svg.rest;
  SDL_Surface* surf = nullptr;
  if (SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()))) {
    surf = IMG_LoadSizedSVG_RW(rw, width, rows);
    SDL_RWclose(rw);
  }
  return surf;
}

// `top` blended over `base` in place (both RGBA32, not premultiplied, the same size), rounded
// to nearest. SDL's own blit rounds down: an opaque base came out 253 opaque under the picture's
// faint lines, and their colours a few steps dark.
void BlendOver(const SDL_Surface* top, SDL_Surface* base) {
  for (int y = 0; y < base->h; ++y) {
    const auto* t = static_cast<const Uint8*>(top->pixels) + y * top->pitch;
    auto* b = static_cast<Uint8*>(base->pixels) + y * base->pitch;
    for (int x = 0; x < base->w; ++x, t += 4, b += 4) {
      const int a = t[3];
      if (a == 0) continue;
      if (a == 255) {
        std::memcpy(b, t, 4);
        continue;
      }
      const int ba = b[3] * (255 - a);  // the base's share, times 255
      const int oa = a * 255 + ba;      // the result's alpha, times 255
      for (int k = 0; k < 3; ++k) b[k] = static_cast<Uint8>((t[k] * a * 255 + b[k] * ba + oa / 2) / oa);
      b[3] = static_cast<Uint8>((oa + 127) / 255);
    }
  }
}

// `top` (freed here) blended over its backdrop: the backdrop rasterised at `scale` of top's size
// and stretched to it with linear filtering. A soft full-screen gradient costs the SVG
// rasteriser the same per pixel as a sharp one; at a quarter of the size it costs a sixteenth
// and looks the same stretched. Without a readable backdrop, `top` alone.
SDL_Surface* OverBackdrop(SDL_Surface* top, const std::string& backdrop, float scale) {
  const int bw = std::max(1, static_cast<int>(std::lround(static_cast<float>(top->w) * scale)));
  const int bh = std::max(1, static_cast<int>(std::lround(static_cast<float>(top->h) * scale)));
  SDL_Surface* raw = Raster(backdrop, bw, bh);
  SDL_Surface* small = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  SDL_Surface* out = small ? SDL_CreateRGBSurfaceWithFormat(0, top->w, top->h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
  bool ok = out && SDL_SoftStretchLinear(small, nullptr, out, nullptr) == 0;
  if (small) SDL_FreeSurface(small);
  // The SVG loader makes RGBA32 already: no copy of a full-screen raster then.
  const bool rgba = top->format->format == SDL_PIXELFORMAT_RGBA32;
  SDL_Surface* over = !ok ? nullptr : rgba ? top : SDL_ConvertSurfaceFormat(top, SDL_PIXELFORMAT_RGBA32, 0);
  ok = over != nullptr;
  if (ok) {
    BlendOver(over, out);
    if (over != top) SDL_FreeSurface(over);
  }
  if (!ok) {
    if (g_reported.insert(backdrop).second)
      Log::Error(backdrop + ": cannot be drawn as a backdrop (" + SDL_GetError() +
                 "); the picture is drawn without it");
    if (out) SDL_FreeSurface(out);
    return top;
  }
  SDL_FreeSurface(top);
  return out;
}

// Rasterisation scales come in steps of 2^(1/4), so an animated scale reuses a few textures.
// Whether `file` (declared `px` in size) is one opaque colour at its declared size.
bool FlatSvg(const std::string& file, Vec2 px) {
  if (auto it = g_flat.find(file); it != g_flat.end()) return it->second;
  bool flat = false;
  const int w = static_cast<int>(std::lround(px.x)), h = static_cast<int>(std::lround(px.y));
  if (w >= 1 && h >= 1 && px.x <= kFlatProbeSide && px.y <= kFlatProbeSide) {
    SDL_Surface* surf = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
      surf = IMG_LoadSizedSVG_RW(rw, w, h);
      SDL_RWclose(rw);
    }
    if (SDL_Surface* rgba = surf ? SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0) : nullptr) {
      const auto* first = static_cast<const Uint8*>(rgba->pixels);
      flat = first[3] == 255;
      for (int y = 0; y < rgba->h && flat; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w && flat; ++x) flat = std::memcmp(row + x * 4, first, 4) == 0;
      }
      SDL_FreeSurface(rgba);
    }
    if (surf) SDL_FreeSurface(surf);
  }
  g_flat[file] = flat;
  return flat;
}

float Bucket(float scale) {
  if (!(scale > 0)) scale = 1;
  scale = std::max(scale, 1.0f / 16);  // below that a picture is a few pixels: one raster serves
  float k = std::ceil(std::log2(scale) * 4.0f - 1e-3f);
  return std::exp2(k / 4.0f);
}

// Copies of opaque pictures without an alpha channel, by the picture they copy. SDL's software
// blending of a picture with an alpha channel under a faded colour runs per pixel in its
// generic code; a picture without one blends with one alpha for the whole copy, about five
// times faster (a full-screen picture fading in or out: 20 ms against 4 ms). The results
// differ from the generic path by at most 2 of 255 per channel.
// A copy is let go once it has not been drawn for a while (a full-screen picture that faded in
// and stays would otherwise keep a second raster of the screen); it is made again if needed.
std::map<SDL_Texture*, SDL_Texture*> g_fadedCopies;
std::map<SDL_Texture*, long> g_fadedUse;  // the draw frame each copy was last drawn in

// The alpha-less copy of opaque texture `t`, made on first use (null if it cannot be made).
SDL_Texture* FadedCopyOf(SDL_Texture* t) {
  g_fadedUse[t] = g_drawFrame;
  if (auto it = g_fadedCopies.find(t); it != g_fadedCopies.end()) return it->second;
  Uint32 format = 0;
  int w = 0, h = 0;
  SDL_Texture* copy = nullptr;
  if (SDL_QueryTexture(t, &format, nullptr, &w, &h) == 0) {
    const Uint32 plain = format == SDL_PIXELFORMAT_ABGR8888 ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_XRGB8888;
    copy = SDL_CreateTexture(g_r, plain, SDL_TEXTUREACCESS_TARGET, w, h);
  }
  if (copy) {
    SDL_Texture* target = SDL_GetRenderTarget(g_r);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 255;
    SDL_GetTextureBlendMode(t, &mode);
    SDL_GetTextureAlphaMod(t, &alpha);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    bool ok = SDL_SetRenderTarget(g_r, copy) == 0;
    if (ok) {
      SDL_RenderSetClipRect(g_r, nullptr);
      ok = SDL_RenderCopy(g_r, t, nullptr, nullptr) == 0;
    }
    SDL_SetRenderTarget(g_r, target);
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    if (!ok) {
      SDL_DestroyTexture(copy);
      copy = nullptr;
    }
  }
  g_fadedCopies[t] = copy;
  return copy;
}

void ForgetFadedCopy(SDL_Texture* t) {
  g_fadedUse.erase(t);
  auto it = g_fadedCopies.find(t);
  if (it == g_fadedCopies.end()) return;
  if (it->second) SDL_DestroyTexture(it->second);
  g_fadedCopies.erase(it);
}

void PruneIdleFadedCopies() {
  std::vector<SDL_Texture*> idle;
  for (const auto& [t, last] : g_fadedUse)
    if (g_drawFrame - last > kTextureShortIdleFrames) idle.push_back(t);
  for (SDL_Texture* t : idle) ForgetFadedCopy(t);
}

void FreeScratch() {
  if (g_scratch) SDL_DestroyTexture(g_scratch);
  g_scratch = nullptr;
  g_scratchW = g_scratchH = 0;
}

// The scratch picture, at least w x h in size (grown as needed, kept at the largest size
// asked for until it is freed); false when it cannot be made. It grows in steps of
// kScratchStep pixels: a panel growing a few pixels a frame as it opens would otherwise make a
// new picture every frame (1.5 ms each for a 640x600 one).
bool Scratch(int w, int h) {
  g_scratchLastFrame = g_drawFrame;
  if (g_scratch && g_scratchW >= w && g_scratchH >= h) return true;
  auto step = [](int v) { return (v + kScratchStep - 1) / kScratchStep * kScratchStep; };
  w = std::max({step(w), g_scratchW, 1});
  h = std::max({step(h), g_scratchH, 1});
  FreeScratch();
  g_scratch = SDL_CreateTexture(g_r, TextureFormat(), SDL_TEXTUREACCESS_TARGET, w, h);
  g_scratchW = g_scratch ? w : 0;
  g_scratchH = g_scratch ? h : 0;
  return g_scratch != nullptr;
}

// The render state the scratch drawing changes, kept and given back: the target and the draw
// colour; the picture drawn into the scratch is set to copy its texels untinted and unblended,
// and left untinted (its blend mode is set by every command that draws it).
class ScratchDrawing {
 public:
  explicit ScratchDrawing(SDL_Texture* picture) : picture_(picture), target_(SDL_GetRenderTarget(g_r)) {
    SDL_GetRenderDrawColor(g_r, &r_, &g_, &b_, &a_);
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(picture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture_, 255);
  }
  ~ScratchDrawing() {
    SDL_SetRenderTarget(g_r, target_);
    SDL_SetRenderDrawColor(g_r, r_, g_, b_, a_);
    SDL_SetTextureColorMod(picture_, 255, 255, 255);
  }
  ScratchDrawing(const ScratchDrawing&) = delete;
  ScratchDrawing& operator=(const ScratchDrawing&) = delete;
  // Draws into the scratch picture, unclipped, with `clear` (if given) made transparent first.
  bool ToScratch(const SDL_Rect* clear) {
    if (SDL_SetRenderTarget(g_r, g_scratch) != 0) return false;
    SDL_RenderSetClipRect(g_r, nullptr);
    if (clear) {
      SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(g_r, 0, 0, 0, 0);
      SDL_RenderFillRect(g_r, clear);
      SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_BLEND);
    }
    return true;
  }
  void ToTarget() { SDL_SetRenderTarget(g_r, target_); }

 private:
  SDL_Texture* picture_;
  SDL_Texture* target_;
  Uint8 r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

// SDL's software triangles sample their picture per pixel in generic code when they blend,
// tint or convert (30-45 ns a pixel: a pulsing button of 600x180 pixels took 3.5 ms), but copy
// texels straight when they do none of that. A scaled picture in one colour (`c.scaled`) is
// therefore drawn in tiles: its triangles, untinted and unblended, into a scratch picture of
// the pictures' format cleared to transparent, and that tile copied out one to one, tinted and
// blended (an optimised blit; uncovered texels stay transparent). SDL truncates vertex positions
// towards zero, then adds the viewport's offset: the vertices are moved by the command's
// `origin` (whole pixels, at or left of every vertex that is not left of 0, so the truncation
// is the same) and the tile is chosen by the viewport, so the triangles cover and sample the
// same texels as on the output. Only the blend's rounding differs (SDL's blit against its
// triangles: a few levels where pictures are half transparent). `region`: the part of the
// output to draw. False when no scratch picture can be made.
bool DrawThroughScratch(const DrawCmd& c, const std::vector<SDL_Vertex>& verts, const SDL_Rect& region) {
  if (SDL_RectEmpty(&region)) return true;
  const int side = kScratchSide;
  if (!Scratch(std::min(side, region.w), std::min(side, region.h))) return false;
  ScratchDrawing state(c.tex);
  const SDL_Color col = verts[c.first].color;
  SDL_SetTextureBlendMode(g_scratch, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(g_scratch, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(g_scratch, col.a);
  static std::vector<SDL_Vertex> moved;
  moved.assign(verts.begin() + static_cast<long>(c.first), verts.begin() + static_cast<long>(c.first + c.count));
  const auto ox = static_cast<float>(c.origin.x), oy = static_cast<float>(c.origin.y);
  for (SDL_Vertex& v : moved) {
    v.position = {v.position.x - ox, v.position.y - oy};
    v.color = {255, 255, 255, 255};
  }
  bool ok = true;
  for (int ty = region.y; ok && ty < region.y + region.h; ty += side)
    for (int tx = region.x; ok && tx < region.x + region.w; tx += side) {
      const SDL_Rect tile{tx, ty, std::min(side, region.x + region.w - tx), std::min(side, region.y + region.h - ty)};
      const SDL_Rect local{0, 0, tile.w, tile.h};
      ok = state.ToScratch(&local);
      if (ok) {
        // The tile's pixels at the viewport's origin, clipped to the tile.
        const SDL_Rect view{c.origin.x - tx, c.origin.y - ty, tx - c.origin.x + tile.w, ty - c.origin.y + tile.h};
        SDL_RenderSetViewport(g_r, &view);
        SDL_RenderGeometry(g_r, c.tex, moved.data(), static_cast<int>(moved.size()), nullptr, 0);
      }
      state.ToTarget();  // the target's own viewport again
      SDL_RenderSetClipRect(g_r, nullptr);
      if (ok) SDL_RenderCopy(g_r, g_scratch, &local, &tile);
    }
  return ok;
}

// One upright quad (as IsAxisAlignedQuad accepts) of a picture of texW x texH texels as a
// stretch: the whole-pixel corners SDL's triangles would take (positions truncated) in `dst`,
// the texels they would (coordinates times the picture's size, truncated) in `src`, and the
// mirroring. False when it covers no pixel or no texel.
bool QuadStretch(const SDL_Vertex* q, int texW, int texH, SDL_Rect& src, SDL_Rect& dst, int& flip) {
  const SDL_Vertex &p = q[0], &r = q[2];  // opposite corners
  int x0 = static_cast<int>(p.position.x), x1 = static_cast<int>(r.position.x);
  int y0 = static_cast<int>(p.position.y), y1 = static_cast<int>(r.position.y);
  int u0 = static_cast<int>(p.tex_coord.x * static_cast<float>(texW));
  int u1 = static_cast<int>(r.tex_coord.x * static_cast<float>(texW));
  int v0 = static_cast<int>(p.tex_coord.y * static_cast<float>(texH));
  int v1 = static_cast<int>(r.tex_coord.y * static_cast<float>(texH));
  if (x1 < x0) std::swap(x0, x1), std::swap(u0, u1);
  if (y1 < y0) std::swap(y0, y1), std::swap(v0, v1);
  flip = SDL_FLIP_NONE;
  if (u1 < u0) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
  if (v1 < v0) std::swap(v0, v1), flip |= SDL_FLIP_VERTICAL;
  if (x0 == x1 || y0 == y1 || u0 == u1 || v0 == v1) return false;
  src = {u0, v0, u1 - u0, v1 - v0};
  dst = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void Stretch(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, int flip) {
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopy(g_r, tex, &src, &dst);
  else
    SDL_RenderCopyEx(g_r, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// A command of upright quads (`c.rects`) in one colour: each quad stretched into the scratch
// picture as a rectangle (SDL's nearest-texel stretch, unblended: a few times faster than its
// triangles), at the corners and from the texels its triangles would take (QuadStretch); then
// the scratch copied out one to one, tinted and blended, clipped to `region`. Quads that fit in
// the scratch together are stretched there side by side and copied out at once; larger ones
// (a tiled sea, a big panel's slices) one by one, a quad showing the same texels at the same
// size as the one before it (the tiles of a tiled picture) copied out again without a new
// stretch. The stretch is never clipped, so each pixel comes from the same texel however the
// command is clipped: a changed region drawn again matches the frame drawn whole. Within a quad
// the texels picked may differ by one from the triangles' (which spread the quad over one texel
// fewer). False when no scratch picture can be made.
bool DrawRectsThroughScratch(const DrawCmd& c, const std::vector<SDL_Vertex>& verts, const SDL_Rect& region) {
  if (SDL_RectEmpty(&region)) return true;
  int texW = 0, texH = 0;
  SDL_QueryTexture(c.tex, nullptr, nullptr, &texW, &texH);
  int ox = INT32_MAX, oy = INT32_MAX, ex = INT32_MIN, ey = INT32_MIN;
  for (size_t i = c.first; i < c.first + c.count; ++i) {
    const int x = static_cast<int>(verts[i].position.x), y = static_cast<int>(verts[i].position.y);
    ox = std::min(ox, x), oy = std::min(oy, y), ex = std::max(ex, x), ey = std::max(ey, y);
  }
  const SDL_Rect local{0, 0, ex - ox, ey - oy}, out{ox, oy, ex - ox, ey - oy};
  if (SDL_RectEmpty(&local)) return true;
  SDL_Rect src{}, dst{};
  int flip = 0;
  // One texel per pixel at a fraction of a pixel (a picture of its own size moving): the stretch
  // would copy the texels as they are, so they are copied out straight.
  bool oneToOne = true;
  for (size_t i = c.first; oneToOne && i + 5 < c.first + c.count; i += 6)
    oneToOne = !QuadStretch(&verts[i], texW, texH, src, dst, flip) ||
               (flip == SDL_FLIP_NONE && src.w == dst.w && src.h == dst.h);
  if (oneToOne) {
    const SDL_Color col = verts[c.first].color;
    SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(c.tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(c.tex, col.a);
    SDL_RenderSetClipRect(g_r, &region);
    for (size_t i = c.first; i + 5 < c.first + c.count; i += 6)
      if (QuadStretch(&verts[i], texW, texH, src, dst, flip)) SDL_RenderCopy(g_r, c.tex, &src, &dst);
    SDL_SetTextureColorMod(c.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.tex, 255);
    return true;
  }
  const bool together = local.w <= kRectsMaxW && local.h <= kRectsMaxH;
  if (together && !Scratch(local.w, local.h)) return false;
  ScratchDrawing state(c.tex);
  SDL_SetTextureScaleMode(c.tex, SDL_ScaleModeNearest);
  const SDL_Color col = verts[c.first].color;
  // The scratch copied out tinted (set again after the scratch grows: a new picture).
  auto tint = [&col](SDL_BlendMode blend) {
    SDL_SetTextureBlendMode(g_scratch, blend);
    SDL_SetTextureColorMod(g_scratch, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(g_scratch, col.a);
  };
  bool ok = true;
  if (together) {
    ok = state.ToScratch(&local);
    for (size_t i = c.first; ok && i + 5 < c.first + c.count; i += 6)
      if (QuadStretch(&verts[i], texW, texH, src, dst, flip))
        Stretch(c.tex, src, {dst.x - ox, dst.y - oy, dst.w, dst.h}, flip);
    state.ToTarget();  // draws the stretches
    tint(SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(g_r, &region);
    if (ok) SDL_RenderCopy(g_r, g_scratch, &local, &out);
  } else {
    // The scratch shows `shown` (texels, size and mirroring) at its top-left corner.
    SDL_Rect shown{}, shownSize{};
    int shownFlip = -1;
    // An opaque command copies its quads out without blending, as its triangles draw.
    const SDL_BlendMode blend = c.blend == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    for (size_t i = c.first; ok && i + 5 < c.first + c.count; i += 6) {
      SDL_Rect both{};
      if (!QuadStretch(&verts[i], texW, texH, src, dst, flip) || !SDL_IntersectRect(&dst, &region, &both)) continue;
      const SDL_Rect size{0, 0, dst.w, dst.h};
      if (flip != shownFlip || !SDL_RectEquals(&src, &shown) || !SDL_RectEquals(&size, &shownSize)) {
        ok = Scratch(dst.w, dst.h) && state.ToScratch(nullptr);
        if (ok) Stretch(c.tex, src, size, flip);
        state.ToTarget();
        tint(blend);
        shown = src, shownSize = size, shownFlip = flip;
      }
      SDL_RenderSetClipRect(g_r, &region);
      if (ok) SDL_RenderCopy(g_r, g_scratch, &size, &dst);
    }
  }
  SDL_SetTextureScaleMode(c.tex, SDL_ScaleModeLinear);
  return ok;
}

void FreeShadeTile() {
  if (g_shadeTile) SDL_DestroyTexture(g_shadeTile);
  g_shadeTile = nullptr;
}

// A half-transparent rectangle in one colour (a pop-up's shade over the screen, `c.shade`):
// SDL fills it blended in generic code per pixel (5 ns a pixel: 10 ms for a full screen), but
// blends a picture without an alpha channel under one alpha several times faster. So a tile
// of the colour without alpha is copied over the rectangles one to one, faded by the colour's
// alpha, clipped to `clip` when given (the results differ from SDL's fill by at most 2 of 255
// per channel, as for FadedCopyOf). False when the tile cannot be made.
bool DrawShade(const DrawCmd& c, const std::vector<SDL_Vertex>& verts, const SDL_Rect* clip) {
  const SDL_Color col = verts[c.first].color;
  g_shadeLastFrame = g_drawFrame;
  if (!g_shadeTile || std::memcmp(&col, &g_shadeColour, 3) != 0) {
    if (!g_shadeTile) {
      const Uint32 plain =
          TextureFormat() == SDL_PIXELFORMAT_ABGR8888 ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_XRGB8888;
      g_shadeTile = SDL_CreateTexture(g_r, plain, SDL_TEXTUREACCESS_TARGET, kShadeSide, kShadeSide);
    }
    SDL_Texture* target = SDL_GetRenderTarget(g_r);
    bool ok = g_shadeTile && SDL_SetRenderTarget(g_r, g_shadeTile) == 0;
    if (ok) {
      SDL_RenderSetClipRect(g_r, nullptr);
      SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(g_r, col.r, col.g, col.b, 255);
      SDL_RenderFillRect(g_r, nullptr);
      SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderTarget(g_r, target);
    if (!ok) {
      FreeShadeTile();
      return false;
    }
    g_shadeColour = col;
  }
  SDL_SetTextureBlendMode(g_shadeTile, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(g_shadeTile, col.a);
  SDL_RenderSetClipRect(g_r, clip);
  for (size_t i = c.first; i + 5 < c.first + c.count; i += 6) {
    // The rectangles as EmitExactRect emitted them (top-left corner, then bottom-right).
    const SDL_FPoint &p = verts[i].position, &q = verts[i + 2].position;
    SDL_Rect r{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x - p.x), static_cast<int>(q.y - p.y)};
    SDL_Rect visible = r;
    if (clip && !SDL_IntersectRect(&r, clip, &visible)) continue;
    const SDL_Rect screen{0, 0, g_w, g_h};
    if (!SDL_IntersectRect(&visible, &screen, &visible)) continue;
    for (int y = visible.y; y < visible.y + visible.h; y += kShadeSide)
      for (int x = visible.x; x < visible.x + visible.w; x += kShadeSide) {
        const SDL_Rect piece{x, y, std::min(kShadeSide, visible.x + visible.w - x),
                             std::min(kShadeSide, visible.y + visible.h - y)};
        const SDL_Rect src{0, 0, piece.w, piece.h};
        SDL_RenderCopy(g_r, g_shadeTile, &src, &piece);
      }
  }
  return true;
}

// The least and greatest x and y of the six vertices of the quad at `k`.
struct Bounds {
  float x0, y0, x1, y1;
};
Bounds QuadBounds(const std::vector<SDL_Vertex>& verts, size_t k) {
  Bounds b{1e30f, 1e30f, -1e30f, -1e30f};
  for (size_t v = k; v < k + 6; ++v) {
    const SDL_FPoint& p = verts[v].position;
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// The command's origin (when drawn through the scratch picture), area and box, from its vertices.
void Measure(DrawCmd& cmd, const std::vector<SDL_Vertex>& verts) {
  const size_t end = cmd.first + cmd.count;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  float ox = 1e30f, oy = 1e30f;  // the lowest vertex coordinates (not only of whole triangles)
  for (size_t i = cmd.first; i < end; ++i) {
    ox = std::min(ox, verts[i].position.x);
    oy = std::min(oy, verts[i].position.y);
  }
  if (cmd.scaled)
    cmd.origin = {std::max(0, static_cast<int>(std::floor(ox))), std::max(0, static_cast<int>(std::floor(oy)))};
  cmd.area = 0;
  for (size_t i = cmd.first; i + 2 < end; i += 3) {
    const SDL_FPoint &a = verts[i].position, &b = verts[i + 1].position, &c = verts[i + 2].position;
    cmd.area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    x0 = std::min({x0, a.x, b.x, c.x});
    y0 = std::min({y0, a.y, b.y, c.y});
    x1 = std::max({x1, a.x, b.x, c.x});
    y1 = std::max({y1, a.y, b.y, c.y});
  }
  // A pixel of margin on every side; a box that is not finite covers the screen.
  SDL_Rect screen{0, 0, g_w, g_h};
  cmd.box = screen;
  if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x1 - x0 < 1e6f &&
      y1 - y0 < 1e6f) {
    SDL_Rect b{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0};
    b.w = static_cast<int>(std::ceil(x1)) + 2 - b.x;
    b.h = static_cast<int>(std::ceil(y1)) + 2 - b.y;
    if (!SDL_IntersectRect(&b, &screen, &cmd.box)) cmd.box = {};
  }
  if (cmd.clipped) {
    SDL_Rect clipped{};
    if (!SDL_IntersectRect(&cmd.box, &cmd.clip, &clipped)) clipped = {};
    cmd.box = clipped;
  }
}

// Draws one command (its vertices in `verts`) with its clip and blend mode, and only inside
// `within` when given (the pixels there are those of the command drawn whole).
void Draw(const DrawCmd& c, const std::vector<SDL_Vertex>& verts, const SDL_Rect* within = nullptr) {
  SDL_Rect clip = c.clip;
  if (within && c.clipped && !SDL_IntersectRect(&c.clip, within, &clip)) return;
  if (within && !c.clipped) clip = *within;
  const bool clipped = c.clipped || within;
  if ((c.scaled || c.rects) && c.tex && g_scratchEnabled) {
    // The box is on the output and holds every pixel the command touches.
    SDL_Rect region = c.box;
    if (clipped && !SDL_IntersectRect(&c.box, &clip, &region)) return;
    if (c.rects ? DrawRectsThroughScratch(c, verts, region) : DrawThroughScratch(c, verts, region)) return;
  }
  if (c.shade && DrawShade(c, verts, clipped ? &clip : nullptr)) return;
  if (c.fill) {
    // The rectangles as EmitExactRect emitted them (top-left corner, then bottom-right).
    const SDL_Color col = verts[c.first].color;
    SDL_RenderSetClipRect(g_r, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(g_r, col.r, col.g, col.b, col.a);
    for (size_t i = c.first; i + 5 < c.first + c.count; i += 6) {
      const SDL_FPoint &p = verts[i].position, &q = verts[i + 2].position;
      const SDL_Rect r{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x - p.x),
                       static_cast<int>(q.y - p.y)};
      SDL_RenderFillRect(g_r, &r);
    }
    SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_Texture* tex = c.tex;
  if (c.fadedCopy)  // before the clip: making the copy changes the render target
    if (SDL_Texture* copy = FadedCopyOf(c.tex)) tex = copy;
  SDL_RenderSetClipRect(g_r, clipped ? &clip : nullptr);
  if (tex)
    SDL_SetTextureBlendMode(tex, c.blend);
  else if (c.blend != SDL_BLENDMODE_BLEND)
    SDL_SetRenderDrawBlendMode(g_r, c.blend);
  SDL_RenderGeometry(g_r, tex, verts.data() + c.first, static_cast<int>(c.count), nullptr, 0);
  // A rectangle drawn as a copy leaves its colour on the texture, which the software back end's
  // triangles would apply on top of their vertex colours later.
  if (tex && g_software) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  if (!c.tex && c.blend != SDL_BLENDMODE_BLEND) SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_BLEND);
}

void Replay(const DrawList& l, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) Draw(l.cmds[i], l.verts);
}

bool SameCmd(const DrawList& a, size_t i, const DrawList& b, size_t j) {
  const DrawCmd &x = a.cmds[i], &y = b.cmds[j];
  if (x.tex != y.tex || x.blend != y.blend || x.clipped != y.clipped || x.count != y.count ||
      x.fadedCopy != y.fadedCopy || x.scaled != y.scaled || x.rects != y.rects || x.fill != y.fill ||
      x.shade != y.shade || x.groupVersion != y.groupVersion)
    return false;
  if (x.clipped && std::memcmp(&x.clip, &y.clip, sizeof(SDL_Rect)) != 0) return false;
  return std::memcmp(a.verts.data() + x.first, b.verts.data() + y.first, x.count * sizeof(SDL_Vertex)) == 0;
}

bool Uses(const DrawList& l, SDL_Texture* t) {
  return std::any_of(l.cmds.begin(), l.cmds.end(), [t](const DrawCmd& c) { return c.tex == t; });
}

// Forgets the previous frame and the cached picture (a texture they draw is gone).
void ForgetFrames() {
  g_outputKept = false;
  g_outputDrawn = false;
  g_prev.clear();
  g_cachedCount = 0;
  g_inCache.clear();
  g_sameFor.clear();
}

void FreeCache() {
  if (g_cache) SDL_DestroyTexture(g_cache);
  g_cache = nullptr;
  g_cacheW = g_cacheH = 0;
  ForgetFrames();
}

// Lets go of the cached picture but keeps the frame history (a scrolling layer is matched
// against the previous frame's commands).
void DropCachedPicture() {
  if (!g_cache) return;
  SDL_DestroyTexture(g_cache);
  g_cache = nullptr;
  g_cacheW = g_cacheH = 0;
  g_cachedCount = 0;
  g_inCache.clear();
}

bool OutputKeepsPixels() { return g_software && !SDL_RenderGetWindow(g_r); }

// A target texture of the output's size; in the output's own format a copy is a copy of rows.
SDL_Texture* OutputTexture() {
  SDL_Texture* t = SDL_CreateTexture(g_r, g_outputFormat, SDL_TEXTUREACCESS_TARGET, g_w, g_h);
  if (!t) t = SDL_CreateTexture(g_r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, g_w, g_h);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  return t;
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect both{};
  return !SDL_RectEmpty(&a) && !SDL_RectEmpty(&b) && SDL_IntersectRect(&a, &b, &both);
}

// Boxes added one by one, and whether a box overlaps any added so far: the output in cells
// of kCell pixels, each listing the boxes that touch it, so a box is compared only with the
// boxes in its own cells (the cost grows with the commands and the cells they cover, not with
// the square of the commands). The lists keep their memory from one use to the next.
class BoxGrid {
 public:
  void Reset(int w, int h) {
    for (int c : used_) cells_[static_cast<size_t>(c)].clear();
    used_.clear();
    cols_ = std::max(1, (w + kCell - 1) / kCell);
    rows_ = std::max(1, (h + kCell - 1) / kCell);
    if (cells_.size() < static_cast<size_t>(cols_) * static_cast<size_t>(rows_))
      cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
  }
  void Add(const SDL_Rect& b) {
    if (SDL_RectEmpty(&b)) return;
    ForCells(b, [&](std::vector<SDL_Rect>& cell, int index) {
      if (cell.empty()) used_.push_back(index);
      // A box inside the one added last adds nothing (a stack of boxes at one place).
      SDL_Rect both{};
      if (cell.empty() || !SDL_IntersectRect(&cell.back(), &b, &both) || !SDL_RectEquals(&both, &b)) cell.push_back(b);
      return false;
    });
  }
  bool Hits(const SDL_Rect& b) {
    if (SDL_RectEmpty(&b) || used_.empty()) return false;
    return ForCells(b, [&](std::vector<SDL_Rect>& cell, int) {
      return std::any_of(cell.begin(), cell.end(), [&](const SDL_Rect& r) { return Overlap(r, b); });
    });
  }

 private:
  static constexpr int kCell = 64;
  // Calls f(cell, index) for each cell `b` touches (b is on the output) until f returns true.
  template <typename F>
  bool ForCells(const SDL_Rect& b, F f) {
    const int x0 = std::clamp(b.x / kCell, 0, cols_ - 1), x1 = std::clamp((b.x + b.w - 1) / kCell, 0, cols_ - 1);
    const int y0 = std::clamp(b.y / kCell, 0, rows_ - 1), y1 = std::clamp((b.y + b.h - 1) / kCell, 0, rows_ - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const int index = y * cols_ + x;
        if (f(cells_[static_cast<size_t>(index)], index)) return true;
      }
    return false;
  }
  int cols_ = 1, rows_ = 1;
  std::vector<std::vector<SDL_Rect>> cells_;
  std::vector<int> used_;  // cells with boxes in them
};
BoxGrid g_boxes;

// Whether drawing the commands marked in `in` first (in order) and then the others (in order)
// gives the frame's pixels: no command left out overlaps a marked one after it.
bool Reorderable(const DrawList& l, const std::vector<char>& in) {
  g_boxes.Reset(g_w, g_h);
  for (size_t i = 0; i < l.cmds.size(); ++i) {
    if (!in[i])
      g_boxes.Add(l.cmds[i].box);
    else if (g_boxes.Hits(l.cmds[i].box))
      return false;
  }
  return true;
}

// Per-frame working lists of Present, kept between frames.
std::vector<char> g_same, g_want, g_grown;
std::vector<SDL_Rect> g_dirty;
std::vector<size_t> g_redrawn;  // the commands not in the cached picture
// Past this many separate changed regions the frame is drawn in full.
constexpr size_t kMaxDirtyRegions = 256;

// Adds `r` to the separate changed regions `dirty`, merged with every region it overlaps;
// false (and nothing added) once there are kMaxDirtyRegions of them.
bool AddDirty(std::vector<SDL_Rect>& dirty, SDL_Rect r) {
  if (SDL_RectEmpty(&r)) return true;
  if (dirty.size() >= kMaxDirtyRegions) return false;
  for (size_t k = 0; k < dirty.size();) {
    if (Overlap(dirty[k], r)) {
      SDL_UnionRect(&dirty[k], &r, &r);
      dirty.erase(dirty.begin() + static_cast<long>(k));
      k = 0;
    } else {
      ++k;
    }
  }
  dirty.push_back(r);
  return true;
}

// The previous frame's command each of this frame's continues (by index; -1: none), and the
// previous frame's commands that none continues. With as many commands as before, command i
// continues command i. Otherwise the commands the same at the start and at the end of both
// frames continue each other, and those between are new or gone: a pop-up that opens adds its
// commands, a plate that falls off the board takes its own away, and the commands around them
// keep their history (how long they stayed the same, whether they are cached).
std::vector<long> g_from;
std::vector<size_t> g_gone;
void MatchPreviousFrame() {
  const size_t n = g_frame.cmds.size(), m = g_prev.cmds.size();
  g_from.assign(n, -1);
  g_gone.clear();
  if (n == m) {
    for (size_t i = 0; i < n; ++i) g_from[i] = static_cast<long>(i);
    return;
  }
  size_t head = 0, tail = 0;
  while (head < n && head < m && SameCmd(g_frame, head, g_prev, head)) ++head;
  while (tail < n - head && tail < m - head && SameCmd(g_frame, n - 1 - tail, g_prev, m - 1 - tail)) ++tail;
  for (size_t i = 0; i < head; ++i) g_from[i] = static_cast<long>(i);
  for (size_t k = 0; k < tail; ++k) g_from[n - 1 - k] = static_cast<long>(m - 1 - k);
  for (size_t j = head; j < m - tail; ++j) g_gone.push_back(j);
}

std::vector<char> g_wasInCache;       // the cached commands before this frame (see RepairCache)
std::vector<SDL_Rect> g_repairDirty;  // RepairCache's working list

// Makes the cached picture show the commands marked in `want` in place of those in
// g_wasInCache (both by index into this frame, `same` marking the commands unchanged since the
// last one; see MatchPreviousFrame) by drawing it again only where the two differ: the boxes,
// now and before, of the commands that joined, left, changed or are gone. There each region is filled with
// the clear colour and the wanted commands touching it are drawn again clipped to it, which
// gives the pixels of the picture drawn whole. A tap that changes one cached command (a screw
// lifted, a button pressed) then costs its own box instead of the whole picture. False, with
// nothing drawn, when the lists do not line up or the changes cover over half the screen.
bool RepairCache(const std::vector<char>& want, const std::vector<char>& same, SDL_Color clear) {
  const size_t n = g_frame.cmds.size();
  if (!g_cache || g_cacheW != g_w || g_cacheH != g_h || g_wasInCache.size() != n || g_from.size() != n) return false;
  std::vector<SDL_Rect>& dirty = g_repairDirty;
  dirty.clear();
  for (size_t j : g_gone)
    if (!AddDirty(dirty, g_prev.cmds[j].box)) return false;
  for (size_t i = 0; i < n; ++i) {
    const bool was = g_wasInCache[i] != 0, is = want[i] != 0;  // `was`: it continues a cached one
    if (was == is && (!was || same[i])) continue;
    if ((was && !AddDirty(dirty, g_prev.cmds[static_cast<size_t>(g_from[i])].box)) ||
        (is && !AddDirty(dirty, g_frame.cmds[i].box)))
      return false;
  }
  double area = 0;
  for (const SDL_Rect& d : dirty) area += static_cast<double>(d.w) * d.h;
  if (area > 0.5 * g_w * g_h || SDL_SetRenderTarget(g_r, g_cache) != 0) return false;
  for (const SDL_Rect& d : dirty) {
    SDL_RenderSetClipRect(g_r, nullptr);
    SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(g_r, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(g_r, &d);
    SDL_SetRenderDrawBlendMode(g_r, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i < n; ++i)
      if (want[i] && Overlap(g_frame.cmds[i].box, d)) Draw(g_frame.cmds[i], g_frame.verts, &d);
  }
  ++g_cacheRepairs;
  return true;
}

// Draws this frame's group content into the group picture unless it shows that already.
void DrawGroupPicture() {
  if (g_groupChanged || !g_groupValid) {
    SDL_Texture* target = SDL_GetRenderTarget(g_r);
    g_groupValid = SDL_SetRenderTarget(g_r, g_groupTex) == 0;
    if (g_groupValid) {
      SDL_RenderSetClipRect(g_r, nullptr);
      SDL_SetRenderDrawColor(g_r, 0, 0, 0, 255);
      SDL_RenderClear(g_r);
      Replay(g_group, 0, g_group.cmds.size());
    }
    SDL_SetRenderTarget(g_r, target);
  }
  std::swap(g_groupPrev, g_group);
  g_group.clear();
}

void FreeGroup() {
  if (g_groupTex && Uses(g_prev, g_groupTex)) ForgetFrames();  // a new texture may get its address
  if (g_groupTex) SDL_DestroyTexture(g_groupTex);
  g_groupTex = nullptr;
  g_groupW = g_groupH = 0;
  g_groupValid = false;
  g_group.clear();
  g_groupPrev.clear();
}

// A scrolling layer (the home map dragged): a run of commands that all moved by one offset
// since the previous frame, the first of them opaque over the whole screen (so nothing before
// it shows). Drawing it whole again each frame costs some 200 pictures; instead it is kept
// drawn in a picture of the output's size that wraps around at its edges (a ring: content
// pixel u is kept at u modulo the size), and a frame is that picture copied out at the run's
// offset rounded to whole pixels, with only the band the move uncovered drawn into it, then
// the commands after the run drawn over as they are. While it moves the layer is shown at
// whole pixels (within half a pixel of where it is); the first frame it stands still is drawn
// in full by the usual path, so a settled frame is the same as ever.
struct ScrollLayer {
  SDL_Texture* ring = nullptr;
  int w = 0, h = 0;
  DrawList run;        // the run as drawn into the ring at offset 0
  size_t first = 0;    // its first command's index in the frame
  SDL_Point shown{};   // the whole-pixel offset the ring holds: content (screen - shown)
  bool valid = false;  // the ring shows `run` for the content at `shown`
  long lastFrame = 0;
};
ScrollLayer g_scroll;
int g_scrollingFrames = 0;
DrawList g_moved;                     // a run's commands moved into the ring
constexpr float kSameOffset = 1e-3f;  // pixels: vertices that moved by one offset, within float error

void ForgetScroll() {
  g_scroll.valid = false;
  g_scroll.run.clear();
}

void FreeScroll() {
  if (g_scroll.ring) SDL_DestroyTexture(g_scroll.ring);
  g_scroll.ring = nullptr;
  g_scroll.w = g_scroll.h = 0;
  ForgetScroll();
}

// Whether command i of `a` is command j of `b` moved by one offset (returned in d): the same
// in everything but its positions.
bool MovedCmd(const DrawList& a, size_t i, const DrawList& b, size_t j, SDL_FPoint& d) {
  const DrawCmd &x = a.cmds[i], &y = b.cmds[j];
  if (x.tex != y.tex || x.blend != y.blend || x.clipped != y.clipped || x.count != y.count ||
      x.fadedCopy != y.fadedCopy || x.scaled != y.scaled || x.rects != y.rects || x.fill != y.fill ||
      x.shade != y.shade || x.groupVersion != y.groupVersion || x.count == 0)
    return false;
  if (x.clipped && std::memcmp(&x.clip, &y.clip, sizeof(SDL_Rect)) != 0) return false;
  const SDL_Vertex* p = a.verts.data() + x.first;
  const SDL_Vertex* q = b.verts.data() + y.first;
  d = {p[0].position.x - q[0].position.x, p[0].position.y - q[0].position.y};
  for (size_t k = 0; k < x.count; ++k)
    if (std::fabs(p[k].position.x - q[k].position.x - d.x) > kSameOffset ||
        std::fabs(p[k].position.y - q[k].position.y - d.y) > kSameOffset ||
        std::memcmp(&p[k].color, &q[k].color, sizeof(SDL_Color)) != 0 || p[k].tex_coord.x != q[k].tex_coord.x ||
        p[k].tex_coord.y != q[k].tex_coord.y)
      return false;
  return true;
}

// Whether the command's clip (if any) leaves the whole output: clipped to a part of the screen,
// a command that moves keeps its clip where it is, so it is not a moved copy of itself.
bool ClipsNothing(const DrawCmd& c) {
  return !c.clipped || (c.clip.x <= 0 && c.clip.y <= 0 && c.clip.x + c.clip.w >= g_w && c.clip.y + c.clip.h >= g_h);
}

// Opaque upright quads, not clipped, that together cover every pixel of the output (a
// picture tiled over the screen): nothing drawn before the command shows.
bool CoversOutput(const DrawList& l, size_t i) {
  const DrawCmd& c = l.cmds[i];
  if (c.blend != SDL_BLENDMODE_NONE || !ClipsNothing(c) || c.scaled || c.count % 6 != 0 || c.count > 6 * 256)
    return false;
  // Each quad as the pixel rows and columns it fills (QuadStretch truncates its corners).
  std::vector<SDL_Rect> quads;
  for (size_t k = c.first; k + 5 < c.first + c.count; k += 6) {
    const auto [x0, y0, x1, y1] = QuadBounds(l.verts, k);
    for (size_t v = k; v < k + 6; ++v) {  // every vertex on a corner: upright
      const SDL_FPoint& p = l.verts[v].position;
      if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
    }
    if (!(x1 - x0 < 1e6f && y1 - y0 < 1e6f)) return false;
    // Columns from the truncated left corner to the truncated right one: neighbouring quads
    // of a tiled picture share their edges' coordinates, so they meet without a gap.
    const int a = static_cast<int>(x0), b = static_cast<int>(x1);
    const int t = static_cast<int>(y0), u = static_cast<int>(y1);
    if (b > a && u > t) quads.push_back({a, t, b - a, u - t});
  }
  // Row bands between the quads' edges, each covered from 0 to the width by the quads in it.
  std::vector<int> ys{0, g_h};
  for (const SDL_Rect& q : quads) ys.insert(ys.end(), {q.y, q.y + q.h});
  std::sort(ys.begin(), ys.end());
  std::vector<std::pair<int, int>> spans;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y = ys[k];
    if (y < 0 || y >= g_h || ys[k + 1] == y) continue;
    spans.clear();
    for (const SDL_Rect& q : quads)
      if (q.y <= y && y < q.y + q.h) spans.emplace_back(q.x, q.x + q.w);
    std::sort(spans.begin(), spans.end());
    int reach = 0;
    for (const auto& [x0, x1] : spans) {
      if (x0 > reach) break;
      reach = std::max(reach, x1);
    }
    if (reach < g_w) return false;
  }
  return true;
}

// Calls f(ring, screen) for the parts of the content rectangle `u` (content pixels: the
// screen at offset 0) in the ring, and where they are on the screen at offset `s`.
template <typename F>
void ForRingParts(const SDL_Rect& u, SDL_Point s, F f) {
  const int W = g_scroll.w, H = g_scroll.h;
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  for (int y = u.y; y < u.y + u.h;) {
    const int ky = floorDiv(y, H), y1 = std::min(u.y + u.h, (ky + 1) * H);
    for (int x = u.x; x < u.x + u.w;) {
      const int kx = floorDiv(x, W), x1 = std::min(u.x + u.w, (kx + 1) * W);
      f(SDL_Rect{x - kx * W, y - ky * H, x1 - x, y1 - y}, SDL_Rect{x + s.x, y + s.y, x1 - x, y1 - y},
        SDL_Point{kx * W, ky * H});
      x = x1;
    }
    y = y1;
  }
}

// Draws the content rectangle `u` of the frame's run (its commands at offset `d` from the
// ring's) into the ring.
void DrawIntoRing(const DrawList& frame, size_t first, SDL_FPoint d, const SDL_Rect& u) {
  ForRingParts(u, {0, 0}, [&](const SDL_Rect& ring, const SDL_Rect&, SDL_Point wrap) {
    // Content pixel p is at ring pixel p - wrap; the frame's commands are at content + d.
    const float tx = -d.x - static_cast<float>(wrap.x), ty = -d.y - static_cast<float>(wrap.y);
    for (size_t i = 0; i < g_scroll.run.cmds.size(); ++i) {
      const DrawCmd& c = frame.cmds[first + i];
      g_moved.clear();
      for (size_t k = c.first; k < c.first + c.count; ++k) {
        SDL_Vertex v = frame.verts[k];
        v.position = {v.position.x + tx, v.position.y + ty};
        g_moved.verts.push_back(v);
      }
      DrawCmd m = c;
      m.first = 0;
      Measure(m, g_moved.verts);
      if (Overlap(m.box, ring)) Draw(m, g_moved.verts, &ring);
    }
  });
}

std::vector<SDL_Rect> g_bands;

// The bands of rows of the output to draw in a frame drawn from the scrolling layer's picture
// (into `bands`, top to bottom): all of it, less the rows under an opaque bar across the whole
// width among the commands after the run (from `end`: a tab bar) that, with every command over
// it, is the same as in the previous frame, when the output still holds that frame. Nothing
// drawn there changed, so those rows are left as they are.
void KeptRows(const std::vector<char>& same, size_t end, std::vector<SDL_Rect>& bands) {
  const DrawList& f = g_frame;
  const size_t n = f.cmds.size();
  std::vector<std::pair<int, int>> kept;  // rows [from, to)
  if (g_outputDrawn && OutputKeepsPixels() && g_keptW == g_w && g_keptH == g_h && g_prev.cmds.size() == n) {
    for (size_t i = end; i < n; ++i) {
      const DrawCmd& c = f.cmds[i];
      if (!same[i] || c.blend != SDL_BLENDMODE_NONE || !ClipsNothing(c) || c.scaled || c.count % 6 != 0) continue;
      for (size_t k = c.first; k + 5 < c.first + c.count; k += 6) {
        const auto [x0, y0, x1, y1] = QuadBounds(f.verts, k);
        // The rows it surely covers, the full width (a pixel inside its edges).
        if (x0 > -1 || x1 < static_cast<float>(g_w) + 1 || !(y1 - y0 < 1e6f)) continue;
        const int top = std::max(0, static_cast<int>(std::ceil(y0)) + 1);
        const int bottom = std::min(g_h, static_cast<int>(std::floor(y1)) - 1);
        if (bottom <= top) continue;
        const SDL_Rect rows{0, top, g_w, bottom - top};
        bool still = true;
        for (size_t j = i + 1; still && j < n; ++j)
          still = same[j] || (!Overlap(f.cmds[j].box, rows) && !Overlap(g_prev.cmds[j].box, rows));
        if (still) kept.emplace_back(top, bottom);
      }
    }
  }
  std::sort(kept.begin(), kept.end());
  bands.clear();
  int y = 0;
  for (const auto& [from, to] : kept) {
    if (from > y) bands.push_back({0, y, g_w, from - y});
    y = std::max(y, to);
  }
  if (y < g_h) bands.push_back({0, y, g_w, g_h - y});
}

// The frame drawn with its run of commands [first, end) from the ring (see ScrollLayer); false
// when the run is not a scrolling layer (the frame is then drawn as usual).
bool PresentScrolling(const std::vector<char>& same) {
  const DrawList& f = g_frame;
  const size_t n = f.cmds.size();
  // The run: from the first command that moved and covers the screen, every command moved by
  // the same offset since the previous frame.
  size_t first = n, end = n;
  SDL_FPoint step{};
  for (size_t i = 0; i < n && i < g_prev.cmds.size(); ++i) {
    if (same[i]) continue;
    if (MovedCmd(f, i, g_prev, i, step) && CoversOutput(f, i)) first = i;
    break;
  }
  if (first == n) return false;
  end = first + 1;
  SDL_FPoint d{};
  while (end < n && end < g_prev.cmds.size() && ClipsNothing(f.cmds[end]) && MovedCmd(f, end, g_prev, end, d) &&
         std::fabs(d.x - step.x) <= kSameOffset && std::fabs(d.y - step.y) <= kSameOffset)
    ++end;
  double area = 0;
  for (size_t i = first; i < end; ++i) area += f.cmds[i].area;
  if (area < 1.5 * g_w * g_h) return false;
  // The run's offset from the ring's, when the ring holds it.
  bool kept = g_scroll.valid && g_scroll.ring && g_scroll.w == g_w && g_scroll.h == g_h && g_scroll.first == first &&
              g_scroll.run.cmds.size() == end - first;
  for (size_t i = 0; kept && i < end - first; ++i) {
    SDL_FPoint di{};
    kept = MovedCmd(f, first + i, g_scroll.run, i, di) &&
           (i == 0 ? (d = di, true) : std::fabs(di.x - d.x) <= kSameOffset && std::fabs(di.y - d.y) <= kSameOffset);
  }
  // The cached picture shows the layer where it stood; it is made again once the layer settles.
  // Only one of the two screen-sized pictures is held at a time.
  DropCachedPicture();
  if (!g_scroll.ring || g_scroll.w != g_w || g_scroll.h != g_h) {
    FreeScroll();
    g_scroll.ring = OutputTexture();
    if (!g_scroll.ring) return false;
    g_scroll.w = g_w, g_scroll.h = g_h;
  }
  g_scroll.lastFrame = g_drawFrame;
  if (SDL_SetRenderTarget(g_r, g_scroll.ring) != 0) return false;
  SDL_RenderSetClipRect(g_r, nullptr);
  const SDL_Rect screen{0, 0, g_w, g_h};
  SDL_Point s{0, 0};
  if (!kept) {
    // The run as it is now becomes the ring's content at offset 0.
    g_scroll.run.clear();
    for (size_t i = first; i < end; ++i) {
      DrawCmd c = f.cmds[i];
      c.first = g_scroll.run.verts.size();
      g_scroll.run.verts.insert(g_scroll.run.verts.end(), f.verts.begin() + static_cast<long>(f.cmds[i].first),
                                f.verts.begin() + static_cast<long>(f.cmds[i].first + f.cmds[i].count));
      g_scroll.run.cmds.push_back(c);
    }
    g_scroll.first = first;
    d = {0, 0};
    DrawIntoRing(f, first, d, screen);
  } else {
    s = {static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y))};
    // The content now on the screen that the ring does not hold: a band along each side the
    // move uncovered.
    const SDL_Rect now{-s.x, -s.y, g_w, g_h}, had{-g_scroll.shown.x, -g_scroll.shown.y, g_w, g_h};
    SDL_Rect both{};
    if (!SDL_IntersectRect(&now, &had, &both)) {
      DrawIntoRing(f, first, d, now);
    } else {
      if (both.h < now.h)  // rows above or below what the ring had, the full width
        DrawIntoRing(f, first, d, {now.x, both.y == now.y ? both.y + both.h : now.y, now.w, now.h - both.h});
      if (both.w < now.w)  // columns beside it, within its rows
        DrawIntoRing(f, first, d, {both.x == now.x ? both.x + both.w : now.x, both.y, now.w - both.w, both.h});
    }
  }
  g_scroll.shown = s;
  g_scroll.valid = true;
  SDL_SetRenderTarget(g_r, nullptr);
  SDL_RenderSetClipRect(g_r, nullptr);
  SDL_SetTextureBlendMode(g_scroll.ring, SDL_BLENDMODE_NONE);
  // The rows the output keeps as they are (under a still bar), and the bands between them
  // drawn: the ring copied out, then the commands after the run clipped to the band.
  std::vector<SDL_Rect>& bands = g_bands;
  KeptRows(same, end, bands);
  for (const SDL_Rect& band : bands) {
    SDL_RenderSetClipRect(g_r, nullptr);  // the last band's commands left their clip
    ForRingParts(
        {band.x - s.x, band.y - s.y, band.w, band.h}, s,
        [](const SDL_Rect& ring, const SDL_Rect& out, SDL_Point) { SDL_RenderCopy(g_r, g_scroll.ring, &ring, &out); });
    const bool whole = band.h == g_h;
    for (size_t i = end; i < n; ++i)
      if (whole)
        Draw(f.cmds[i], f.verts);
      else if (Overlap(f.cmds[i].box, band))
        Draw(f.cmds[i], f.verts, &band);
  }
  ++g_scrollingFrames;
  // The output shows the layer a fraction of a pixel off: the next frame drawn as usual is
  // drawn in full.
  g_outputKept = false;
  g_outputDrawn = true;
  g_keptW = g_w;
  g_keptH = g_h;
  return true;
}

// Draws the recorded frame: the cached picture of its still commands (made or extended as
// needed), then the others.
void Present(Uint8 clearR, Uint8 clearG, Uint8 clearB, Uint8 clearA) {
  if (g_groupDrawn) DrawGroupPicture();
  const size_t n = g_frame.cmds.size();
  MatchPreviousFrame();
  std::vector<char>& same = g_same;
  same.assign(n, 0);
  for (size_t i = 0; i < n; ++i)
    same[i] = g_from[i] >= 0 && SameCmd(g_frame, i, g_prev, static_cast<size_t>(g_from[i]));
  // The stability counts and cache marks follow the commands they belong to.
  bool lostCached = false;
  if (n != g_prev.cmds.size()) {
    static std::vector<int> sameFor;
    static std::vector<char> inCache;
    sameFor.assign(n, 0);
    inCache.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (const long j = g_from[i]; j >= 0) {
        if (static_cast<size_t>(j) < g_sameFor.size()) sameFor[i] = g_sameFor[static_cast<size_t>(j)];
        if (static_cast<size_t>(j) < g_inCache.size()) inCache[i] = g_inCache[static_cast<size_t>(j)];
      }
    for (size_t j : g_gone) lostCached = lostCached || (j < g_inCache.size() && g_inCache[j]);
    if (g_inCache.size() > g_prev.cmds.size()) lostCached = true;  // marks past the last frame's end
    g_sameFor.swap(sameFor);
    g_inCache.swap(inCache);
  }
  g_sameFor.resize(n, 0);
  for (size_t i = 0; i < n; ++i) g_sameFor[i] = same[i] ? g_sameFor[i] + 1 : 0;
  // The commands worth caching: still for some frames, and not over a command that changes.
  std::vector<char>& want = g_want;
  want.assign(n, 0);
  g_boxes.Reset(g_w, g_h);
  for (size_t i = 0; i < n; ++i) {
    if (g_sameFor[i] >= kStableFrames && !g_boxes.Hits(g_frame.cmds[i].box))
      want[i] = 1;
    else
      g_boxes.Add(g_frame.cmds[i].box);
  }
  SDL_RendererInfo info{};
  const bool canCache = g_cacheEnabled && SDL_GetRendererInfo(g_r, &info) == 0 &&
                        (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 && !SDL_GetRenderTarget(g_r);
  if (!canCache) {
    FreeCache();
    g_outputDrawn = false;
    SDL_SetRenderDrawColor(g_r, clearR, clearG, clearB, clearA);
    SDL_RenderClear(g_r);
    Replay(g_frame, 0, n);
    return;
  }
  if (g_software && PresentScrolling(same)) return;
  bool valid = g_cache && g_cacheW == g_w && g_cacheH == g_h && g_cachedCount > 0 && !lostCached;
  for (size_t i = 0; valid && i < g_inCache.size(); ++i)
    if (g_inCache[i] && (i >= n || !same[i])) valid = false;
  if (valid) {
    g_inCache.resize(n, 0);
    valid = Reorderable(g_frame, g_inCache);
  }
  if (valid) {
    // Still commands left out before the last cached one (a pop-up that finished opening under
    // a bar cached while it opened, commands added amid the cached ones, or left out while
    // something under them changed) cannot be added at the picture's end, and a window draws
    // them again in every frame: past a quarter of the screen the picture is drawn again (a
    // repair, below, as for a change), after as many still frames as growing the picture asks
    // for; past half the screen as soon as they are wanted and no other command there is about
    // to be (the parts of a pop-up settle a few frames apart: one drawing of the picture for all
    // of them); any of them once it stayed still for kAmidStableFrames.
    size_t last = 0;
    for (size_t i = 0; i < n; ++i)
      if (g_inCache[i]) last = i;
    double behind = 0, settled = 0;
    bool settling = false, amid = false;
    for (size_t i = 0; i < last; ++i)
      if (want[i] && !g_inCache[i]) {
        behind += g_frame.cmds[i].area;
        if (g_sameFor[i] >= kGrowStableFrames) settled += g_frame.cmds[i].area;
        amid = amid || g_sameFor[i] >= kAmidStableFrames;
      } else if (!g_inCache[i] && g_sameFor[i] > 0 && g_sameFor[i] < kStableFrames) {
        settling = true;
      }
    if ((behind >= 0.5 * g_w * g_h && !settling) || settled >= 0.25 * g_w * g_h || amid) valid = false;
  }
  if (valid) {
    // Grows over wanted commands after the last cached one, while the order allows it.
    size_t last = 0;
    for (size_t i = 0; i < n; ++i)
      if (g_inCache[i]) last = i;
    std::vector<char>& grown = g_grown;
    grown = g_inCache;
    bool more = false;
    double area = 0;
    for (size_t i = last + 1; i < n; ++i)
      if (want[i]) area += g_frame.cmds[i].area;
    const int stable = area >= 0.5 * g_w * g_h ? kStableFrames : kGrowStableFrames;
    for (size_t i = last + 1; i < n; ++i)
      if (want[i] && g_sameFor[i] >= stable) grown[i] = more = 1;
    if (more && Reorderable(g_frame, grown)) {
      SDL_SetRenderTarget(g_r, g_cache);
      for (size_t i = last + 1; i < n; ++i)
        if (grown[i]) Draw(g_frame.cmds[i], g_frame.verts);
      std::swap(g_inCache, grown);
      g_cachedCount = static_cast<size_t>(std::count(g_inCache.begin(), g_inCache.end(), 1));
    }
  } else {
    g_wasInCache.swap(g_inCache);
    if (g_cachedCount == 0) g_wasInCache.clear();
    g_cachedCount = 0;
    g_inCache.assign(n, 0);
    // Worth it when the commands cover more than the copy of the picture costs.
    double area = 0;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
      if (want[i]) {
        area += g_frame.cmds[i].area;
        ++count;
      }
    if (count > 0 && area >= 1.5 * g_w * g_h && RepairCache(want, same, {clearR, clearG, clearB, clearA})) {
      g_inCache = want;
      g_cachedCount = count;
    } else if (count > 0 && area >= 1.5 * g_w * g_h) {
      if (!g_cache || g_cacheW != g_w || g_cacheH != g_h) {
        if (g_cache) SDL_DestroyTexture(g_cache);
        FreeScroll();  // a layer that scrolled has settled into the cache
        g_cache = OutputTexture();
        g_cacheW = g_cache ? g_w : 0;
        g_cacheH = g_cache ? g_h : 0;
      }
      if (g_cache && SDL_SetRenderTarget(g_r, g_cache) == 0) {
        SDL_SetTextureBlendMode(g_cache, SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(g_r, nullptr);
        SDL_SetRenderDrawColor(g_r, clearR, clearG, clearB, clearA);
        SDL_RenderClear(g_r);
        for (size_t i = 0; i < n; ++i)
          if (want[i]) Draw(g_frame.cmds[i], g_frame.verts);
        g_inCache = want;
        g_cachedCount = count;
        ++g_cacheBuilds;
      }
    }
  }
  SDL_SetRenderTarget(g_r, nullptr);
  SDL_RenderSetClipRect(g_r, nullptr);
  const size_t p = g_cachedCount;
  // A frame whose later commands changed only in part of the screen, on an output that still
  // holds the previous frame: each changed command's box now and before (overlapping boxes
  // merged) is restored from the cached picture and the commands touching it are drawn again,
  // clipped to it. Past half the screen, or on an output that does not keep its pixels, the
  // frame is the cached picture copied out with every command it does not hold drawn over it.
  bool full = p == 0 || !g_outputKept || !OutputKeepsPixels() || g_keptW != g_w || g_keptH != g_h;
  std::vector<SDL_Rect>& dirty = g_dirty;
  dirty.clear();
  auto add = [&dirty, &full](SDL_Rect r) {
    if (!AddDirty(dirty, r)) full = true;
  };
  for (size_t j : g_gone)
    if (!full) add(g_prev.cmds[j].box);
  for (size_t i = 0; !full && i < n; ++i)
    if (!g_inCache[i] && !same[i]) {
      add(g_frame.cmds[i].box);
      if (g_from[i] >= 0) add(g_prev.cmds[static_cast<size_t>(g_from[i])].box);
    }
  double dirtyArea = 0;
  for (const SDL_Rect& d : dirty) dirtyArea += static_cast<double>(d.w) * d.h;
  if (!full && dirtyArea > 0.5 * g_w * g_h) full = true;
  if (full) {
    if (p > 0) {
      SDL_RenderCopy(g_r, g_cache, nullptr, nullptr);
    } else {
      SDL_SetRenderDrawColor(g_r, clearR, clearG, clearB, clearA);
      SDL_RenderClear(g_r);
    }
    for (size_t i = 0; i < n; ++i)
      if (p == 0 || !g_inCache[i]) Draw(g_frame.cmds[i], g_frame.verts);
  } else {
    g_redrawn.clear();
    for (size_t i = 0; i < n; ++i)
      if (!g_inCache[i] && !SDL_RectEmpty(&g_frame.cmds[i].box)) g_redrawn.push_back(i);
    for (const SDL_Rect& d : dirty) {
      SDL_RenderSetClipRect(g_r, nullptr);
      SDL_RenderCopy(g_r, g_cache, &d, &d);
      for (size_t i : g_redrawn)
        if (Overlap(g_frame.cmds[i].box, d)) Draw(g_frame.cmds[i], g_frame.verts, &d);
    }
  }
  g_outputKept = g_outputDrawn = true;
  g_keptW = g_w;
  g_keptH = g_h;
  SDL_RenderSetClipRect(g_r, nullptr);
}
}  // namespace

void Renderer2D::Attach(SDL_Renderer* r) {
  Detach();
  g_r = r;
  SDL_RendererInfo info{};
  g_software = r && SDL_GetRendererInfo(r, &info) == 0 && info.name && SDL_strcmp(info.name, "software") == 0;
  App::drawHook = [](SDL_Renderer* rr, int w, int h) {
    if (rr != g_r) Attach(rr);
    DrawFrame(w, h);
  };
  Camera::InstallWorldToScreen();
}

namespace {
void FreeJobs();
}  // namespace

void Renderer2D::PurgeTextures() {
  std::set<SDL_Texture*> distinct;  // the placeholder stands in for several keys
  for (auto& [k, t] : g_textures)
    if (t.tex) distinct.insert(t.tex);
  for (SDL_Texture* t : distinct) ReleaseTexture(t);
  FreeJobs();
  g_textures.clear();
  g_flat.clear();
  g_lastUse.clear();
  g_pictureUse.clear();
}

void Renderer2D::ReleaseTexture(SDL_Texture* t) {
  if (!t) return;
  if (g_recording) {
    g_doomed.push_back(t);
    return;
  }
  if (Uses(g_prev, t)) ForgetFrames();
  if (Uses(g_scroll.run, t)) ForgetScroll();
  if (Uses(g_groupPrev, t)) g_groupValid = false;
  ForgetFadedCopy(t);
  SDL_DestroyTexture(t);
}

bool Renderer2D::BeginGroup() {
  if (!g_r || !g_recording || g_inGroup || g_groupDrawn || SDL_GetRenderTarget(g_r)) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(g_r, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) return false;
  g_inGroup = true;
  g_groupFirstCmd = g_frame.cmds.size();
  g_groupFirstVert = g_frame.verts.size();
  return true;
}

bool Renderer2D::EndGroup(float alpha) {
  if (!g_inGroup) return false;
  g_inGroup = false;
  const size_t first = g_groupFirstCmd, firstVert = g_groupFirstVert;
  bool covers = false;
  if (first < g_frame.cmds.size()) {
    const DrawCmd& c = g_frame.cmds[first];
    const SDL_Rect screen{0, 0, g_w, g_h};
    covers = c.blend == SDL_BLENDMODE_NONE && !c.clipped && SDL_RectEquals(&c.box, &screen) &&
             c.area >= static_cast<float>(g_w) * static_cast<float>(g_h) - 0.5f;
  }
  if (covers && (!g_groupTex || g_groupW != g_w || g_groupH != g_h)) {
    FreeGroup();
    const Uint32 plain =
        TextureFormat() == SDL_PIXELFORMAT_ABGR8888 ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_XRGB8888;
    g_groupTex = SDL_CreateTexture(g_r, plain, SDL_TEXTUREACCESS_TARGET, g_w, g_h);
    g_groupW = g_groupTex ? g_w : 0;
    g_groupH = g_groupTex ? g_h : 0;
  }
  if (!covers || !g_groupTex) {
    g_frame.cmds.resize(first);
    g_frame.verts.resize(firstVert);
    return false;
  }
  g_group.clear();
  g_group.verts.assign(g_frame.verts.begin() + static_cast<long>(firstVert), g_frame.verts.end());
  for (size_t i = first; i < g_frame.cmds.size(); ++i) {
    DrawCmd c = g_frame.cmds[i];
    c.first -= firstVert;
    g_group.cmds.push_back(c);
  }
  g_frame.cmds.resize(first);
  g_frame.verts.resize(firstVert);
  bool same = g_groupValid && g_group.cmds.size() == g_groupPrev.cmds.size();
  for (size_t i = 0; same && i < g_group.cmds.size(); ++i) same = SameCmd(g_group, i, g_groupPrev, i);
  g_groupChanged = !same;
  if (g_groupChanged) ++g_groupVersion;
  g_groupDrawn = true;
  g_groupLastFrame = g_drawFrame;
  const auto a = static_cast<Uint8>(std::lround(mathf::Clamp01(alpha) * 255.0f));
  if (a == 0) return true;
  // One upright rectangle from its top-left corner, one texel per pixel (a copy on the
  // software back end).
  const float w = static_cast<float>(g_w), h = static_cast<float>(g_h);
  const SDL_Color col{255, 255, 255, a};
  SDL_Vertex tl{{0, 0}, col, {0, 0}}, tr{{w, 0}, col, {1, 0}}, br{{w, h}, col, {1, 1}}, bl{{0, h}, col, {0, 1}};
  DrawCmd cmd;
  cmd.tex = g_groupTex;
  cmd.blend = a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  cmd.first = g_frame.verts.size();
  cmd.count = 6;
  cmd.area = w * h;
  cmd.box = {0, 0, g_w, g_h};
  cmd.groupVersion = g_groupVersion;
  g_frame.verts.insert(g_frame.verts.end(), {tl, tr, br, tl, br, bl});
  g_frame.cmds.push_back(cmd);
  return true;
}

void Renderer2D::SetFrameCache(bool on) {
  g_cacheEnabled = on;
  if (!on) FreeCache();
}

void Renderer2D::SetScratchDrawing(bool on) {
  g_scratchEnabled = on;
  ForgetFrames();  // the cached picture was drawn the other way
}

int Renderer2D::frameCacheBuilds() { return g_cacheBuilds; }

int Renderer2D::frameCacheRepairs() { return g_cacheRepairs; }

int Renderer2D::frameCachedCommands() { return static_cast<int>(g_cachedCount); }

int Renderer2D::scrollingFrames() { return g_scrollingFrames; }

void Renderer2D::SetOutputFormat(uint32_t format) {
  if (format == g_outputFormat) return;
  g_outputFormat = format ? format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  FreeCache();
}

void Renderer2D::Detach() {
  if (g_r) TextDraw::Prune(true);
  PurgeTextures();
  FreeCache();
  FreeScroll();
  FreeGroup();
  FreeScratch();
  FreeShadeTile();
  for (auto& [t, copy] : g_fadedCopies)
    if (copy) SDL_DestroyTexture(copy);
  g_fadedCopies.clear();
  g_fadedUse.clear();
  g_frame.clear();
  g_r = nullptr;
}

SDL_Renderer* Renderer2D::renderer() { return g_r; }
int Renderer2D::outputWidth() { return g_w; }
int Renderer2D::outputHeight() { return g_h; }
int Renderer2D::rasterCount() { return g_rasters; }
bool Renderer2D::greyMode() { return g_grey; }
void Renderer2D::SetGreyMode(bool on) { g_grey = on; }

int Renderer2D::AddOverlayPass(std::function<void()> pass) {
  Passes().push_back(std::move(pass));
  return static_cast<int>(Passes().size()) - 1;
}

Color Renderer2D::Desaturate(Color c) {
  float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return {l, l, l, c.a};
}

namespace {
// The size and cache key of the raster TextureFor makes of an SVG picture at `scale`.
struct RasterSize {
  int w = 1, h = 1;
  std::string key;
};

RasterSize SizeFor(const Sprite& sprite, float scale, bool grey) {
  const std::string& file = sprite.file();
  const bool svg = IsSvg(file);
  float b = svg ? Bucket(scale) : 1.0f;
  RasterSize r;
  if (svg && FlatSvg(file, sprite.pixelSize())) b = 1.0f;
  if (svg) {
    Vec2 px = sprite.pixelSize();
    float longest = std::max(px.x, px.y) * b;
    if (longest > kMaxTextureSide) b *= kMaxTextureSide / longest;
    r.w = std::max(1, static_cast<int>(std::lround(px.x * b)));
    r.h = std::max(1, static_cast<int>(std::lround(px.y * b)));
  }
  r.key = file + "|" + std::to_string(r.w) + "x" + std::to_string(r.h) + (grey ? "|g" : "");
  return r;
}

// Rasters made over several frames, a band of rows at a time within a budget per frame, for a
// picture that grows while it animates (a pop-up opening): each larger size is made over the
// next frames and, meanwhile, the nearest raster of the same picture is drawn at the new size
// (a little softer, never half-drawn or wrong-sized). A size the animation has moved past is
// dropped; a job whose raster is needed with nothing to stand in for it is finished at once.
struct RasterJob {
  std::string key, file, backdrop;
  float backdropScale = 1;
  Vec2 declared;    // the picture's declared size in pixels
  float scale = 1;  // the rasteriser's scale of it
  int outW = 0, outH = 0;
  bool banded = false;  // false: made whole in one step
  SvgSplit svg;
  SDL_Surface* surf = nullptr;  // RGBA32, outW x outH, rows [0, done) made
  int done = 0;
  double msPerRow = 0;  // measured on its bands; 0: none yet
  long wanted = 0;      // the draw frame it was last asked for
  long created = 0;     // the draw frame it was made in
  long stepped = 0;     // the draw frame its last band was made in (or it was made)
  std::string standIn;  // the key of the raster drawn in its place when it was made
};
std::vector<RasterJob> g_jobs;
double g_jobMsPerFrame = 4.0;
constexpr int kMinBandRows = 8;
constexpr double kBusyFrameMs = 10;
constexpr long kStarveFrames = 30;
constexpr long kStandInFrames = 2;  // a stand-in job not asked for longer is dropped (the size moved on)

RasterJob* FindJob(const std::string& key) {
  for (RasterJob& j : g_jobs)
    if (j.key == key) return &j;
  return nullptr;
}

void FreeJob(RasterJob& j) {
  if (j.surf) SDL_FreeSurface(j.surf);
  j.surf = nullptr;
}

// A job for `sprite` at `size` (an SVG with a plain root element; others are made whole).
RasterJob NewJob(const Sprite& sprite, const RasterSize& size) {
  RasterJob j;
  j.key = size.key;
  j.file = sprite.file();
  j.backdrop = sprite.backdropFile();
  j.backdropScale = sprite.backdropScale();
  j.declared = sprite.pixelSize();
  // The rasteriser keeps the picture's proportions: the smaller of the two scales, and its
  // size rounded up (as IMG_LoadSizedSVG_RW makes it).
  j.scale = std::min(static_cast<float>(size.w) / j.declared.x, static_cast<float>(size.h) / j.declared.y);
  j.outW = static_cast<int>(std::ceil(j.declared.x * j.scale));
  j.outH = static_cast<int>(std::ceil(j.declared.y * j.scale));
  Vec2 declared;
  if (SvgDeclaredSize(j.file, declared) && declared.x == j.declared.x && declared.y == j.declared.y) {
    std::ifstream in(j.file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    j.banded = in.good() || in.eof() ? SplitSvg(text, j.declared, j.svg) : false;
  }
  return j;
}

// Makes the job's rows for up to `budgetMs` (at least one band); true when it is complete.
bool StepJob(RasterJob& j, double budgetMs) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  auto spent = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  if (!j.banded) {
    j.surf = Raster(j.file, j.outW, j.outH);
    j.done = j.outH;
    return true;
  }
  if (!j.surf) j.surf = SDL_CreateRGBSurfaceWithFormat(0, j.outW, j.outH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!j.surf) {
    j.banded = false;
    return StepJob(j, budgetMs);
  }
  do {
    const double left = budgetMs - spent();
    // The rows the time left allows: at least a band's worth, never past the last row (worked
    // out in double: a budget of "all of it" over a fast row is past int's range).
    const int remaining = j.outH - j.done;
    const double want = j.msPerRow > 0 ? left / j.msPerRow : 32.0;
    const int rows = static_cast<int>(std::min(std::max(want, double{kMinBandRows}), double(remaining)));
    const auto b0 = Clock::now();
    SDL_Surface* band = RasterBand(j.svg, j.declared, j.scale, j.outW, j.done, rows);
    SDL_Surface* rgba = band && band->format->format != SDL_PIXELFORMAT_RGBA32
                            ? SDL_ConvertSurfaceFormat(band, SDL_PIXELFORMAT_RGBA32, 0)
                            : band;
    if (!rgba || rgba->w != j.outW || rgba->h != rows) {
      // Not what a band should be: the picture is made whole instead.
      if (rgba && rgba != band) SDL_FreeSurface(rgba);
      if (band) SDL_FreeSurface(band);
      FreeJob(j);
      j.banded = false;
      return StepJob(j, budgetMs);
    }
    for (int y = 0; y < rows; ++y)
      std::memcpy(static_cast<Uint8*>(j.surf->pixels) + static_cast<size_t>(j.done + y) * j.surf->pitch,
                  static_cast<const Uint8*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                  static_cast<size_t>(j.outW) * 4);
    if (rgba != band) SDL_FreeSurface(rgba);
    SDL_FreeSurface(band);
    j.done += rows;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - b0).count();
    j.msPerRow = ms / rows;
  } while (j.done < j.outH && spent() < budgetMs);
  return j.done >= j.outH;
}

// The texture of raster `key` of `file` made from `surf` (freed here; null: it could not be
// rasterised, and a placeholder stands in), over its backdrop when it has one; kept in the cache.
Texture2D StoreRaster(const std::string& key, const std::string& file, SDL_Surface* surf, bool grey,
                      const std::string& backdrop, float backdropScale) {
  if (!surf) {
    if (g_reported.insert(file).second)
      Log::Error(file + ": cannot be drawn (" + IMG_GetError() + "); a placeholder stands in");
    Texture2D t = Placeholder();
    g_textures[key] = t;
    return t;
  }
  if (!backdrop.empty()) surf = OverBackdrop(surf, backdrop, backdropScale);
  ++g_rasters;
  bool solid = false;
  Texture2D t = MakeTexture(surf, grey, &solid);
  SDL_FreeSurface(surf);
  if (!t.tex && !solid) t = Placeholder();
  g_textures[key] = t;
  return t;
}

// Turns a complete job into its texture (as TextureFor would have made it).
Texture2D FinishJob(RasterJob& j) {
  SDL_Surface* surf = std::exchange(j.surf, nullptr);
  return StoreRaster(j.key, j.file, surf, false, j.backdrop, j.backdropScale);
}

// The raster of `file` (not grey) nearest in size to w x h that exists now, preferring larger ones.
const Texture2D* NearestRaster(const std::string& file, int w, int h, std::string* key) {
  const std::string prefix = file + "|";
  const Texture2D* best = nullptr;
  double bestCost = 1e30;
  for (auto it = g_textures.lower_bound(prefix);
       it != g_textures.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    int rw = 0, rh = 0;
    char tail = 0;
    if (std::sscanf(it->first.c_str() + prefix.size(), "%dx%d%c", &rw, &rh, &tail) != 2 || !it->second.tex) continue;
    const double ratio = std::log2(static_cast<double>(rw) * rh / (static_cast<double>(w) * h));
    const double cost = ratio < 0 ? -ratio * 1.5 : ratio;  // a smaller raster looks softer
    if (cost < bestCost) {
      bestCost = cost;
      best = &it->second;
      if (key) *key = it->first;
    }
  }
  return best;
}

// Advances the jobs within this frame's budget, when drawing the frame took less than
// kBusyFrameMs (`drawnMs`): a frame that is long already (a pop-up's entrance drawn in full)
// gets no more work, unless the first job has waited kStarveFrames.
void StepJobs(double drawnMs) {
  std::erase_if(g_jobs, [](RasterJob& j) {
    const bool stale = g_drawFrame - j.wanted > kStandInFrames;
    if (stale) FreeJob(j);
    return stale;
  });
  // A new size whose stand-in was asked for in the same frame is a second element drawing the
  // picture at another size, not an animation: made now, as it would have been when first drawn.
  for (size_t i = 0; i < g_jobs.size();) {
    RasterJob& j = g_jobs[i];
    if (j.created == g_drawFrame && g_lastUse[j.standIn].frame == g_drawFrame) {
      StepJob(j, 1e9);
      FinishJob(j);
      MarkRasterUsed(j.key, j.file);
      g_jobs.erase(g_jobs.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  if (g_jobs.empty() || (drawnMs > kBusyFrameMs && g_drawFrame - g_jobs[0].stepped <= kStarveFrames)) return;
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (size_t i = 0; i < g_jobs.size();) {
    g_jobs[i].stepped = g_drawFrame;
    const double left = g_jobMsPerFrame - std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (left <= 0 && i > 0) break;  // (at least one band a frame)
    RasterJob& j = g_jobs[i];
    if (!StepJob(j, left)) break;
    FinishJob(j);
    MarkRasterUsed(j.key, j.file);
    g_jobs.erase(g_jobs.begin() + static_cast<long>(i));
  }
}

void FreeJobs() {
  for (RasterJob& j : g_jobs) FreeJob(j);
  g_jobs.clear();
}
}  // namespace

Texture2D Renderer2D::TextureFor(const Sprite* sprite, float scale, bool grey) {
  if (!g_r) return {};
  if (!sprite) return {};
  if (sprite->placeholder()) return Placeholder();
  const std::string& file = sprite->file();
  if (file.empty()) return {};  // a picture made in code: plain white
  const RasterSize size = SizeFor(*sprite, scale, grey);
  const std::string& key = size.key;
  std::string picture = grey ? file + "|g" : file;
  g_pictureUse[picture] = g_drawFrame;
  MarkRasterUsed(key, picture);
  if (auto it = g_textures.find(key); it != g_textures.end()) return it->second;
  const bool svg = IsSvg(file);
  if (RasterJob* job = FindJob(key)) {
    job->wanted = g_drawFrame;
    // The stand-in is in use while it stands in, so the idle rules keep it until the job is
    // done (not in the job's first frame, where a use of it means a second element; see StepJobs).
    std::string standInKey;
    if (const Texture2D* standIn = NearestRaster(file, size.w, size.h, &standInKey)) {
      if (job->created != g_drawFrame) MarkRasterUsed(standInKey, file);
      return *standIn;
    }
    // Needed now: the rest of it is made in this frame.
    StepJob(*job, 1e9);
    Texture2D t = FinishJob(*job);
    g_jobs.erase(g_jobs.begin() + (job - g_jobs.data()));
    return t;
  }
  // A larger size of a picture drawn smaller in the last frames (it grows, as a pop-up does when
  // it opens): made over the next frames, the nearest raster drawn meanwhile. (A picture that
  // shrinks is made at once: its last raster would stand in sharp, and the swap when the new one
  // is ready would redraw a scene at rest for nothing.)
  if (svg && !grey && g_recording) {
    std::string standInKey;
    if (const Texture2D* standIn = NearestRaster(file, size.w, size.h, &standInKey);
        standIn && standIn->width < size.w && g_drawFrame - g_lastUse[standInKey].frame <= kStandInFrames) {
      RasterJob j = NewJob(*sprite, size);
      j.wanted = j.created = j.stepped = g_drawFrame;
      j.standIn = standInKey;
      const Texture2D t = *standIn;
      g_jobs.push_back(std::move(j));
      return t;
    }
  }

  // The grey copy is made once from the colour raster of the same size.
  return StoreRaster(key, file, Raster(file, size.w, size.h), grey, sprite->backdropFile(), sprite->backdropScale());
}

int Renderer2D::rastersUnderWay() { return static_cast<int>(g_jobs.size()); }

void Renderer2D::SetRasterBudget(double ms) { g_jobMsPerFrame = std::max(0.0, ms); }

void Renderer2D::Triangles(const Texture2D& t, const std::vector<Vertex2D>& verts) {
  if (!g_r || verts.size() < 3) return;
  static std::vector<SDL_Vertex> v;
  v.resize(verts.size());
  const float H = static_cast<float>(g_h);
  bool opaque = t.opaque;
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vertex2D& s = verts[i];
    Color c = g_grey ? Desaturate(s.color) : s.color;
    auto to8 = [](float f) { return static_cast<Uint8>(std::lround(mathf::Clamp01(f) * 255.0f)); };
    v[i].position = {s.pos.x, H - s.pos.y};
    v[i].color = {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
    v[i].tex_coord = {s.uv.x, 1.0f - s.uv.y};
    opaque = opaque && v[i].color.a == 255;
  }
  // Opaque texels under opaque colours need no blending; untextured triangles blend by the
  // renderer's draw mode, likewise none for opaque colours.
  SDL_BlendMode blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (!t.tex && std::all_of(v.begin(), v.end(), [](const SDL_Vertex& x) { return x.color.a == 255; }))
    blend = SDL_BLENDMODE_NONE;
  const std::vector<SDL_Vertex>* out = &v;
  bool fadedCopy = false;
  bool scaled = false;  // some part drawn by triangles
  bool quads = true;    // upright quads only
  static std::vector<SDL_Vertex> split;
  if (g_software) {
    split.clear();
    // An opaque picture in one faded colour, all of it copied one to one: see FadedCopyOf.
    fadedCopy =
        t.tex && t.opaque && blend == SDL_BLENDMODE_BLEND &&
        std::all_of(v.begin(), v.end(),
                    [](const SDL_Vertex& x) { return std::memcmp(&x.color, &v[0].color, sizeof(SDL_Color)) == 0; }) &&
        v[0].color.r == 255 && v[0].color.g == 255 && v[0].color.b == 255 && v[0].color.a > 0;
    for (size_t i = 0; i + 2 < v.size();) {
      if (i + 5 < v.size() && IsAxisAlignedQuad(&v[i])) {
        // Untextured triangles interpolate no texture coordinates: only the copy needs splitting.
        if (EmitExactRect(&v[i], t.tex ? t.width : 0, t.height, split)) {
          i += 6;
          continue;
        }
        fadedCopy = false;
        scaled = true;
        if (t.tex)
          SplitQuad(&v[i], split);
        else
          split.insert(split.end(), v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 6);
        i += 6;
        continue;
      }
      fadedCopy = false;
      scaled = true;
      quads = false;
      if (t.tex)
        SplitLarge(v[i], v[i + 1], v[i + 2], split);
      else
        split.insert(split.end(), {v[i], v[i + 1], v[i + 2]});
      i += 3;
    }
    out = &split;
  }
  const bool oneColour = std::all_of(v.begin(), v.end(), [](const SDL_Vertex& x) {
    return std::memcmp(&x.color, &v[0].color, sizeof(SDL_Color)) == 0;
  });
  const bool exactRects = g_software && !t.tex && !scaled && oneColour && split.size() % 6 == 0;
  const bool fill = exactRects && blend == SDL_BLENDMODE_NONE;
  const bool shade = exactRects && blend == SDL_BLENDMODE_BLEND && v[0].color.a > 0;
  // Through the scratch picture: one colour, and every position a pixel in the output's range
  // (the box then holds what the triangles touch).
  scaled = scaled && t.tex && std::all_of(v.begin(), v.end(), [](const SDL_Vertex& x) {
             return std::memcmp(&x.color, &v[0].color, sizeof(SDL_Color)) == 0 && std::fabs(x.position.x) < 1e6f &&
                    std::fabs(x.position.y) < 1e6f;
           });
  // Upright quads that fit in the scratch picture go there unsplit, as rectangles.
  bool rects = scaled && quads && g_scratchEnabled && v.size() % 6 == 0;
  if (rects) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const SDL_Vertex& x : v) {
      x0 = std::min(x0, x.position.x), y0 = std::min(y0, x.position.y);
      x1 = std::max(x1, x.position.x), y1 = std::max(y1, x.position.y);
    }
    rects = x1 - x0 < static_cast<float>(kRectsMaxW) - 2 && y1 - y0 < static_cast<float>(kRectsMaxH) - 2;
    // Larger commands go there quad by quad, each quad within the largest stretch.
    if (!rects)
      rects = std::all_of(v.begin(), v.end(), [&](const SDL_Vertex& x) {
        const SDL_Vertex& corner = v[static_cast<size_t>(&x - v.data()) / 6 * 6];  // its quad's first
        return std::fabs(x.position.x - corner.position.x) < static_cast<float>(kQuadMaxW) - 2 &&
               std::fabs(x.position.y - corner.position.y) < static_cast<float>(kQuadMaxH) - 2;
      });
  }
  if (rects) {
    out = &v;
    scaled = false;
  }
  DrawCmd cmd;
  cmd.tex = t.tex;
  cmd.blend = blend;
  cmd.fadedCopy = fadedCopy;
  cmd.scaled = scaled;
  cmd.rects = rects;
  cmd.fill = fill;
  cmd.shade = shade;
  cmd.clipped = g_clipped;
  cmd.clip = g_clipRect;
  cmd.count = out->size() / 3 * 3;
  if (!g_recording) {
    g_outputKept = g_outputDrawn = false;  // drawn over the output outside a frame
    cmd.scaled = cmd.rects = false;        // no box is measured
    if (rects) {                           // the quads as triangles, split as above
      split.clear();
      for (size_t i = 0; i + 5 < v.size(); i += 6)
        if (!EmitExactRect(&v[i], t.width, t.height, split)) SplitQuad(&v[i], split);
      out = &split;
      cmd.count = out->size() / 3 * 3;
    }
    std::vector<SDL_Vertex> once(out->begin(), out->begin() + static_cast<long>(cmd.count));
    Draw(cmd, once);
    return;
  }
  cmd.first = g_frame.verts.size();
  g_frame.verts.insert(g_frame.verts.end(), out->begin(), out->begin() + static_cast<long>(cmd.count));
  Measure(cmd, g_frame.verts);
  if (cmd.count > 0) g_frame.cmds.push_back(cmd);
}

void Renderer2D::SetClip(const Rect* r) {
  if (!g_r) return;
  g_clipped = r != nullptr;
  if (r) {
    int x0 = static_cast<int>(std::floor(r->x)), x1 = static_cast<int>(std::ceil(r->x + r->width));
    int y0 = static_cast<int>(std::floor(r->y)), y1 = static_cast<int>(std::ceil(r->y + r->height));
    g_clipRect = {x0, g_h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (g_clipRect.w == 0 || g_clipRect.h == 0) g_clipRect = {-10, -10, 1, 1};  // an empty clip hides everything
  }
  if (!g_recording) SDL_RenderSetClipRect(g_r, g_clipped ? &g_clipRect : nullptr);
}

namespace {
void PruneIdleTextures() {
  for (auto it = g_pictureUse.begin(); it != g_pictureUse.end();)
    it = g_drawFrame - it->second > kTextureIdleFrames ? g_pictureUse.erase(it) : std::next(it);
  auto ph = g_textures.find("#placeholder");
  SDL_Texture* placeholder = ph != g_textures.end() ? ph->second.tex : nullptr;
  auto release = [&](const std::string& key) {
    if (auto t = g_textures.find(key); t != g_textures.end()) {
      if (t->second.tex && t->second.tex != placeholder) Renderer2D::ReleaseTexture(t->second.tex);
      g_textures.erase(t);
    }
    g_lastUse.erase(key);
  };
  // (last use, key) of the rasters idle for a while, longest idle first.
  std::vector<std::pair<long, std::string>> idle;
  int64_t idleBytes = 0;
  for (const auto& [key, use] : g_lastUse) {
    // The placeholder is shared by every key that failed; it stays.
    if (key == "#placeholder" || g_drawFrame - use.frame <= kTextureShortIdleFrames) continue;
    idle.emplace_back(use.frame, key);
    if (auto t = g_textures.find(key); t != g_textures.end() && t->second.tex != placeholder)
      idleBytes += int64_t{t->second.width} * t->second.height * 4;
  }
  std::sort(idle.begin(), idle.end());
  const int64_t budget = int64_t{g_w} * g_h * 4;
  for (const auto& [last, key] : idle) {
    const auto use = g_lastUse.find(key);
    const auto picture = use != g_lastUse.end() ? g_pictureUse.find(use->second.picture) : g_pictureUse.end();
    const bool superseded = picture != g_pictureUse.end() && picture->second > last;
    if (!superseded && g_drawFrame - last <= kTextureIdleFrames && idleBytes <= budget) continue;
    if (auto t = g_textures.find(key); t != g_textures.end() && t->second.tex != placeholder)
      idleBytes -= int64_t{t->second.width} * t->second.height * 4;
    release(key);
  }
}
}  // namespace

void Renderer2D::DrawFrame(int w, int h) {
  if (!g_r) return;
  g_w = w;
  g_h = h;
  std::vector<Camera*> cams;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    for (auto* c : go->GetComponents<Camera>())
      if (c->enabled()) cams.push_back(c);
    return true;
  });
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // The colour the frame was cleared with, for the cached picture's own clear.
  Uint8 cr = 0, cg = 0, cb = 0, ca = 255;
  SDL_GetRenderDrawColor(g_r, &cr, &cg, &cb, &ca);
  const auto drawStart = std::chrono::steady_clock::now();
  g_frame.clear();
  g_recording = true;
  g_groupDrawn = false;
  for (Camera* c : cams) c->Render();
  g_grey = false;
  SetClip(nullptr);
  for (auto& p : Passes()) p();
  SetClip(nullptr);
  if (g_inGroup) EndGroup(1);  // a pass that left its group open
  g_recording = false;
  Present(cr, cg, cb, ca);
  std::swap(g_prev, g_frame);
  for (SDL_Texture* t : g_doomed) ReleaseTexture(t);
  g_doomed.clear();
  StepJobs(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count());
  if (g_groupTex && !g_groupDrawn && g_drawFrame - g_groupLastFrame > kGroupIdleFrames) FreeGroup();
  if (g_scratch && g_drawFrame - g_scratchLastFrame > kScratchIdleFrames) FreeScratch();
  if (g_scroll.ring && g_drawFrame - g_scroll.lastFrame > kScratchIdleFrames) FreeScroll();
  if (g_shadeTile && g_drawFrame - g_shadeLastFrame > kScratchIdleFrames) FreeShadeTile();
  SDL_RenderSetClipRect(g_r, nullptr);
  SDL_SetRenderDrawColor(g_r, cr, cg, cb, ca);
  SDL_RenderFlush(g_r);
  static int frames = 0;
  if (++frames % 120 == 0) TextDraw::Prune();
  if (++g_drawFrame % 10 == 0) {
    PruneIdleTextures();
    PruneIdleFadedCopies();
  }
}

}  // namespace engine

namespace engine {

void SlicedQuads(const Rect& r, const float border[4], const float uvBorder[4], std::vector<LocalQuad>& out) {
  float l = border[0], b = border[1], rr = border[2], t = border[3];
  if (l + rr > r.width && l + rr > 0) {
    float k = r.width / (l + rr);
    l *= k;
    rr *= k;
  }
  if (b + t > r.height && b + t > 0) {
    float k = r.height / (b + t);
    b *= k;
    t *= k;
  }
  const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
  const float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
  const float us[4] = {0, uvBorder[0], 1 - uvBorder[2], 1};
  const float vs[4] = {0, uvBorder[1], 1 - uvBorder[3], 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      out.push_back({{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}});
    }
}

void TiledQuads(const Rect& r, Vec2 tile, std::vector<LocalQuad>& out) {
  if (tile.x <= 0 || tile.y <= 0 || r.width <= 0 || r.height <= 0) return;
  // Very small tiles would make a huge mesh; past 4096 tiles draw one stretched copy.
  if ((r.width / tile.x) * (r.height / tile.y) > 4096) {
    out.push_back({r.min(), r.max(), {0, 0}, {1, 1}});
    return;
  }
  for (float y = r.y; y < r.y + r.height - 1e-5f; y += tile.y) {
    float y1 = std::min(y + tile.y, r.y + r.height);
    for (float x = r.x; x < r.x + r.width - 1e-5f; x += tile.x) {
      float x1 = std::min(x + tile.x, r.x + r.width);
      out.push_back({{x, y}, {x1, y1}, {0, 0}, {(x1 - x) / tile.x, (y1 - y) / tile.y}});
    }
  }
}

void EmitQuads(const std::vector<LocalQuad>& quads, const Mat2x3& m, Color color, bool flipX, bool flipY,
               std::vector<Vertex2D>& out) {
  for (const LocalQuad& q : quads) {
    Vec2 uv0 = q.uvMin, uv1 = q.uvMax;
    if (flipX) uv0.x = 1 - uv0.x, uv1.x = 1 - uv1.x;
    if (flipY) uv0.y = 1 - uv0.y, uv1.y = 1 - uv1.y;
    Vertex2D a{m.Apply(q.min), uv0, color};
    Vertex2D b{m.Apply({q.max.x, q.min.y}), {uv1.x, uv0.y}, color};
    Vertex2D c{m.Apply(q.max), uv1, color};
    Vertex2D d{m.Apply({q.min.x, q.max.y}), {uv0.x, uv1.y}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

}  // namespace engine
