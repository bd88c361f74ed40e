// The drawing back end over an SDL_Renderer: picture textures (SVG rasterised at the size
// the screen needs, PNG as is, desaturated copies for grey mode, a magenta placeholder),
// textured triangles in screen pixels (origin lower-left, y up), clipping, and the frame:
// every camera in depth order, then the overlay passes (the UI canvases). A frame is recorded
// and drawn at its end, its unchanged first part from a cached picture (see SetFrameCache).
//
// The app runner attaches the renderer once (Attach installs App::drawHook and
// Input::worldToScreen); tests attach a software renderer of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Sprite;

struct Vertex2D {
  Vec2 pos;  // screen pixels, origin lower-left, y up
  Vec2 uv;   // 0..1 of the picture, from its lower-left
  Color color;
};

// A texture of a picture at one rasterisation size.
struct Texture2D {
  SDL_Texture* tex = nullptr;  // null: draw untextured (white, tinted by vertex colours)
  int width = 0, height = 0;
  // Every texel has full alpha: drawn with opaque vertex colours it needs no blending (the
  // same pixels, far cheaper on the software renderer).
  bool opaque = false;
};

class Renderer2D {
 public:
  // Starts drawing into `r` and installs the frame hooks. Frees what a previous renderer had.
  static void Attach(SDL_Renderer* r);
  // Frees every texture (call before the SDL renderer is destroyed).
  static void Detach();
  static SDL_Renderer* renderer();

  // Draws one frame: cameras by depth (each clears with its colour when asked), then the
  // overlay passes in their order. `w`, `h`: output size in pixels. Every pixel of the output
  // is drawn; what no command covers gets the renderer's draw colour as it is at the call. On
  // an output that keeps its pixels (a windowless software renderer) the frame may be drawn
  // over the previous one, so nothing else should draw on the output between two frames.
  static void DrawFrame(int w, int h);
  // Output size of the frame being drawn (or last drawn).
  static int outputWidth();
  static int outputHeight();

  // Overlay passes run after the world (the UI registers one). Returns its index.
  static int AddOverlayPass(std::function<void()> pass);

  // The texture of `sprite` rasterised at `scale` screen pixels per picture pixel (SVG only;
  // sizes are bucketed so small changes of scale reuse one texture). Null sprite: white.
  // `grey`: the desaturated copy. Placeholders and unreadable pictures give the magenta texture.
  // A picture that is plain opaque white gives no texture: it is drawn untextured (the same pixels).
  // While a picture grows (a larger size asked for in a frame after a smaller one was drawn,
  // as a pop-up opens), the larger raster is made over the next frames a band of rows at a time,
  // and the nearest raster of the picture is returned meanwhile (drawn at the asked size).
  static Texture2D TextureFor(const Sprite* sprite, float scale, bool grey);
  // Draws triangles (three vertices each) with `t`, or untextured when it has no texture.
  // Vertex colours tint the picture; grey mode desaturates them.
  static void Triangles(const Texture2D& t, const std::vector<Vertex2D>& verts);

  // A fading group drawn as one picture: BeginGroup starts it (false when one was drawn in this
  // frame already or no frame is being recorded); the commands until EndGroup are the group's
  // content at full alpha. When its first command covers the screen with opaque pixels, the
  // content is drawn (again only when it changed) into a picture of the output's size, and that
  // picture is drawn faded by `alpha` in place of the commands: one blended copy instead of
  // several full-screen blends. Otherwise EndGroup drops the commands and returns false: the
  // caller draws the content again with the alpha on every element.
  static bool BeginGroup();
  static bool EndGroup(float alpha);

  // Clipping in screen pixels (y up); null turns it off.
  static void SetClip(const Rect* r);
  // Grey mode of the camera drawing now: colours and textures are desaturated.
  static bool greyMode();
  static void SetGreyMode(bool on);

  // Rasters being made over several frames (pictures that grow while they animate: see
  // TextureFor). Tests and benchmarks.
  static int rastersUnderWay();
  // The time in ms each frame may spend on them (4 by default; at least one band of rows is made
  // a frame).
  static void SetRasterBudget(double ms);

  // Frees every cached picture texture; they are made again when next drawn (after a scene
  // change that leaves many pictures unused, for example).
  static void PurgeTextures();
  // Number of rasterisations made so far (for tests and benchmarks of the cache).
  static int rasterCount();

  // Destroys a texture drawn through Triangles (after the frame being drawn, if one is): the
  // frame cache must not take a new texture at the same address for the old one.
  static void ReleaseTexture(SDL_Texture* t);
  // The frame cache (on by default): the first commands of a frame that are the same as in
  // the last frames are kept drawn in a texture of the output's size and copied, and only the
  // rest is drawn again. Off: every frame is drawn in full.
  static void SetFrameCache(bool on);
  // Scaled pictures in one colour drawn through a scratch picture on the software back end (on
  // by default; the same pixels within 2/255 per channel, several times faster). Off: straight
  // as triangles.
  static void SetScratchDrawing(bool on);
  // The pixel format of the output (an SDL_PixelFormatEnum; 0: unknown), for the cached picture.
  static void SetOutputFormat(uint32_t format);
  // How often the cached picture was drawn from scratch (tests and benchmarks).
  static int frameCacheBuilds();
  // How often the cached picture was drawn again only where its commands changed (tests and
  // benchmarks).
  static int frameCacheRepairs();
  // Commands drawn from the cached picture in the last frame (tests and benchmarks).
  static int frameCachedCommands();
  // How many frames were drawn with a scrolling layer from its picture (on the software back
  // end, with the frame cache on): a run of commands that moved by one offset, the first opaque
  // over the whole screen (a map dragged), is kept drawn in a picture that wraps at its edges;
  // a frame copies it out at the offset rounded to whole pixels, draws into it only the band
  // the move uncovered and draws the later commands over it. The first frame the layer stands
  // still is drawn in full, as a frame is without it (tests and benchmarks).
  static int scrollingFrames();

  static Color Desaturate(Color c);
};

// A rectangle of a drawing in local units with the part of the picture it shows.
struct LocalQuad {
  Vec2 min, max;      // local units
  Vec2 uvMin, uvMax;  // 0..1 of the picture
};

// Nine-slice: `r` cut by `border` (left, bottom, right, top, local units; shrunk evenly when
// they do not fit) with the picture's border fractions `uvBorder`.
void SlicedQuads(const Rect& r, const float border[4], const float uvBorder[4], std::vector<LocalQuad>& out);
// The picture repeated from the lower-left corner of `r` at `tile` local units; the last row
// and column show part of the picture.
void TiledQuads(const Rect& r, Vec2 tile, std::vector<LocalQuad>& out);
// Appends two triangles per quad, mapped to screen by `toScreen`; flips mirror the picture.
void EmitQuads(const std::vector<LocalQuad>& quads, const Mat2x3& toScreen, Color color, bool flipX, bool flipY,
               std::vector<Vertex2D>& out);

}  // namespace engine
