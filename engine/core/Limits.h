// Bounds on what content, saves, scripts and the command line may ask of the game. Shipped
// content stays far below each (largest file 36 KB, deepest JSON 18 levels, deepest object
// tree 8, largest file tree 49 objects, largest picture 1080 x 1920, at most 10 plates and 13
// screws a stage); the bounds exist so that a broken or hostile file cannot exhaust memory,
// stack or time. Every loader that meets one reports the file and falls back as it does for
// any other malformed input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::limits {

// Length of any file read whole: content JSON, scripts, text assets.
inline constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
// Length of a save or preference file (records are a few KB).
inline constexpr std::uintmax_t kMaxSaveFileBytes = 1u << 20;
// Nesting of arrays and objects in any JSON text.
inline constexpr int kMaxJsonDepth = 128;
// Nesting of objects (children) in a scene or template, templates included. Each level takes
// two levels of JSON, so this stays well inside kMaxJsonDepth.
inline constexpr int kMaxObjectDepth = 48;
// Objects built for one scene or template file, the copies of its templates included.
inline constexpr std::size_t kMaxObjectsPerFile = 20000;
// Templates that start from templates, one inside the other.
inline constexpr int kMaxTemplateDepth = 16;
// A picture's own size, as its file declares it, in pixels.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 4096;
// Points of all physics outlines of one picture.
inline constexpr std::size_t kMaxOutlinePoints = 4096;
// Frame numbers of an input script (about 19 days at 60 frames a second).
inline constexpr long kMaxScriptFrame = 100'000'000;
// Window or offscreen size from the command line, in pixels per side.
inline constexpr int kMaxScreenSide = 8192;

}  // namespace engine::limits
