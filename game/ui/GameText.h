// Localized text: every player-facing text is looked up by a TypeText key in the table
// "Json/Language", loaded once at start-up; the column is the profile's language index
// (0 English, 1 Vietnamese). TextMutil shows a fixed key on a label; TextMutilPanel lets a
// screen rebuild its composed texts. Both refresh on GameAction::ActionUpdateText while active.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Action.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Object.h"

namespace engine {
class Text;
}

namespace game {

enum class TypeText : int {
  TUT_GAMEPLAY_1 = 1,
  TUT_GAMEPLAY_2 = 2,
  TUT_UNLOCK_UNDO = 3,
  TUT_UNLOCK_REPLAY = 4,
  TUT_UNLOCK_UNSCREW = 5,
  TUT_UNLOCK_DRILLING_MACHINE = 6,
  TUT_ROTATE = 7,
  TUT_TITLE = 8,
  SETTING_TITLE = 9,
  SETTING_MUSIC = 10,
  SETTING_SOUND = 11,
  SETTING_VIBRATION = 12,
  SETTING_LANGUAGE = 13,
  SETTING_ON = 14,
  SETTING_OFF = 15,
  SETTING_LANGUAGE_ENGLISH = 16,
  SETTING_LANGUAGE_VIETNAMESE = 17,
  HOME_TITLE = 18,
  HOME_LEVEL = 19,
  SHOP_TRADING_TITLE = 25,
  SHOP_TRADING_PACK_1 = 26,
  SHOP_TRADING_PACK_2 = 27,
  SKIN_TITLE = 28,
  SKIN_UNLOCK = 29,
  SKIN_POPUP_CHARACTER = 30,
  SKIN_POPUP_BACKGROUND = 31,
  SKIN_POPUP_BOARD = 32,
  SKIN_POPUP_SCREW = 33,
  GAMEPLAY_LEVEL = 34,
  GAMEPLAY_UNSCREW_TITLE = 35,
  GAMEPLAY_REPLAY_TITLE = 36,
  GAMEPLAY_UNDO_TITLE = 37,
  GAMEPLAY_DRILLINGMACHINE_TITLE = 38,
  NOTI_NO_ADS = 39,
  NOTI_NOT_ENOUGH_RESOURCES = 40,
  WIN_TITLE = 41,
  WIN_CLOSE_POPUP = 42,
  LOSE_TITLE = 43,
  LOSE_WATCH_ADS = 44,
  LOSE_RETRY = 45,
  PAUSE_TITLE = 46,
  PAUSE_HOME_BUTTON = 47,
  PAUSE_RETRY_BUTTON = 48,
  PAUSE_CLOSE_POPUP = 49,
  SHOP_TITLE = 50,
  GAMEPLAY_WARNING_MOVES = 51,
  GAMEPLAY_UNLOCK_HOLE = 52,
  LOCKED_ITEM = 55,
  GAMEPLAY_WARNING_DRILLING_MACHINE = 56,
  GAMEPLAY_WARNING_UNDO = 57,
  GAMEPLAY_WARNING_ROTATE = 58,
  GAMEPLAY_HINT_UNSCREW = 59,
  GAMEPLAY_HINT_DRILLING_MACHINE = 60,
  GAMEPLAY_HARD_LEVEL = 61,
  NOTI_SAVE_FAILED = 62,
  SKIN_SELECTED = 70,
  SKIN_OWNED = 71,
  SKIN_POPUP_ADS = 72,
  SKIN_POPUP_BUY = 73,
};

// Every key, in value order.
const std::vector<TypeText>& AllTypeTexts();
std::string ToString(TypeText t);

// One entry of the text table file.
struct ElemenetLangauge {
  int ID = 0;
  std::vector<std::string> allLanguage;
  void Fields(engine::FieldIO& f) {
    f("ID", ID);
    f("allLanguage", allLanguage);
  }
};
struct Language {
  std::vector<ElemenetLangauge> elemenetLangauges;
  void Fields(engine::FieldIO& f) { f("elemenetLangauges", elemenetLangauges); }
};

class GameText {
 public:
  static inline std::map<TypeText, std::vector<std::string>> Language;
  // Shown when the player has finished the last level (one language only).
  static inline const std::string MAXLEVEL = "Level completed! Wait for the next update for more challenges";

  // Builds the table from "Json/Language". A missing or malformed table is reported and leaves
  // it empty; a repeated ID is reported and the first entry kept.
  static void Init();
  // The text of `key` in the profile's language. A language the key lacks falls back to
  // English; a key the table lacks gives the key's name (both reported once).
  static std::string GetText(TypeText key);
};

class TextMutil : public engine::Component {
  PW_COMPONENT(TextMutil)
 public:
  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void SetText(TypeText key);
  void ImportText();

  TypeText typeText = TypeText::HOME_TITLE;
  engine::Ref<engine::Text> txt;

 private:
  engine::Action<>::Id evt_ = 0;
};

class TextMutilPanel : public engine::Component {
  PW_COMPONENT(TextMutilPanel)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void AddText(std::function<void()> cb);

  std::function<void()> action;

 private:
  engine::Action<>::Id evt_ = 0;
};

}  // namespace game

template <>
struct engine::EnumNames<game::TypeText> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {
      {1, "TUT_GAMEPLAY_1"},
      {2, "TUT_GAMEPLAY_2"},
      {3, "TUT_UNLOCK_UNDO"},
      {4, "TUT_UNLOCK_REPLAY"},
      {5, "TUT_UNLOCK_UNSCREW"},
      {6, "TUT_UNLOCK_DRILLING_MACHINE"},
      {7, "TUT_ROTATE"},
      {8, "TUT_TITLE"},
      {9, "SETTING_TITLE"},
      {10, "SETTING_MUSIC"},
      {11, "SETTING_SOUND"},
      {12, "SETTING_VIBRATION"},
      {13, "SETTING_LANGUAGE"},
      {14, "SETTING_ON"},
      {15, "SETTING_OFF"},
      {16, "SETTING_LANGUAGE_ENGLISH"},
      {17, "SETTING_LANGUAGE_VIETNAMESE"},
      {18, "HOME_TITLE"},
      {19, "HOME_LEVEL"},
      {25, "SHOP_TRADING_TITLE"},
      {26, "SHOP_TRADING_PACK_1"},
      {27, "SHOP_TRADING_PACK_2"},
      {28, "SKIN_TITLE"},
      {29, "SKIN_UNLOCK"},
      {30, "SKIN_POPUP_CHARACTER"},
      {31, "SKIN_POPUP_BACKGROUND"},
      {32, "SKIN_POPUP_BOARD"},
      {33, "SKIN_POPUP_SCREW"},
      {34, "GAMEPLAY_LEVEL"},
      {35, "GAMEPLAY_UNSCREW_TITLE"},
      {36, "GAMEPLAY_REPLAY_TITLE"},
      {37, "GAMEPLAY_UNDO_TITLE"},
      {38, "GAMEPLAY_DRILLINGMACHINE_TITLE"},
      {39, "NOTI_NO_ADS"},
      {40, "NOTI_NOT_ENOUGH_RESOURCES"},
      {41, "WIN_TITLE"},
      {42, "WIN_CLOSE_POPUP"},
      {43, "LOSE_TITLE"},
      {44, "LOSE_WATCH_ADS"},
      {45, "LOSE_RETRY"},
      {46, "PAUSE_TITLE"},
      {47, "PAUSE_HOME_BUTTON"},
      {48, "PAUSE_RETRY_BUTTON"},
      {49, "PAUSE_CLOSE_POPUP"},
      {50, "SHOP_TITLE"},
      {51, "GAMEPLAY_WARNING_MOVES"},
      {52, "GAMEPLAY_UNLOCK_HOLE"},
      {55, "LOCKED_ITEM"},
      {56, "GAMEPLAY_WARNING_DRILLING_MACHINE"},
      {57, "GAMEPLAY_WARNING_UNDO"},
      {58, "GAMEPLAY_WARNING_ROTATE"},
      {59, "GAMEPLAY_HINT_UNSCREW"},
      {60, "GAMEPLAY_HINT_DRILLING_MACHINE"},
      {61, "GAMEPLAY_HARD_LEVEL"},
      {62, "NOTI_SAVE_FAILED"},
      {70, "SKIN_SELECTED"},
      {71, "SKIN_OWNED"},
      {72, "SKIN_POPUP_ADS"},
      {73, "SKIN_POPUP_BUY"},
  };
};
