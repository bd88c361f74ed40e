/*
 * Holds the one current set of project settings and answers layer questions from it. Load builds a
 * fresh set from JSON and replaces the current one only at the end, so a failed load changes
 * nothing. Layers are read first because the collision rules name them, and the matrix is applied
 * after the ignored pairs, so it has the last word on the layers it names. Single bad entries are
 * logged and skipped, while a missing or mistyped value ends the load.
 */
#include "engine/core/Project.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
ProjectSettings MakeDefault() {
  ProjectSettings s;
  s.layerNames[0] = "Default";
  s.collides.fill(0xFFFFFFFFu);
  return s;
}
// Created on first use, so queries work before any file is loaded.
ProjectSettings& Current() {
  static ProjectSettings s = MakeDefault();
  return s;
}
}  // namespace

const ProjectSettings& Project::Settings() { return Current(); }
void Project::Set(const ProjectSettings& s) { Current() = s; }

bool Project::Load(const std::filesystem::path& file) {
  nlohmann::json j;
  if (!ReadJsonFile(file, j)) return false;
  const std::string where = file.string() + "#";
  // Starts from the struct's own values, not from MakeDefault, so layer 0 has no name unless the
  // file gives one.
  ProjectSettings s;
  try {
    // "layers" is required: at() throws without it, while the other sections are optional.
    for (auto& l : j.at("layers")) {
      int idx = l.at("index").get<int>();
      if (idx < 0 || idx > 31) {
        Log::Error(where + "/layers: index " + std::to_string(idx) + " outside 0..31");
        continue;
      }
      s.layerNames[static_cast<size_t>(idx)] = l.at("name").get<std::string>();
    }
    // Every layer collides with every layer unless the matrix says otherwise.
    s.collides.fill(0xFFFFFFFFu);
    if (j.contains("ignoreCollisions")) {
      for (auto& pair : j["ignoreCollisions"]) {
        std::string a = pair.at(0).get<std::string>(), b = pair.at(1).get<std::string>();
        int ia = -1, ib = -1;
        for (int i = 0; i < 32; ++i) {
          if (s.layerNames[static_cast<size_t>(i)] == a) ia = i;
          if (s.layerNames[static_cast<size_t>(i)] == b) ib = i;
        }
        if (ia < 0 || ib < 0) {
          Log::Error(where + "/ignoreCollisions: unknown layer in [" + a + ", " + b + "]");
          continue;
        }
        // Both directions are cleared to keep the table symmetric: for layers 2 and 5, bit 5 of
        // row 2 and bit 2 of row 5.
        s.collides[static_cast<size_t>(ia)] &= ~(1u << ib);
        s.collides[static_cast<size_t>(ib)] &= ~(1u << ia);
      }
    }
    if (j.contains("collisionMatrix")) {
      // "collisionMatrix": {"A": ["A", "B"], ...}: layer A collides with exactly the listed
      // layers (and they with A). Layers not named as keys keep colliding with everything
      // that does not exclude them.
      auto index = [&](const std::string& n) {
        for (int i = 0; i < 32; ++i)
          if (s.layerNames[static_cast<size_t>(i)] == n) return i;
        return -1;
      };
      // Keys come in sorted order, so when two keys disagree about their shared pair, the later
      // one decides.
      for (auto it = j["collisionMatrix"].begin(); it != j["collisionMatrix"].end(); ++it) {
        int a = index(it.key());
        if (a < 0) {
          Log::Error(where + "/collisionMatrix: unknown layer " + it.key());
          continue;
        }
        // Listing layers 0 and 3 gives 1 | 8 = 9. An unknown name adds no bit, and the rest of the
        // list still counts.
        uint32_t mask = 0;
        for (auto& other : it.value()) {
          int b = index(other.get<std::string>());
          if (b < 0)
            Log::Error(where + "/collisionMatrix/" + it.key() + ": unknown layer " + other.get<std::string>());
          else
            mask |= 1u << b;
        }
        // Goes through all 32 layers, not just the listed ones, since those left out must be
        // switched off in this row and in the matching column.
        for (int b = 0; b < 32; ++b) {
          bool on = (mask >> b) & 1u;
          auto& ra = s.collides[static_cast<size_t>(a)];
          auto& rb = s.collides[static_cast<size_t>(b)];
          if (on) {
            ra |= 1u << b;
            rb |= 1u << a;
          } else {
            ra &= ~(1u << b);
            rb &= ~(1u << a);
          }
        }
      }
    }
    if (j.contains("sortingLayers")) s.sortingLayers = j["sortingLayers"].get<std::vector<std::string>>();
    if (j.contains("gravity")) s.gravity = j["gravity"].get<Vec2>();
    if (j.contains("desktop")) {
      auto& d = j["desktop"];
      // Each missing key keeps the value already in `s`.
      s.windowWidth = d.value("windowWidth", s.windowWidth);
      s.windowHeight = d.value("windowHeight", s.windowHeight);
      s.referenceWidth = d.value("referenceWidth", s.referenceWidth);
      s.referenceHeight = d.value("referenceHeight", s.referenceHeight);
    }
  } catch (const std::exception& e) {
    Log::Error(where + ": " + e.what());
    return false;
  }
  Current() = s;
  return true;
}

int Project::LayerIndex(std::string_view name) {
  auto& s = Current();
  for (int i = 0; i < 32; ++i)
    if (s.layerNames[static_cast<size_t>(i)] == name) return i;
  Log::Error("unknown layer '" + std::string(name) + "'");
  return -1;
}

const std::string& Project::LayerName(int index) {
  // A static string, so the returned reference stays valid for an index out of range.
  static const std::string empty;
  if (index < 0 || index > 31) return empty;
  return Current().layerNames[static_cast<size_t>(index)];
}

bool Project::LayersCollide(int a, int b) {
  // Also keeps the shift below in range, and a -1 from LayerIndex collides with nothing.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (Current().collides[static_cast<size_t>(a)] >> b) & 1u;
}

int Project::SortingLayerOrder(std::string_view name) {
  auto& l = Current().sortingLayers;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == name) return static_cast<int>(i);
  // Remembers the names already reported, so a lookup repeated often logs an unknown name once per
  // process, even across loads.
  static std::set<std::string, std::less<>> reported;
  if (reported.insert(std::string(name)).second) Log::Error("unknown sorting layer '" + std::string(name) + "'");
  return 0;
}

}  // namespace engine
