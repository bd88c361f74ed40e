// Scene and template files: JSON object trees.
//
// Scene file (content/scenes/NAME.json):   {"objects": [OBJECT, ...]}
// Template file (content/resources/X.json): OBJECT
// OBJECT:
//   {"id": "optional id for references", "name": "Board", "active": true,
//    "layer": "Basket" (name from project.json, or an index), "ui": true (RectTransform),
//    "template": "Preb/ElementScrew" (optional: start from a copy of that template),
//    "position": [x, y, z], "rotation": deg, "scale": [x, y, z],
//    "anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition" (UI objects),
//    "components": [{"type": "SpriteRenderer", "enabled": true, FIELD: VALUE, ...}, ...],
//    "children": [OBJECT, ...]}
// With "template", the listed fields override the copy: a component entry whose type the
// copy already has sets fields on it (the first of that type); other entries add components;
// children are added after the template's own.
// References between objects are "@ID" (see FieldIO); they are resolved once the tree exists.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class GameObject;
class Scene;

class SceneBuilder {
 public:
  // Builds a scene (not live) from a parsed scene file. `file` names it in diagnostics.
  static std::unique_ptr<Scene> BuildScene(const std::string& name, const nlohmann::json& j, const std::string& file);
  // Builds a detached tree (a template's prototype).
  static std::unique_ptr<GameObject> BuildTree(const nlohmann::json& j, const std::string& file);
};

}  // namespace engine
