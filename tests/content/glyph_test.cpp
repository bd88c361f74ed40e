// Every text the game can show is drawable: each character of the text table, of every scene's
// and template's labels, and of the game code's own non-ASCII strings has a glyph in the font
// the label uses (a missing glyph draws as an empty box).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/TextDraw.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSource = fs::path(PINWOOD_SOURCE_DIR);
const fs::path kContent = kSource / "content";

struct Shown {
  std::string where;  // file and object, for the failure message
  std::string text;
  std::string font;
  bool bold = false;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Text components anywhere in an object tree of a scene or template file.
void CollectLabels(const nlohmann::json& o, const std::string& file, std::vector<Shown>& out) {
  if (o.is_array()) {
    for (const auto& e : o) CollectLabels(e, file, out);
    return;
  }
  if (!o.is_object()) return;
  if (auto comps = o.find("components"); comps != o.end() && comps->is_array()) {
    for (const auto& c : *comps) {
      if (!c.is_object() || c.value("type", "") != "Text") continue;
      Shown s{file + ": " + o.value("name", "?"), c.value("text", ""), c.value("font", ""), c.value("bold", false)};
      out.push_back(s);
    }
  }
  for (const auto& [k, v] : o.items())
    if (v.is_array() || v.is_object()) CollectLabels(v, file, out);
}

std::vector<Shown> AllShownTexts() {
  std::vector<Shown> out;
  // The text table: every language column, in regular and bold (labels use both).
  nlohmann::json table = nlohmann::json::parse(ReadAll(kContent / "resources/Json/Language.json"));
  for (const auto& row : table.at("elemenetLangauges"))
    for (const auto& t : row.at("allLanguage"))
      for (bool bold : {false, true})
        out.push_back({"text table ID " + std::to_string(row.value("ID", 0)), t.get<std::string>(), "", bold});
  // Scenes and templates.
  for (const auto& e : fs::recursive_directory_iterator(kContent)) {
    if (e.path().extension() != ".json" || e.path().filename() == "Language.json") continue;
    nlohmann::json j = nlohmann::json::parse(ReadAll(e.path()), nullptr, false);
    if (!j.is_discarded()) CollectLabels(j, fs::relative(e.path(), kContent).string(), out);
  }
  // Strings written in the game code itself (placeholders, notices made in code).
  std::regex literal("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
  for (const auto& e : fs::recursive_directory_iterator(kSource / "game")) {
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    std::string src = ReadAll(e.path());
    for (auto it = std::sregex_iterator(src.begin(), src.end(), literal); it != std::sregex_iterator(); ++it) {
      std::string s = (*it)[1].str();
      bool ascii = true;
      for (unsigned char ch : s) ascii = ascii && ch < 0x80;
      if (!ascii)
        for (bool bold : {false, true}) out.push_back({fs::relative(e.path(), kSource).string(), s, "", bold});
    }
  }
  return out;
}

// The text layer keeps the fonts it opens for the run; these tests close them when they end.
struct FontsClosedAfter {
  ~FontsClosedAfter() { engine::TextDraw::Prune(true); }
};

TEST(Glyphs, EveryShownCharacterIsInItsFont) {
  FontsClosedAfter closeFonts;
  std::vector<Shown> texts = AllShownTexts();
  ASSERT_GT(texts.size(), 100u);  // the table, the templates and the scenes were all read
  int bad = 0;
  for (const Shown& s : texts) {
    std::u32string missing = engine::TextDraw::MissingGlyphs(s.text, s.font, s.bold);
    if (missing.empty()) continue;
    std::string chars;
    for (char32_t c : missing) chars += "'" + Utf8(c) + "' ";
    ADD_FAILURE() << s.where << (s.bold ? " (bold)" : "") << ": \"" << s.text << "\" uses " << chars
                  << "which the font has no glyph for";
    if (++bad > 20) break;
  }
}

TEST(Glyphs, MissingGlyphsFindsWhatTheFontLacks) {
  FontsClosedAfter closeFonts;
  // A character from a private-use area is in no shipped font; letters of both languages are.
  EXPECT_EQ(engine::TextDraw::MissingGlyphs("Ab\xEE\x80\x81 x\n", "", false), std::u32string(1, U'\uE001'));
  EXPECT_TRUE(engine::TextDraw::MissingGlyphs("Chạm vào một con vít", "", true).empty());
}

}  // namespace
