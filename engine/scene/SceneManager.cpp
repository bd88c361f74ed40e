/*
 * Owns the active and the persistent scene and moves scene files from disk to the active slot.
 * LoadScene does all steps in one call, while LoadAsync queues a Load that Tick carries through
 * its stages. Both end in Activate, which tears down the old scene before it wakes the new one.
 * Waking and destroying can change the root lists, so those loops work on copied lists of Refs.
 */
#include "engine/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneActivity.h"
#include "engine/scene/SceneFile.h"

namespace engine {

namespace {
// Returns the slot itself, so that callers can replace or empty it. ActiveScene() is the accessor
// that fills an empty slot.
std::unique_ptr<Scene>& Active() {
  static std::unique_ptr<Scene> s;
  return s;
}
std::unique_ptr<Scene>& Persistent() {
  static std::unique_ptr<Scene> s;
  return s;
}
std::filesystem::path SceneFile(const std::string& name) { return Resources::ScenesDir() / (name + ".json"); }
// The name becomes a file name directly in the scenes folder, so "Menu/Main" is refused, as are
// "." and "..".
bool ValidSceneName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return name != "." && name != "..";
}
}  // namespace

Scene::~Scene() {
  // Children are deleted by their roots; deliver nothing here (unload does that first).
  roots_.clear();
}

// Stages: 0 read, 1 build, 2 built and waiting for activation, 3 finished or failed and due for
// removal. The operation is shared with the caller of LoadAsync.
struct SceneManager::Load {
  std::shared_ptr<AsyncOperation> op;
  int stage = 0;
  nlohmann::json json;
  std::unique_ptr<Scene> scene;
};

std::vector<std::shared_ptr<SceneManager::Load>>& SceneManager::Loads() {
  static std::vector<std::shared_ptr<Load>> l;
  return l;
}

Scene* SceneManager::ActiveScene() {
  auto& a = Active();
  if (!a) {
    a = std::make_unique<Scene>("Untitled");
    a->live_ = true;
  }
  return a.get();
}

Scene* SceneManager::PersistentScene() {
  auto& p = Persistent();
  if (!p) {
    p = std::make_unique<Scene>("DontDestroyOnLoad");
    p->live_ = true;
  }
  return p.get();
}

bool SceneManager::SceneExists(const std::string& name) {
  if (!ValidSceneName(name)) return false;
  std::error_code ec;
  // The error_code overload turns a file system error into false instead of an exception.
  return std::filesystem::is_regular_file(SceneFile(name), ec);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  if (!SceneExists(name)) {
    op->error = "no scene '" + name + "' (expected " + SceneFile(ValidSceneName(name) ? name : "?").string() + ")";
    // This operation is not queued, so Tick does not touch it.
    op->isDone = true;
    Log::Error("SceneManager: " + op->error);
    return op;
  }
  auto load = std::make_shared<Load>();
  load->op = op;
  Loads().push_back(load);
  return op;
}

bool SceneManager::LoadScene(const std::string& name) {
  if (!SceneExists(name)) {
    Log::Error("SceneManager: no scene '" + name + "'");
    return false;
  }
  nlohmann::json j;
  if (!ReadJsonFile(SceneFile(name), j)) return false;
  // A file that parses but has no "objects" array still gives an empty scene here, which is
  // activated.
  Activate(SceneBuilder::BuildScene(name, j, SceneFile(name).string()));
  return true;
}

namespace {
long g_activations = 0;
}  // namespace

long SceneActivationCount() { return g_activations; }

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
  ++g_activations;
  // The slot is empty while the old objects are being destroyed, so ActiveScene() does not hand
  // out the dying scene.
  std::unique_ptr<Scene> old = std::move(Active());
  if (old) {
    std::vector<Ref<GameObject>> roots;
    for (auto& r : old->roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
      if (r) Lifecycle::DeliverDestroy(r.Get());
    old.reset();
  }
  Active() = std::move(scene);
  Scene* s = Active().get();
  s->live_ = true;
  std::vector<Ref<GameObject>> roots;
  for (auto& r : s->roots_) roots.emplace_back(r.get());
  // Waking one root may destroy another or move it under a parent. The first is skipped through
  // its Ref, the second because it is no longer a root.
  for (auto& r : roots)
    if (r && !r->parentObject()) Lifecycle::Propagate(r.Get());
}

// A load needs at least two calls: the first ends at progress 0.5, the second builds the scene
// and, if allowed, activates it. A held load does not block the others.
void SceneManager::Tick() {
  auto& loads = Loads();
  for (size_t i = 0; i < loads.size(); ++i) {
    // Activation can run code that calls LoadAsync or Reset and so changes the vector. The copied
    // pointer keeps this load alive, and the loop goes by index.
    auto load = loads[i];
    auto& op = *load->op;
    switch (load->stage) {
      case 0: {  // read and parse
        std::string file = SceneFile(op.sceneName).string();
        if (!ReadJsonFile(file, load->json)) {
          op.error = "cannot read scene '" + op.sceneName + "'";
          op.isDone = true;
          load->stage = 3;
          break;
        }
        op.progress = 0.5f;
        load->stage = 1;
        break;
      }
      case 1:  // build the tree (not live yet)
        load->scene = SceneBuilder::BuildScene(op.sceneName, load->json, SceneFile(op.sceneName).string());
        load->json = nullptr;
        op.progress = 0.9f;
        load->stage = 2;
        [[fallthrough]];
      case 2:  // wait for activation
        if (op.allowSceneActivation) {
          Log::Info("Scene activated: " + op.sceneName);
          // isDone is set after this returns, so objects that wake during activation still see it
          // false and progress at 0.9.
          Activate(std::move(load->scene));
          op.progress = 1.0f;
          op.isDone = true;
          load->stage = 3;
        }
        break;
      default:
        break;
    }
  }
  // Finished loads are removed after the loop, so that indices do not shift during it.
  std::erase_if(loads, [](auto& l) { return l->stage == 3; });
}

void SceneManager::ForEachActiveObject(const std::function<bool(GameObject*)>& f) {
  // Both scene pointers are taken before the first visit, so the callback must not activate a
  // scene or call Reset.
  for (Scene* s : {PersistentScene(), ActiveScene()}) {
    for (size_t i = 0; i < s->roots_.size(); ++i) {
      bool go_on =
          s->roots_[i]->VisitSubtree(false, [&](const GameObject* g) { return f(const_cast<GameObject*>(g)); });
      if (!go_on) return;
    }
  }
}

void SceneManager::ForEachObject(const std::function<bool(GameObject*)>& f) {
  for (Scene* s : {PersistentScene(), ActiveScene()}) {
    for (size_t i = 0; i < s->roots_.size(); ++i) {
      bool go_on = s->roots_[i]->VisitSubtree(true, [&](const GameObject* g) { return f(const_cast<GameObject*>(g)); });
      if (!go_on) return;
    }
  }
}

void SceneManager::Reset() {
  // Pending loads go first, so none can activate afterwards. Their operations keep isDone false.
  Loads().clear();
  for (auto* slot : {&Persistent(), &Active()}) {
    if (!*slot) continue;
    std::vector<Ref<GameObject>> roots;
    for (auto& r : (*slot)->roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
      if (r) Lifecycle::DeliverDestroy(r.Get());
    slot->reset();
  }
  Lifecycle::Clear();
}

}  // namespace engine
