// Scene and template files: the JSON reader and the object-tree builder with every component
// type of the game registered, the shipped templates reachable by path.
#include "engine/core/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  nlohmann::json j;
  if (!engine::ParseJson(fuzzsupport::Text(data, size), j, nullptr)) return 0;
  if (j.is_object() && j.contains("objects"))
    engine::SceneBuilder::BuildScene("Fuzz", j, "fuzz.json");
  else
    engine::SceneBuilder::BuildTree(j, "fuzz.json");
  return 0;
}
