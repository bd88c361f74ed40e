/*
 * Keeps the one game manager that outlives scene changes and runs start-up, scene navigation,
 * notices and rewarded advertisements. Start claims the instance and sets the game up, then the
 * first scene is chosen, at once or after the consent popup. Every load passes through StartLoad
 * and BeginLoad into a chain of steps, of which Update runs one per frame: start delay, wait until
 * ready, activate, wait until done, end delay. The steps share a SceneLoadState kept alive by
 * their closures, while the manager holds the current step and the async handle, so a new load
 * replaces the step of the one before it.
 */
#include "game/app/GameMananger.h"

#include <charconv>
#include <string>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/GameController.h"
#include "game/board/TutorialCtrl.h"
#include "game/core/GameAction.h"
#include "game/data/Config.h"
#include "game/data/DataIAP.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataShop.h"
#include "game/data/GameTimer.h"
#include "game/data/SaveHealth.h"
#include "game/platform/AdsManager.h"
#include "game/platform/MyApp.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/screens/PopUpPolicy.h"
#include "game/ui/GameText.h"
#include "game/ui/Menu.h"
#include "game/ui/Notification.h"
#include "game/ui/SoundManager.h"

namespace game {

PW_REGISTER_COMPONENT(GameMananger)

namespace {
engine::Ref<GameMananger> gInstance;
std::string gStartScene;  // StartIn's scene, until a start-up takes it

// kOverlay shows UILoading and waits for its bar to fill, kBlank shows UILoadingBlank and waits
// only for the load's progress, and kNow shows no overlay.
enum Kind { kOverlay = 0, kBlank = 1, kNow = 2 };

// Loader settings.
constexpr float kDelayOverlay = 0.7f, kSpeedOverlay = 0.7f, kEndOverlay = 1.0f;
constexpr float kDelayBlank = 1.0f, kEndBlank = 1.0f;
// Zero delays let each delay step of a kNow load finish on its first run.
constexpr float kDelayNow = 0.0f, kEndNow = 0.0f;
// Progress at which a kBlank or kNow load may be activated; a kOverlay load waits for its bar
// instead.
constexpr float kReady = 0.9f;
// The bar is full at 1; float sums of its two parts may land a hair below.
constexpr float kFullEpsilon = 1e-5f;

float Lerp01(float a, float b, float x) { return a + (b - a) * engine::mathf::Clamp01(x); }
}  // namespace

GameMananger* GameMananger::Instance() { return gInstance.Get(); }

// Returns a reference to the stored function, so a caller can replace how the home scene opens its
// main frame. StartHome skips an empty one.
std::function<void()>& GameMananger::MainFrameOpener() {
  static std::function<void()> opener = [] {
    PopupUI* menu = PopupUI::Instance();
    if (!menu) {
      engine::Log::Error("[GameMananger] no PopupUI in the home scene; the main frame cannot open");
      return;
    }
    PopUpFeatureGame* frame = nullptr;
    menu->Show(frame, {}, ShowType::NotHide);
    if (frame) frame->Init();
  };
  return opener;
}

void GameMananger::Fields(engine::FieldIO& f) {
  f("UILoading", UILoading);
  f("UILoadingBlank", UILoadingBlank);
  f("UIFill", UIFill);
  f("notification", notification);
  f("input", input);
}

void GameMananger::Start() {
  GameMananger* live = gInstance.Get();
  // A scene may bring a second manager while the first is alive. The newcomer removes itself
  // before touching any shared state, and duplicate_ makes its OnDestroy leave that state alone.
  if (live && live != this) {
    duplicate_ = true;
    engine::GameObject::Destroy(gameObject());
    return;
  }
  // The instance and the queue are installed before Intialize, because set-up can already begin a
  // load or show a popup.
  gInstance = this;
  QueueAction::Install(&queueAction);
  engine::GameObject::DontDestroyOnLoad(gameObject());
  Intialize();
}

void GameMananger::OnDestroy() {
  if (!duplicate_ && gInstance.Get() == this) {
    gInstance.Reset();
    // The queue is a member of this object, so the installed pointer must not outlive it. A queue
    // installed by someone else is left in place.
    if (QueueAction::Installed() == &queueAction) QueueAction::Install(nullptr);
  }
}

// The back key is handled last, so a load begun earlier in the same frame has already set loadStep
// and blocks it.
void GameMananger::Update() {
  engine::Time::targetFrameRate = 60;
  SaveHealth::Tick(engine::Time::deltaTime);
  // A save that fails (or a save file that cannot be read) is told once, in the player's language.
  if (SaveHealth::TakeNotice()) Notif(GameText::GetText(TypeText::NOTI_SAVE_FAILED));
  if (actionUpdateScene) {
    auto step = actionUpdateScene;  // a step may replace itself
    step();
  }
  queueAction.Update();
  // The back key acts on the top popup, not while a scene loads. With no popup open over a
  // stage in play it pauses the stage, as the HUD's pause button does.
  if (engine::Input::GetKeyDown(engine::Key::Escape) && loadStep.empty()) {
    PopupUI* menu = PopupUI::Instance();
    if (menu && menu->ActivingCount() > 0) {
      menu->BackKey();
    } else if (auto* gc = engine::FindObjectOfType<GameController>();
               gc && gc->typeStatusGame == TypeStatusGame::Play) {
      gc->PauseGame(0);
    }
  }
}

// ---------------------------------------------------------------- start-up

void GameMananger::Intialize() {
  TutorialCtrl::Instance()->Init();
  GameText::Init();

  if (engine::GameObject* proto = engine::Resources::Load("Preb/BG")) {
    bg = engine::GameObject::Instantiate(proto, transform());
    ApplyBackground();
  } else {
    engine::Log::Error("[GameMananger] the background template Preb/BG is missing");
  }

  if (UILoading) UILoading->gameObject()->SetActive(false);

  subStartToPlay_ = GameAction::ActionStartToPlay.Subscribe([this] {
    // Both bounds are included: a stage picks track 0 or 1, the home scene below picks 2 or 3.
    int track = std::uniform_int_distribution<int>(0, 1)(rng);
    if (SoundManager* s = SoundManager::Instance()) s->PlayMusicMainMenu(track);
  });
  subBackToHome_ = GameAction::ActionBackToHome.Subscribe([this] {
    int track = std::uniform_int_distribution<int>(2, 3)(rng);
    if (SoundManager* s = SoundManager::Instance()) s->PlayMusicMainMenu(track);
  });
  subUpdateSkin_ = GameAction::ActionUpdateSkin.Subscribe([this] { ApplyBackground(); });

  GameTimer::SetUp();
  GameData::GetData<DataIAP>().Load();
  GameData::GetData<DataPlayer>().Load();
  // A win whose popup never came (the game stopped in between) still owes its reward.
  GameData::GetData<DataPlayer>().GrantPendingReward();

  MyApp* app = MyApp::Instance();
  // The preference is read directly only when there is no MyApp to ask; a missing key reads as 0,
  // meaning no consent yet.
  bool consent = app ? app->isPolicy : engine::Prefs::GetInt(Config::KEY_POLICY, 0) != 0;
  if (consent) {
    CallAfterPolicy();
    return;
  }
  PopupUI* menu = PopupUI::Instance();
  PopUpPolicy* popup = nullptr;
  if (menu) menu->Show(popup, {}, ShowType::NotHide);
  if (!popup) {
    engine::Log::Error("[GameMananger] the consent popup could not be shown; the game waits for consent");
    return;
  }
  // The popup keeps a reference that is checked when it answers, so an answer after the manager is
  // gone does nothing.
  engine::Ref<GameMananger> self(this);
  popup->InitData([self] {
    if (GameMananger* m = self.Get()) m->CallAfterPolicy();
  });
}

void GameMananger::ApplyBackground() {
  engine::GameObject* go = bg.Get();
  if (!go) return;
  if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sprite = GameData::GetData<DataShop>().GetSpriteBG();
}

void GameMananger::StartIn(const std::string& scene) { gStartScene = scene; }

void GameMananger::CallAfterPolicy() {
  // Taking the scene empties gStartScene, so a requested start scene applies once. An empty name
  // or "Start" falls through to the choice by profile level.
  const std::string target = std::exchange(gStartScene, std::string());
  if (!target.empty() && target != "Start") {
    if (target == "Home") {
      LoadScenceNow(target, [this] { StartHome(); });
      return;
    }
    int lv = 0, index = 0;
    const char* end = target.data() + target.size();
    // Reads "level.index": for "12.1" the first parse gives 12 and stops at the dot, the second
    // gives 1 and must use up the rest. The name must also equal what LevelSceneName builds from
    // the two numbers; otherwise it is loaded below as a plain scene, with no board set-up.
    auto [dot, ec] = std::from_chars(target.data(), end, lv);
    if (ec == std::errc() && dot != end && *dot == '.') {
      auto [last, ec2] = std::from_chars(dot + 1, end, index);
      if (ec2 == std::errc() && last == end && LevelSceneName(lv, index) == target) {
        LoadLevelNow(lv, index);
        return;
      }
    }
    LoadScenceNow(target, nullptr);
    return;
  }
  int level = GameData::GetData<DataPlayer>().level;
  if (level < 1) {
    engine::Log::Error("[GameMananger] profile level " + std::to_string(level) + " is below 1; level 1 starts");
    level = 1;
  }
  // Profile levels 1 to 4 go straight into their stage; from level 5 on the game opens at home.
  if (level > 4)
    LoadHome();
  else
    LoadLevel(level, 1);
}

// ---------------------------------------------------------------- navigation

bool GameMananger::LevelShipped(int lv, int index) {
  // The loaders test this before they raise an action or start a load, so a refused level leaves
  // the current scene running.
  if (engine::SceneManager::SceneExists(LevelSceneName(lv, index))) return true;
  // Past the last stage this build ships (the level table runs ahead of the content): the
  // player has finished every level there is, which is what the notice says.
  engine::Log::Info("[GameMananger] no stage " + LevelSceneName(lv, index) + " in this build");
  Notif(GameText::MAXLEVEL);
  return false;
}

void GameMananger::LoadLevel(int lv, int index) {
  if (!LevelShipped(lv, index)) return;
  GameAction::ActionStartScenePlay.Invoke();
  StartLoad(
      LevelSceneName(lv, index), [this, lv, index] { InitLevelAfterLoad(lv, index); }, kOverlay, true);
}

void GameMananger::LoadLevelBlank(int lv, int index) {
  if (!LevelShipped(lv, index)) return;
  GameAction::ActionStartScenePlay.Invoke();
  StartLoad(
      LevelSceneName(lv, index), [this, lv, index] { InitLevelAfterLoad(lv, index); }, kBlank, true);
}

// Here ActionStartScenePlay is raised once the scene has loaded. LoadLevel and LoadLevelBlank
// raise it before the load, ahead of the ClearAction call in BeginLoad.
void GameMananger::LoadLevelNow(int lv, int index) {
  if (!LevelShipped(lv, index)) return;
  StartLoad(
      LevelSceneName(lv, index),
      [this, lv, index] {
        GameAction::ActionStartScenePlay.Invoke();
        InitLevelAfterLoad(lv, index);
      },
      kNow, true);
}

void GameMananger::InitLevelAfterLoad(int lv, int index) {
  // The board controller of the new scene (not one of the surviving objects).
  GameController* gc = nullptr;
  if (engine::Scene* scene = engine::SceneManager::ActiveScene())
    for (auto& root : scene->roots())
      if ((gc = root->GetComponentInChildren<GameController>())) break;
  if (gc)
    gc->Intialize(lv, index, kLevelTimeMax);
  else
    engine::Log::Error("[GameMananger] scene " + LevelSceneName(lv, index) + " holds no GameController");
  // Comes after the board's Intialize, so listeners find it set up. It is raised even when no
  // controller was found.
  GameAction::ActionStartToPlay.Invoke();
}

void GameMananger::LoadHome() {
  LoadScence("Home", [this] { StartHome(); });
}

void GameMananger::StartHome() {
  GameAction::ActionBackToHome.Invoke();
  // The home scene's own scaler: its scene first, then any loaded one.
  engine::Canvas* canvas = nullptr;
  if (engine::Scene* scene = engine::SceneManager::ActiveScene())
    for (auto& root : scene->roots())
      if ((canvas = root->GetComponentInChildren<engine::Canvas>())) break;
  if (!canvas) canvas = engine::FindObjectOfType<engine::Canvas>();
  if (canvas) {
    // Compares the screen with the 1080 by 1920 layout and matches the tighter side. A 1080 by
    // 2400 screen gives 1.0 and 1.25, so width decides (0); 1536 by 2048 gives about 1.42 and
    // 1.07, so height decides (1).
    float sw = static_cast<float>(engine::Device::screenWidth()) / 1080.0f;
    float sh = static_cast<float>(engine::Device::screenHeight()) / 1920.0f;
    canvas->matchWidthOrHeight = sw < sh ? 0.0f : 1.0f;
  }
  if (auto& open = MainFrameOpener()) open();
}

void GameMananger::Notif(const std::string& txt) {
  if (Notification* n = notification.Get())
    n->Init(txt);
  else
    engine::Log::Info("[Notif] " + txt);
}

// True means the advertisement was started; the reward arrives later through the callback. If it
// cannot start, the player gets the notice and action is not run.
bool GameMananger::ShowAds(std::function<void()> action, int type1) {
  engine::Ref<GameMananger> self(this);
  // Shared by all copies of the callback, so repeated completion reports pay once. The placement
  // must also equal type1, which keeps a report for another placement from paying.
  auto granted = std::make_shared<bool>(false);
  DelegateShowAdsCb cb = [self, action, type1, granted](int state, int, int placement) {
    if (state == ADS_S_NOT_COM_C) {
      if (GameMananger* m = self.Get()) m->Notif(GameText::GetText(TypeText::NOTI_NO_ADS));
    } else if (state == ADS_S_COM_C && placement == type1 && !*granted) {
      *granted = true;
      if (action) action();
    }
  };
  AdsManager* ads = AdsManager::Instance();
  bool shown = ads && ads->ShowGift(
                          cb, [](const std::string&, int) {}, type1);
  if (!shown) {
    Notif(GameText::GetText(TypeText::NOTI_NO_ADS));
    return false;
  }
  return true;
}

void GameMananger::LoadLevelInput() {
  engine::Text* t = input.Get();
  if (!t) return;
  // A whole number, optionally surrounded by spaces; anything else is ignored.
  const std::string& raw = t->text();
  // For " 12 " b is 1 and e is 2, so the parse sees "12". Text of blanks only is ignored, as are
  // "12a", where the parse stops early, and a number too large for int.
  size_t b = raw.find_first_not_of(" \t"), e = raw.find_last_not_of(" \t");
  if (b == std::string::npos) return;
  const char* first = raw.data() + b;
  const char* last = raw.data() + e + 1;
  int lv = 0;
  auto [end, ec] = std::from_chars(first, last, lv);
  if (ec != std::errc() || end != last) return;
  LoadLevel(lv, 1);
}

void GameMananger::OpenAll() {
  DataPlayer& p = GameData::GetData<DataPlayer>();
  // Overwrites the stored level whatever it was, and saves before the shop is opened up.
  p.level = 30;
  p.Save();
  GameData::GetData<DataShop>().OpenAll();
}

// ---------------------------------------------------------------- loaders

void GameMananger::LoadScence(const std::string& name, std::function<void()> actionDoneLoad) {
  // The last argument marks a stage load. It is false for plain scenes, so no HUD is read ahead
  // for them.
  StartLoad(name, std::move(actionDoneLoad), kOverlay, false);
}

void GameMananger::LoadScenceBlank(const std::string& name, std::function<void()> actionDoneLoad) {
  StartLoad(name, std::move(actionDoneLoad), kBlank, false);
}

void GameMananger::LoadScenceNow(const std::string& name, std::function<void()> actionDoneLoad) {
  StartLoad(name, std::move(actionDoneLoad), kNow, false);
}

void GameMananger::StartLoad(const std::string& name, std::function<void()> actionDoneLoad, int kind, bool stage) {
  // Held by shared pointer because each step's closure, and the copy Update makes of it, must
  // count down the same timers.
  auto st = std::make_shared<SceneLoadState>();
  st->name = name;
  st->actionDoneLoad = std::move(actionDoneLoad);
  st->kind = kind;
  st->stage = stage;
  BeginLoad(st);
}

// Usually called from inside a running step; Update runs a copy, so replacing the stored function
// does not destroy the one being executed. An empty name means no load is under way, which is what
// the back key tests.
void GameMananger::SetStep(const char* name, std::function<void()> step) {
  loadStep = name;
  actionUpdateScene = std::move(step);
}

void GameMananger::BeginLoad(std::shared_ptr<SceneLoadState> st) {
  // An unknown scene is refused before anything changes: the current scene and its hooks stay.
  if (!engine::SceneManager::SceneExists(st->name)) {
    engine::Log::Error("[GameMananger] scene \"" + st->name + "\" does not exist; nothing is loaded");
    return;
  }
  if (st->kind == kOverlay || st->kind == kBlank) {
    if (UIFill) UIFill->SetFillAmount(0);
    engine::Transform* overlay = st->kind == kOverlay ? UILoading.Get() : UILoadingBlank.Get();
    if (overlay) {
      overlay->gameObject()->SetActive(true);
      st->anim = overlay->gameObject()->GetComponent<engine::Animator>();
    }
  } else if (UILoading) {
    // A kNow load puts away the bar overlay that an interrupted load may have left showing.
    UILoading->gameObject()->SetActive(false);
  }
  GameAction::ClearAction();
  switch (st->kind) {
    case kOverlay:
      st->delayTime = kDelayOverlay;
      st->delayTimeEnd = kEndOverlay;
      st->speed = kSpeedOverlay;
      break;
    case kBlank:
      st->delayTime = kDelayBlank;
      st->delayTimeEnd = kEndBlank;
      break;
    default:
      st->delayTime = kDelayNow;
      st->delayTimeEnd = kEndNow;
      break;
  }
  if (st->kind != kNow) PlayOverlayClip(st->anim.Get(), "AnimLoadingOpen");
  SetStep("start delay", [this, st] { StepStartDelay(st); });
}

void GameMananger::StepStartDelay(std::shared_ptr<SceneLoadState> st) {
  // The stage's set-up then only copies the HUD; the first stage of a run would read it there.
  if (std::exchange(st->stage, false)) BoardShell::Installed().ReadHudAhead();
  st->delayTime -= engine::Time::deltaTime;
  if (st->delayTime > 0) return;
  engine::Log::Info("Load Sence : " + st->name);
  async = engine::SceneManager::LoadAsync(st->name);
  // Keeps the new scene from taking over until StepActivate allows it, so the bar or the progress
  // test decides the moment.
  async->allowSceneActivation = false;
  st->t = 0;
  SetStep("wait until ready", [this, st] { StepWaitReady(st); });
}

// Ends the chain when the async handle carries an error: the overlay goes away and the step is
// cleared. The done callback is not run, since no new scene is there to set up.
bool GameMananger::FailedLoad(const std::shared_ptr<SceneLoadState>& st) {
  if (!async || async->error.empty()) return false;
  engine::Log::Error("[GameMananger] loading scene \"" + st->name + "\" failed: " + async->error);
  HideOverlayOf(*st);
  SetStep("", nullptr);
  return true;
}

void GameMananger::StepWaitReady(std::shared_ptr<SceneLoadState> st) {
  if (FailedLoad(st)) return;
  float progress = async ? async->progress : 0;
  if (st->kind == kOverlay) {
    st->t += engine::Time::deltaTime * st->speed;
    // Loading fills the first tenth of the bar and time the other nine. Progress 0.4 with t at 0.5
    // gives 0.05 + 0.45 = 0.5. The bar is full only when progress has reached 0.9 and t has
    // reached 1, about 1.43 s at speed 0.7, so a quick load still shows a moving bar.
    float fill = Lerp01(0, 0.1f, progress + 0.1f) + Lerp01(0, 0.9f, st->t);
    if (UIFill) {
      UIFill->SetFillAmount(fill);
      fill = UIFill->fillAmount();
    }
    if (fill < 1 - kFullEpsilon) return;
  } else if (progress < kReady) {
    return;
  }
  SetStep("activate", [this, st] { StepActivate(st); });
}

void GameMananger::StepActivate(std::shared_ptr<SceneLoadState> st) {
  if (async) async->allowSceneActivation = true;
  SetStep("wait until done", [this, st] { StepWaitDone(st); });
}

void GameMananger::StepWaitDone(std::shared_ptr<SceneLoadState> st) {
  if (FailedLoad(st)) return;
  if (async && !async->isDone) return;
  if (st->kind != kNow) PlayOverlayClip(st->anim.Get(), "AnimLoadingClose");
  // The next step is set first: the done callback may itself start another load.
  SetStep("end delay", [this, st] { StepEndDelay(st); });
  // Moved out of the shared state before the call, so it runs once and its captures are released
  // when this step returns.
  auto done = std::move(st->actionDoneLoad);
  st->actionDoneLoad = nullptr;
  if (done) done();
}

// Leaves the overlay up while its closing clip plays. If the done callback began another load,
// that load's step has replaced this one and the overlay is left to it.
void GameMananger::StepEndDelay(std::shared_ptr<SceneLoadState> st) {
  st->delayTimeEnd -= engine::Time::deltaTime;
  if (st->delayTimeEnd > 0) return;
  HideOverlayOf(*st);
  SetStep("", nullptr);
}

void GameMananger::HideOverlayOf(const SceneLoadState& st) {
  // A kNow load also lands on UILoading, which BeginLoad has already hidden for it.
  engine::Transform* overlay = st.kind == kBlank ? UILoadingBlank.Get() : UILoading.Get();
  if (overlay) overlay->gameObject()->SetActive(false);
}

void GameMananger::PlayOverlayClip(engine::Animator* anim, const std::string& clip) {
  // Recorded even when the overlay has no animator, so it names the clip last asked for, not one
  // known to have played.
  lastOverlayClip = clip;
  if (anim) anim->Play(clip, 0, 0);
}

}  // namespace game
