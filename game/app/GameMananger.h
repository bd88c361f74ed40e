// The application-level manager. It lives from the start scene to the end of the run, runs
// the start-up sequence, decides whether the player starts on the home screen or straight in a
// level, loads scenes behind the loading overlays (three loaders, each a small per-frame state
// machine stored in actionUpdateScene), offers the rewarded advertisement used by every
// "watch to get" button, shows short notices and drives the post-level action queue.
//
// Level scenes are named "LEVEL.STAGE" ("12.1"); the home screen is "Home".
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Action.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/QueueAction.h"

namespace engine {
class Transform;
class Image;
class Text;
class Animator;
class GameObject;
struct AsyncOperation;
}  // namespace engine

namespace game {

class Notification;

// The state of one scene load.
struct SceneLoadState {
  std::string name;
  std::function<void()> actionDoneLoad;
  float delayTime = 0;
  float delayTimeEnd = 0;
  float speed = 0;
  engine::Ref<engine::Animator> anim;  // the loading overlay's, which a scene change may take
  float t = 0;
  int kind = 0;        // 0 LoadScence, 1 LoadScenceBlank, 2 LoadScenceNow
  bool stage = false;  // a stage: the HUD's template is read in the first frame of the delay
};

class GameMananger : public engine::Component {
  PW_COMPONENT(GameMananger)
 public:
  // The live manager, or null.
  static GameMananger* Instance();

  void Fields(engine::FieldIO& f) override;
  // Singleton check, then Intialize.
  void Start() override;
  // Frame rate 60, the current scene-load step, then the action queue.
  void Update() override;
  void OnDestroy() override;

  void Intialize();
  // The first navigation once consent is given: the scene named by StartIn if one is, else
  // home from level 5 on and the profile's level otherwise.
  void CallAfterPolicy();
  // Names the scene the next start-up goes to instead of its own choice (a --scene run): a
  // stage "L.I" plays as level L stage I, "Home" opens the home frame, another scene just
  // loads. Each goes without the loading overlay, so a short headless run reaches it; "" or
  // "Start" keeps the usual first navigation. Taken by the first start-up that runs.
  static void StartIn(const std::string& scene);
  // Level loads of a stage this build does not ship show the finished-all-levels notice.
  void LoadLevel(int lv, int index);
  void LoadLevelBlank(int lv, int index);
  void LoadLevelNow(int lv, int index);
  void LoadHome();
  void StartHome();
  void Notif(const std::string& txt);
  // Rewarded advertisement with placement type1; `action` runs once when it was watched to its
  // end. Returns false (after the no-ads notice) when no advertisement is available.
  bool ShowAds(std::function<void()> action, int type1);
  void LoadLevelInput();
  void OpenAll();
  void ClearData() {}

  // The three loaders.
  void LoadScence(const std::string& name, std::function<void()> actionDoneLoad);
  void LoadScenceBlank(const std::string& name, std::function<void()> actionDoneLoad);
  void LoadScenceNow(const std::string& name, std::function<void()> actionDoneLoad);

  bool LevelShipped(int lv, int index);
  static std::string LevelSceneName(int lv, int index) { return std::to_string(lv) + "." + std::to_string(index); }
  // Time limit handed to the board controller of a level.
  static constexpr float kLevelTimeMax = 360.0f;

  // Opens the main frame on the home screen (StartHome step 3). The main-frame panel installs
  // its own opener (show on PopupUI with NotHide, then Init); the default shows the panel
  // "PopUpFeatureGame" by class name without an Init.
  static std::function<void()>& MainFrameOpener();

  // ---- set up in the start scene
  engine::Ref<engine::Transform> UILoading;
  engine::Ref<engine::Transform> UILoadingBlank;
  engine::Ref<engine::Image> UIFill;
  engine::Ref<Notification> notification;
  engine::Ref<engine::Text> input;

  // ---- state
  std::function<void()> actionUpdateScene;
  std::shared_ptr<engine::AsyncOperation> async;
  QueueAction queueAction;
  engine::Ref<engine::GameObject> bg;
  // Name of the current loading step ("" when idle): start delay, wait until ready, activate,
  // wait until done, end delay.
  std::string loadStep;
  // The overlay clip last started ("AnimLoadingOpen" / "AnimLoadingClose").
  std::string lastOverlayClip;
  std::mt19937 rng{std::random_device{}()};

 private:
  void StartLoad(const std::string& name, std::function<void()> actionDoneLoad, int kind, bool stage);
  void BeginLoad(std::shared_ptr<SceneLoadState> st);
  void SetStep(const char* name, std::function<void()> step);
  void StepStartDelay(std::shared_ptr<SceneLoadState> st);
  void StepWaitReady(std::shared_ptr<SceneLoadState> st);
  void StepActivate(std::shared_ptr<SceneLoadState> st);
  void StepWaitDone(std::shared_ptr<SceneLoadState> st);
  void StepEndDelay(std::shared_ptr<SceneLoadState> st);
  bool FailedLoad(const std::shared_ptr<SceneLoadState>& st);
  void HideOverlayOf(const SceneLoadState& st);
  void PlayOverlayClip(engine::Animator* anim, const std::string& clip);
  void InitLevelAfterLoad(int lv, int index);
  void ApplyBackground();
  bool duplicate_ = false;
  engine::Subscription subStartToPlay_, subBackToHome_, subUpdateSkin_;
};

}  // namespace game
