// The board's calls into the application shell: sound, texts and notices, the game manager's
// scene loads, the player profile and tutorial flags, skins, advertisements, analytics and
// the application hooks. One place, so the rules in the board read as rules.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Action.h"
#include "game/core/TypeItem.h"
#include "game/ui/GameText.h"

namespace engine {
class Sprite;
}

namespace game::services {

void PlaySound(const std::string& name);
std::string Text(TypeText key);
void Notif(const std::string& text);

// Game manager.
void LoadLevel(int level, int index);
void LoadLevelBlank(int level, int index);
void LoadLevelNow(int level, int index);
void LoadHome();

// Player profile: booster counts (unscrew, replay, undo, drilling machine; 0 for currencies).
int ItemCount(TypeItem type);
void SetItemCount(TypeItem type, int count);
int PlayerLevel();
void SetLevelUI(int levelUI);
void SetLevel(int level);  // saves
void SaveProfile();
void RaiseUpdateDataPlayer();
bool IsIntroFeaureScreen();

// Skins: (head, tail) of the applied screw skin; the applied board picture.
std::pair<std::shared_ptr<engine::Sprite>, std::shared_ptr<engine::Sprite>> GetSpriteScew();
std::shared_ptr<engine::Sprite> GetSpriteBoard();

// Advertising and analytics.
int GetHeightBanner();
float GetUpSafeArea();
float GetBottomSafeArea();
// Full-screen advertisement; `onDismissed` runs when it reports its dismissed state.
bool ShowFull(std::function<void()> onDismissed);
void LogStartGame(const std::string& level);
void LogEndGame(const std::string& level, const std::string& result, int moves, int timePlay);
void LogUsingItem(const std::string& level, const std::string& item);
void LogViewAds(const std::string& type, const std::string& location, const std::string& position);
void SetUserProperty(const std::string& name, const std::string& value);

// Application hooks.
struct BoardHooks {
  std::function<void(int)> onPause;
  std::function<void()> onGameOver, onWin, onResume;
};
std::vector<engine::Subscription> SubscribeBoardHooks(BoardHooks hooks);
void RaisePause(int type);
void RaiseGameOver();
void RaiseWinGame();
void RaiseResumeGame();
// The hard-level hold: while ActionStartGame holds anything, it runs in place of the game.
bool StartGameHeld();
void RunStartGame();
void AddStartGameHold(std::function<bool()> stepWhile);

}  // namespace game::services
