/*
 * Finds fonts, breaks text into lines and turns the lines into textures. Layout measures and wraps
 * text, and Lines renders the result, keeping one block of textures per owner until its text,
 * font, size or renderer changes. Both go through OpenFont, which resolves a name with
 * FindFontFile and keeps the opened fonts. These caches and the set of errors already reported are
 * globals without a lock, so calls belong on one thread. Prune releases blocks whose owners are
 * gone or, when asked for everything, the fonts too.
 */
#include "engine/render/TextDraw.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {
// The default family; PINWOOD_FONT (a family or a font file) overrides it.
std::string InitialFont() {
  // A variable that is set but empty counts as unset.
  const char* env = std::getenv("PINWOOD_FONT");
  return env && *env ? env : "DejaVu Sans";
}
std::string g_default = InitialFont();
std::map<std::string, std::string> g_files;  // family|bold -> file
// Keyed by file and pixel size, so two family names that resolve to one file share a font. A null
// marks a file that could not be opened.
std::map<std::pair<std::string, int>, TTF_Font*> g_fonts;
// Holds font keys, file paths and the marker "#ttf", so that a failure met on each frame is logged
// once.
std::set<std::string> g_reported;
int g_renders = 0;
#ifdef PINWOOD_FONT_DIR
std::filesystem::path g_fontDir = PINWOOD_FONT_DIR;
#else
std::filesystem::path g_fontDir;
#endif

// The shipped file of a family from the content's fonts.json, in the font folder; empty when
// there is no folder, the table does not name the family, or the file is missing.
std::filesystem::path g_tableFrom;  // the fonts.json read into g_table
nlohmann::json g_table;

std::string ShippedFontFile(const std::string& family, bool bold) {
  if (g_fontDir.empty()) return "";
  nlohmann::json& table = g_table;
  std::filesystem::path file = Resources::ContentDir() / "fonts.json";
  // The table is read again when the content folder changes. The path is stored before reading, so
  // a missing or malformed file is not retried on each lookup.
  if (file != g_tableFrom) {
    g_tableFrom = file;
    table = nlohmann::json::object();
    std::error_code ec;
    nlohmann::json j;
    if (std::filesystem::exists(file, ec) && ReadJsonFile(file, j)) {
      if (j.is_object() && j.contains("families") && j["families"].is_object())
        table = j["families"];
      else
        Log::Error(file.string() + ": expected {\"families\": {FAMILY: {\"regular\": FILE, \"bold\": FILE}}}");
    }
  }
  auto it = table.find(family);
  if (it == table.end() || !it->is_object()) return "";
  const char* style = bold ? "bold" : "regular";
  // A family without a bold file falls back to its regular one.
  std::string name = it->value(style, it->value("regular", std::string()));
  if (name.empty()) return "";
  std::error_code ec;
  std::filesystem::path p = g_fontDir / name;
  return std::filesystem::exists(p, ec) ? p.string() : "";
}

// The textures of one owner's text, with what they were made from. `alive` expires with the owner,
// which tells a new object at the same address from the old one.
struct Cached {
  std::weak_ptr<bool> alive;
  std::string key;
  std::vector<Texture2D> lines;
  SDL_Renderer* renderer = nullptr;
};
std::map<const void*, Cached> g_blocks;

void Free(Cached& c) {
  // Empty lines have an entry without a texture, hence the test.
  for (auto& t : c.lines)
    if (t.tex) Renderer2D::ReleaseTexture(t.tex);
  c.lines.clear();
}

// Tries the named font, then the default one, and returns null when neither yields a font file or
// the file found cannot be opened. The font belongs to g_fonts, so callers must not close it.
TTF_Font* OpenFont(const std::string& font, bool bold, int px) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (g_reported.insert("#ttf").second) Log::Error(std::string("text: SDL_ttf could not start: ") + TTF_GetError());
    return nullptr;
  }
  std::string file = TextDraw::FindFontFile(font.empty() ? g_default : font, bold);
  if (file.empty() && !font.empty()) file = TextDraw::FindFontFile(g_default, bold);
  if (file.empty()) return nullptr;
  auto key = std::make_pair(file, px);
  if (auto it = g_fonts.find(key); it != g_fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f && g_reported.insert(file).second) Log::Error("text: cannot open font " + file + ": " + TTF_GetError());
  // Failures are stored too, so the file is not tried again until Prune(true) empties the map.
  g_fonts[key] = f;
  return f;
}

// Byte length of the UTF-8 character starting at s[i].
size_t CharLen(const std::string& s, size_t i) {
  // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so 2 bytes. A byte that cannot
  // start a character counts as 1, which keeps callers moving forward, and the final min stops at
  // the end of the string. Needs i < s.size().
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return std::min(n, s.size() - i);
}

// The code point of the UTF-8 character of byte length n starting at s[i]; U+FFFD when malformed.
char32_t Decode(const std::string& s, size_t i, size_t n) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  char32_t c = b(0);
  if (n == 1) return c < 0x80 ? c : 0xFFFD;
  // Drops the length bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
  // 0xE9.
  c &= (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b(k) & 0x3F);
  }
  return c;
}

int Width(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}
}  // namespace

int TextLayout::maxWidth() const {
  int m = 0;
  for (int w : widths) m = std::max(m, w);
  return m;
}

// Forgets the resolved files, the table's origin and the reported errors, so that names are looked
// up afresh in the new folder. Opened fonts stay usable because they are keyed by file, not by
// name.
void TextDraw::SetFontFolder(const std::filesystem::path& dir) {
  g_fontDir = dir;
  g_files.clear();
  g_tableFrom.clear();
  g_reported.clear();
}
const std::filesystem::path& TextDraw::fontFolder() { return g_fontDir; }

// An empty name selects DejaVu Sans and does not consult PINWOOD_FONT again.
void TextDraw::SetDefaultFont(const std::string& f) { g_default = f.empty() ? "DejaVu Sans" : f; }
const std::string& TextDraw::defaultFont() { return g_default; }
int TextDraw::renderCount() { return g_renders; }

// A name ending in a font extension is taken as a file; other names go to the shipped table first
// and then, outside Emscripten, to fontconfig. The answer is remembered, including an empty one.
std::string TextDraw::FindFontFile(const std::string& name, bool bold) {
  std::string key = name + (bold ? "|b" : "|r");
  if (auto it = g_files.find(key); it != g_files.end()) return it->second;
  std::string found;
  namespace fs = std::filesystem;
  std::error_code ec;
  auto lower = name;
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  bool isFile = lower.ends_with(".ttf") || lower.ends_with(".otf") || lower.ends_with(".ttc");
  if (isFile) {
    fs::path p = name;
    // Relative font files are looked up under the resources folder, not the working directory.
    if (p.is_relative()) p = Resources::ResourcesDir() / p;
    if (fs::exists(p, ec)) found = p.string();
  } else if (std::string shipped = ShippedFontFile(name, bold); !shipped.empty()) {
    found = shipped;
  }
#ifndef __EMSCRIPTEN__
  else if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (pat) {
      if (bold) FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
      // fontconfig expects both substitution steps before a match. It returns the closest font it
      // has, so an unknown family can still yield a file of another one.
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult res;
      if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
        FcChar8* file = nullptr;
        // The string belongs to the pattern `m`, so it is copied into `found` before `m` is
        // destroyed.
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file)
          found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(m);
      }
      FcPatternDestroy(pat);
    }
  }
#endif
  if (found.empty() && g_reported.insert(key).second)
    Log::Error("text: no font found for '" + name + "'" + (isFile ? "" : " (fonts.json, fontconfig)") +
               "; text is not drawn");
  g_files[key] = found;
  return found;
}

// Lists missing characters once each, in order of first appearance. Without a font, every
// character tested counts as missing.
std::u32string TextDraw::MissingGlyphs(const std::string& text, const std::string& font, bool bold) {
  TTF_Font* f = OpenFont(font, bold, 32);
  std::u32string missing;
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLen(text, i);
    char32_t c = Decode(text, i, n);
    i += n;
    // Control characters such as line breaks and tabs are not expected to have glyphs.
    if (c < 0x20 || c == 0x7F) continue;
    bool has = f && TTF_GlyphIsProvided32(f, c);
    if (!has && missing.find(c) == std::u32string::npos) missing.push_back(c);
  }
  return missing;
}

// On failure `out` is left with no lines, but with pixelSize set.
bool TextDraw::Layout(const std::string& text, const std::string& font, bool bold, int px, int wrapWidth,
                      TextLayout& out) {
  out = {};
  out.pixelSize = px;
  TTF_Font* f = OpenFont(font, bold, std::max(1, px));
  if (!f) return false;
  out.lineHeight = TTF_FontLineSkip(f);
  auto push = [&](const std::string& line) {
    out.lines.push_back(line);
    out.widths.push_back(Width(f, line));
  };
  size_t start = 0;
  // The <= lets an empty text give one empty line, and "a\n" give "a" and an empty line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (wrapWidth <= 0 || Width(f, para) <= wrapWidth) {
      push(para);
    } else {
      // Greedy: words while they fit; an overlong word is split between characters.
      std::string line;
      size_t i = 0;
      while (i < para.size()) {
        size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        i = sp == std::string::npos ? para.size() : sp + 1;
        // While the line is empty the word is taken without a space, so leading spaces of a
        // wrapped paragraph vanish.
        std::string candidate = line.empty() ? word : line + " " + word;
        if (Width(f, candidate) <= wrapWidth) {
          line = candidate;
          continue;
        }
        if (!line.empty()) push(line);
        line.clear();
        while (Width(f, word) > wrapWidth) {
          size_t cut = 0;
          while (cut < word.size()) {
            size_t n = CharLen(word, cut);
            // At least one character is taken even if it is wider than wrapWidth; otherwise the
            // word would not get shorter and the loop would not end.
            if (cut > 0 && Width(f, word.substr(0, cut + n)) > wrapWidth) break;
            cut += n;
          }
          push(word.substr(0, cut));
          word = word.substr(cut);
        }
        // The rest of a split word begins the next line, and following words may still join it.
        line = word;
      }
      push(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return true;
}

// The reference points into the cache and holds until this owner's block is remade or pruned, so
// fetch it again for each draw.
const std::vector<Texture2D>& TextDraw::Lines(const void* owner, const std::shared_ptr<bool>& alive,
                                              const std::string& font, bool bold, const TextLayout& layout) {
  std::string key = font + (bold ? "|b|" : "|r|") + std::to_string(layout.pixelSize);
  // A line break separates the parts because lines made by Layout contain none.
  for (auto& l : layout.lines) key += "\n" + l;
  Cached& c = g_blocks[owner];
  SDL_Renderer* r = Renderer2D::renderer();
  if (c.key == key && c.renderer == r && !c.alive.expired()) return c.lines;
  Free(c);
  c.key = key;
  c.alive = alive;
  c.renderer = r;
  TTF_Font* f = OpenFont(font, bold, std::max(1, layout.pixelSize));
  // The list is then empty and does not have one entry per line of the layout.
  if (!f || !r) return c.lines;
  for (auto& line : layout.lines) {
    Texture2D t;
    if (!line.empty()) {
      // Rendered in white, so a colour multiplied in while drawing tints the text without a new
      // texture.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255})) {
        t.tex = SDL_CreateTextureFromSurface(r, s);
        t.width = s->w;
        t.height = s->h;
        if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
        ++g_renders;
      }
    }
    // Empty lines, and lines that failed to render, still get an entry, so indices match
    // layout.lines.
    c.lines.push_back(t);
  }
  return c.lines;
}

void TextDraw::Prune(bool all) {
  for (auto it = g_blocks.begin(); it != g_blocks.end();) {
    if (all || it->second.alive.expired()) {
      // Textures of a renderer that is gone were freed with it.
      if (it->second.renderer == Renderer2D::renderer()) Free(it->second);
      // erase returns the next entry, since the erased iterator can no longer be advanced.
      it = g_blocks.erase(it);
    } else {
      ++it;
    }
  }
  if (all) {
    // Closing the fonts does not disturb textures, which hold their own pixels. OpenFont opens
    // them again when they are next needed.
    for (auto& [k, f] : g_fonts)
      if (f) TTF_CloseFont(f);
    g_fonts.clear();
  }
}

}  // namespace engine
