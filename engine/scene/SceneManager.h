// Scenes and scene loading.
//
// There is always an active scene and the scene of surviving objects ("DontDestroyOnLoad").
// LoadAsync(name) reads content/scenes/NAME.json over the following frames (read, then
// build); progress reaches 0.9 when the scene is built and waits there while
// allowSceneActivation is false. Activation (in the frame's scene step, after LateUpdate)
// destroys the old active scene, makes the new one active and wakes its objects; isDone is
// true from then on. A scene name that does not exist gives an operation with an error and
// isDone at once; nothing else changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }
  bool live() const { return live_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend class SceneBuilder;
  friend class SceneBuilderImpl;
  friend class Lifecycle;
  std::string name_;
  bool live_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

struct AsyncOperation {
  std::string sceneName;
  float progress = 0;                // 0 .. 0.9 while activation is held, 1 when done
  bool allowSceneActivation = true;  // hold at 0.9 while false
  bool isDone = false;
  std::string error;  // non-empty when the load failed
};

class SceneManager {
 public:
  static Scene* ActiveScene();
  static Scene* PersistentScene();
  // Starts loading a scene; it replaces the active scene when activated.
  static std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name);
  // Loads and activates a scene at once. Returns false (and changes nothing) on failure.
  static bool LoadScene(const std::string& name);
  // Replaces the active scene with an already built, not yet live scene.
  static void Activate(std::unique_ptr<Scene> scene);
  static bool SceneExists(const std::string& name);

  // One step of the running loads; the frame loop calls it once per frame.
  static void Tick();

  // Visits active objects in hierarchy order, surviving objects first; stop by returning false.
  static void ForEachActiveObject(const std::function<bool(GameObject*)>& f);
  // Same, including inactive objects.
  static void ForEachObject(const std::function<bool(GameObject*)>& f);

  // Destroys every scene (surviving objects included) and starts an empty active scene.
  static void Reset();

 private:
  struct Load;
  static std::vector<std::shared_ptr<Load>>& Loads();
};

}  // namespace engine
