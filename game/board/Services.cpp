/*
 * Forwards the board's requests to the application's singletons, data and actions, keeping almost
 * no state of its own. Where a manager may be absent, the call falls back instead of failing:
 * sounds are skipped, notices go to the log, scene loads log an error, the banner height is 0 and
 * no advertisement is shown. Events run both ways, since the Raise functions invoke the same
 * actions that SubscribeBoardHooks listens to.
 */
#include "game/board/Services.h"

#include "engine/core/Log.h"
#include "game/core/GameAction.h"
#include "game/app/GameMananger.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataShop.h"
#include "game/data/DataTutorial.h"
#include "game/platform/AdsManager.h"
#include "game/platform/GameHelper.h"
#include "game/ui/SoundManager.h"

namespace game::services {

namespace {
// Looked up again on each call, so no reference to the profile is kept across a GameData::Clear.
DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

// `what` names the refused call in the log. Callers must test for null, and the scene loads below
// then do nothing.
GameMananger* Manager(const char* what) {
  GameMananger* m = GameMananger::Instance();
  if (!m) engine::Log::Error(std::string("[GameController] no game manager for ") + what);
  return m;
}
}  // namespace

void PlaySound(const std::string& name) {
  if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip(name);
}

std::string Text(TypeText key) { return GameText::GetText(key); }

void Notif(const std::string& text) {
  // A missing manager is no error here: the text still reaches the log.
  if (GameMananger* m = GameMananger::Instance())
    m->Notif(text);
  else
    engine::Log::Info("[Notif] " + text);
}

void LoadLevel(int level, int index) {
  if (GameMananger* m = Manager("LoadLevel")) m->LoadLevel(level, index);
}
void LoadLevelBlank(int level, int index) {
  if (GameMananger* m = Manager("LoadLevelBlank")) m->LoadLevelBlank(level, index);
}
void LoadLevelNow(int level, int index) {
  if (GameMananger* m = Manager("LoadLevelNow")) m->LoadLevelNow(level, index);
}
void LoadHome() {
  if (GameMananger* m = Manager("LoadHome")) m->LoadHome();
}

int ItemCount(TypeItem type) {
  DataPlayer& p = Player();
  switch (type) {
    case TypeItem::ItemUnScew: return p.remainItemUnScew();
    case TypeItem::ItemReplay: return p.remainItemReplay();
    case TypeItem::ItemUndo: return p.remainItemUndo();
    case TypeItem::ItemDrillMachine: return p.remainItemDrilling();
    // A type without a booster count reads as 0, while SetItemCount reports it as an error and
    // changes nothing. A new booster needs a case in both switches.
    default: return 0;
  }
}

void SetItemCount(TypeItem type, int count) {
  DataPlayer& p = Player();
  switch (type) {
    case TypeItem::ItemUnScew: p.SetItemUnScew(count); break;
    case TypeItem::ItemReplay: p.SetItemReplay(count); break;
    case TypeItem::ItemUndo: p.SetItemUndo(count); break;
    case TypeItem::ItemDrillMachine: p.SetItemDrilling(count); break;
    default: engine::Log::Error("[GameController] not a booster: " + ToString(type)); break;
  }
}

int PlayerLevel() { return Player().level; }
// Only assigns the field; this call does not save, so SaveProfile must follow if the value is to
// be kept.
void SetLevelUI(int levelUI) { Player().levelUI = levelUI; }
void SetLevel(int level) { Player().SetLevel(level); }
void SaveProfile() { Player().Save(); }
void RaiseUpdateDataPlayer() {
  // The profile is looked up only when someone is listening.
  if (GameAction::ActionUpdateDataPlayer.HasListeners()) GameAction::ActionUpdateDataPlayer.Invoke(Player());
}
bool IsIntroFeaureScreen() { return GameData::GetData<DataTutorial>().IsIntroFeaureScreen; }

std::pair<std::shared_ptr<engine::Sprite>, std::shared_ptr<engine::Sprite>> GetSpriteScew() {
  return GameData::GetData<DataShop>().GetSpriteScew();
}
std::shared_ptr<engine::Sprite> GetSpriteBoard() { return GameData::GetData<DataShop>().GetSpriteBoard(); }

int GetHeightBanner() {
  AdsManager* ads = AdsManager::Instance();
  return ads ? ads->GetHeightBanner() : 0;
}
float GetUpSafeArea() { return GameHelper::GetUpSafeArea(); }
float GetBottomSafeArea() { return GameHelper::GetBottomSafeArea(); }

bool ShowFull(std::function<void()> onDismissed) {
  AdsManager* ads = AdsManager::Instance();
  // False here means that no advertisement was asked for and onDismissed will not run, so the
  // caller has to carry on by itself.
  if (!ads) return false;
  // The callback is copyable and its copies must agree on whether it has fired, so the flag lives
  // on the heap and is shared between them.
  auto fired = std::make_shared<bool>(false);
  return ads->ShowFull(
      [onDismissed, fired](int state, int, int) {
        // Other states are ignored, and so is a repeated dismissal: the first report sets the
        // flag, the second finds it true and returns. The flag is set before onDismissed runs, so
        // a report arriving during that call is dropped as well.
        if (state != ADS_S_DID_DIS_C || *fired) return;
        *fired = true;
        if (onDismissed) onDismissed();
      },
      nullptr, false, 0);
}

void LogStartGame(const std::string& level) { GameHelper::LogStartGame(level); }
void LogEndGame(const std::string& level, const std::string& result, int moves, int timePlay) {
  GameHelper::LogEndGame(level, result, moves, timePlay);
}
void LogUsingItem(const std::string& level, const std::string& item) { GameHelper::LogUsingItem(level, item); }
void LogViewAds(const std::string& type, const std::string& location, const std::string& position) {
  GameHelper::LogViewAds(type, location, position);
}
void SetUserProperty(const std::string& name, const std::string& value) { GameHelper::SetUserProperty(name, value); }

std::vector<engine::Subscription> SubscribeBoardHooks(BoardHooks hooks) {
  // The caller owns the returned subscriptions, one per hook, in the order pause, game over, win,
  // resume.
  std::vector<engine::Subscription> subs;
  subs.push_back(GameAction::ActionPause.Subscribe(hooks.onPause));
  subs.push_back(GameAction::ActionGameOver.Subscribe(hooks.onGameOver));
  subs.push_back(GameAction::ActionWinGame.Subscribe(hooks.onWin));
  subs.push_back(GameAction::ActionResumeGame.Subscribe(hooks.onResume));
  return subs;
}
// A board subscribed through SubscribeBoardHooks gets its own onPause called by this, so raising
// the event is enough and the handler need not be called as well. The same holds for the three
// events below.
void RaisePause(int type) { GameAction::ActionPause.Invoke(type); }
void RaiseGameOver() { GameAction::ActionGameOver.Invoke(); }
void RaiseWinGame() { GameAction::ActionWinGame.Invoke(); }
void RaiseResumeGame() { GameAction::ActionResumeGame.Invoke(); }
// True as long as ActionStartGame has an entry. Steps get there through AddStartGameHold and are
// run by RunStartGame, which the caller has to keep calling while the hold lasts.
bool StartGameHeld() { return !GameAction::ActionStartGame.Empty(); }
void RunStartGame() { GameAction::ActionStartGame.Invoke(); }
void AddStartGameHold(std::function<bool()> stepWhile) { GameAction::ActionStartGame.AddWhile(std::move(stepWhile)); }

}  // namespace game::services
