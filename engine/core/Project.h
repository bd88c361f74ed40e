// Project settings from content/project.json: physics layers (name -> index 0..31),
// their collision matrix, the drawing (sorting) layer order, gravity and the desktop
// device settings. Loaded once at start; tests may load their own.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ProjectSettings {
  std::array<std::string, 32> layerNames{};  // empty: unused index
  // collides[i] bit j: layer i collides with layer j (kept symmetric).
  std::array<uint32_t, 32> collides{};
  std::vector<std::string> sortingLayers{"Default"};
  Vec2 gravity{0, -9.81f};
  // Desktop device settings.
  int windowWidth = 540, windowHeight = 960;
  int referenceWidth = 1080, referenceHeight = 1920;
};

class Project {
 public:
  static const ProjectSettings& Settings();
  // Reads a project file; on failure reports it and keeps the defaults (one layer "Default").
  static bool Load(const std::filesystem::path& file);
  static void Set(const ProjectSettings& s);

  // Layer index by name, or -1 with a diagnostic.
  static int LayerIndex(std::string_view name);
  static const std::string& LayerName(int index);
  static bool LayersCollide(int a, int b);
  // Position of a sorting layer in the drawing order, or 0 (with a diagnostic) when unknown.
  static int SortingLayerOrder(std::string_view name);
};

}  // namespace engine
