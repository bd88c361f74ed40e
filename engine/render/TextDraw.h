// Text for the drawing layer: fonts (DejaVu Sans unless a setting says otherwise) found in the
// font folder through the content's family -> file table fonts.json, else through fontconfig
// (desktop builds; the web build ships its fonts and has no fontconfig), opened with SDL_ttf, UTF-8 line breaking and
// line textures cached per owner, so a label that does not change costs no text rendering per frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer2D.h"

namespace engine {

struct TextLayout {
  std::vector<std::string> lines;
  std::vector<int> widths;  // pixels
  int lineHeight = 0;       // pixels between baselines
  int pixelSize = 0;
  int maxWidth() const;
  int height() const { return lineHeight * static_cast<int>(lines.size()); }
};

class TextDraw {
 public:
  // The font family used when a text names none: "DejaVu Sans", or the PINWOOD_FONT
  // environment setting (a family or a font file).
  static void SetDefaultFont(const std::string& familyOrFile);
  static const std::string& defaultFont();
  // The folder of font files fonts.json names: the web package's /fonts; on desktop the
  // system's DejaVu folder when the build found it (no fontconfig start for the usual
  // families); empty: none.
  static void SetFontFolder(const std::filesystem::path& dir);
  static const std::filesystem::path& fontFolder();
  // A font file for a family name or a file path (absolute, or under the resources folder).
  // A family is first looked up in content/fonts.json
  //   {"families": {"DejaVu Sans": {"regular": "DejaVuSans.ttf", "bold": "DejaVuSans-Bold.ttf"}},
  //    "glyphs": "U+0020-007E,..."}   (the characters a shipped cut of the fonts keeps)
  // and taken from the font folder when that holds the file. Empty with one diagnostic when
  // nothing is found.
  static std::string FindFontFile(const std::string& familyOrFile, bool bold);

  // Breaks `text` into lines at '\n' and, when wrapWidth > 0, at spaces so no line is wider
  // (a single word wider than that is broken between characters). Sizes in pixels.
  // False when no font could be opened (layout is empty).
  static bool Layout(const std::string& text, const std::string& font, bool bold, int pixelSize, int wrapWidth,
                     TextLayout& out);

  // The characters of UTF-8 `text` that the font (as Layout would open it) has no glyph for,
  // each once, in order of appearance; every character when no font can be opened. Line
  // breaks and other control characters are not drawn and never count as missing.
  static std::u32string MissingGlyphs(const std::string& text, const std::string& font, bool bold);

  // The line textures of `layout` for `owner`, made when the key changes and kept otherwise.
  static const std::vector<Texture2D>& Lines(const void* owner, const std::shared_ptr<bool>& ownerAlive,
                                             const std::string& font, bool bold, const TextLayout& layout);
  // Forget textures of owners that are gone; frees everything with `all`.
  static void Prune(bool all = false);
  static int renderCount();  // line textures made so far
};

}  // namespace engine
