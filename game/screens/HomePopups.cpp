/*
 * Runs two home-scene popups: a timed chest that credits rewards and lays them out in a row, and a
 * settings panel that flips stored switches and the language. The chest works through a list of
 * per-frame steps: Init queues a timer, Update runs it, the timer calls Load, and Load credits the
 * items and queues one delayed step per row. Crediting is done in full before any row appears, so
 * the rows are pure display. The settings panel binds its handlers once, and each change is
 * written to storage first and then drawn again from there.
 */
#include "game/screens/HomePopups.h"

#include <algorithm>
#include <memory>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameAction.h"
#include "game/core/TypeItem.h"
#include "game/data/Config.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/screens/BoardPopups.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace game {

PW_REGISTER_COMPONENT(PopupReward)
PW_REGISTER_COMPONENT(PopupSetting)

namespace {

DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

// Credits one reward column the way the level-end popup does: currencies, else booster stock.
void Grant(TypeItem type, int amount) {
  // Currencies have add calls, while booster stock is read and written back as a new total. A
  // value outside these cases credits nothing.
  DataPlayer& p = Player();
  switch (type) {
    case TypeItem::Gold:
      p.AddCoins(amount);
      break;
    case TypeItem::Ticket:
      p.AddTicket(amount);
      break;
    case TypeItem::ItemUnScew:
      p.SetItemUnScew(p.remainItemUnScew() + amount);
      break;
    case TypeItem::ItemReplay:
      p.SetItemReplay(p.remainItemReplay() + amount);
      break;
    case TypeItem::ItemUndo:
      p.SetItemUndo(p.remainItemUndo() + amount);
      break;
    case TypeItem::ItemDrillMachine:
      p.SetItemDrilling(p.remainItemDrilling() + amount);
      break;
  }
}

// Slot 0 holds the look for "on" and slot 1 the look for "off", so with both assigned exactly one
// is visible. An unassigned slot is skipped.
void ShowLooks(std::array<engine::Ref<engine::Transform>, 2>& looks, bool on) {
  if (looks[0]) looks[0]->gameObject()->SetActive(on);
  if (looks[1]) looks[1]->gameObject()->SetActive(!on);
}

}  // namespace

// ---------------------------------------------------------------- PopupReward

void PopupReward::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("ui", ui);
  f("anim", anim);
  f("transRewardUI", transRewardUI);
}

// Expects the popup to be shown already. Emptying the step list first drops a timer or delayed
// rows left from an earlier opening, which would otherwise run beside the new ones.
void PopupReward::Init(const std::vector<int>& rewards) {
  if (engine::SkeletonAnimation* a = anim.Get()) a->SetAnimation(0, "open", false);
  elapsed_ = 0;
  actionUpdate.clear();
  // Held through a shared pointer because the lambda's captures are const and copies of the step
  // must see the same flag.
  auto loaded = std::make_shared<bool>(false);
  engine::Ref<PopupReward> self(this);
  actionUpdate.push_back([self, loaded, rewards] {
    PopupReward* p = self.Get();
    if (!p) return false;
    p->elapsed_ += engine::Time::deltaTime;
    // Tested before the press below, so even a single frame that jumps past 2 s credits the
    // rewards before the popup can close.
    if (p->elapsed_ > kLoadAt && !*loaded) {
      *loaded = true;
      p->Load(rewards);
    }
    // A press before 2 s is ignored, not remembered. Returning false ends the timer, and elapsed_
    // then keeps its value until the next Init.
    if (p->elapsed_ >= kCloseFrom && engine::Input::GetMouseButtonDown(0)) {
      if (PopupUI* menu = PopupUI::Instance()) menu->Hide<PopupReward>();
      return false;
    }
    return true;
  });
  // The row is a template: it stays hidden and Load's steps clone it.
  if (UIReward* row = ui.Get()) row->gameObject()->SetActive(false);
}

// Called by the timer step while Update is looping, so the steps pushed here land in the fresh
// list and first run on the next frame. Calling it twice would credit the rewards twice.
void PopupReward::Load(const std::vector<int>& rewards) {
  if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip(AudioClipDefine::Reward);
  for (auto& r : uIRewards)
    if (UIReward* row = r.Get()) engine::GameObject::Destroy(row->gameObject());
  uIRewards.clear();
  engine::Ref<PopupReward> self(this);
  // The index doubles as the TypeItem value. Entries past the sixth are ignored, and a shorter
  // list is fine.
  for (size_t p = 0; p < rewards.size() && p < 6; ++p) {
    int a = rewards[p];
    if (a == 0) continue;
    TypeItem type = static_cast<TypeItem>(p);
    // Credited at once, so closing the popup before the last row appears loses nothing.
    Grant(type, a);
    // The delay follows the position, not the number of rows shown: amounts {50, 0, 0, 2} give
    // rows at about 0 s and 0.6 s after loading, with a gap for the skipped zeros.
    auto delay = std::make_shared<float>(kRowStep * static_cast<float>(p));
    actionUpdate.push_back([self, delay, type, a] {
      PopupReward* pop = self.Get();
      if (!pop) return false;
      *delay -= engine::Time::deltaTime;
      if (*delay >= 0) return true;
      UIReward* tmpl = pop->ui.Get();
      // Without a template the step is dropped; the item has already been credited.
      if (!tmpl) return false;
      engine::Transform* parent = pop->transRewardUI ? pop->transRewardUI.Get() : pop->transform();
      engine::GameObject* copy = engine::GameObject::Instantiate(tmpl->gameObject(), parent);
      UIReward* row = copy->GetComponent<UIReward>();
      if (row) row->Load(type, static_cast<float>(a));
      // The clone copies the template's hidden state, so it has to be switched on after it is
      // filled.
      copy->SetActive(true);
      // Added before the layout so that the new row counts toward the centring.
      pop->uIRewards.emplace_back(row);
      pop->LayoutRows();
      return false;
    });
  }
  // Sent once after the loop, so listeners read the final totals.
  GameAction::ActionUpdateDataPlayer.Invoke(Player());
}

void PopupReward::LayoutRows() {
  // Side by side, centred in the container.
  const float step = 210;
  // With three rows x is -210, 0 and 210; with two it is -105 and 105. Since this runs after each
  // new row, the earlier ones shift left to keep the group centred.
  const float n = static_cast<float>(uIRewards.size());
  for (size_t i = 0; i < uIRewards.size(); ++i)
    if (UIReward* row = uIRewards[i].Get())
      if (auto* rt = row->gameObject()->rectTransform())
        rt->SetAnchoredPosition({(static_cast<float>(i) - (n - 1) / 2) * step, 0});
}

// The list is moved out before the loop because a step may push to actionUpdate, and growing a
// vector during iteration would invalidate the iterators and the running function.
void PopupReward::Update() {
  // Steps added while one runs (the rows the load schedules) start on the next frame.
  auto steps = std::move(actionUpdate);
  actionUpdate.clear();
  std::vector<std::function<bool()>> kept;
  for (auto& step : steps)
    if (step()) kept.push_back(std::move(step));
  // Surviving steps go first, then the ones added in this frame, which keeps the order of
  // queueing.
  kept.insert(kept.end(), std::make_move_iterator(actionUpdate.begin()), std::make_move_iterator(actionUpdate.end()));
  actionUpdate = std::move(kept);
}

// ---------------------------------------------------------------- PopupSetting

void PopupSetting::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnX", btnX);
  f("btnSound", btnSound);
  f("btnMusic", btnMusic);
  f("btnVibration", btnVibration);
  f("btnOnOffSound", btnOnOffSound);
  f("btnOnOffMusic", btnOnOffMusic);
  f("btnOnOffVibration", btnOnOffVibration);
  f("dropDownLangauge", dropDownLangauge);
}

// The column count is that of the longest text row, so a row with missing translations does not
// shorten the list.
std::vector<std::string> PopupSetting::LanguageOptions() {
  size_t columns = 0;
  for (auto& [key, texts] : GameText::Language) columns = std::max(columns, texts.size());
  std::vector<std::string> out;
  // The language names follow one another in the table in column order (English,
  // Vietnamese, ...); each option is written in its own language.
  for (size_t c = 0; c < columns; ++c) {
    // Reads the table diagonally: option 1 takes the key one after English and its column 1. This
    // needs the language-name keys to stay consecutive and in column order. A missing or empty
    // name becomes "Language 2".
    auto it = GameText::Language.find(
        static_cast<TypeText>(static_cast<int>(TypeText::SETTING_LANGUAGE_ENGLISH) + static_cast<int>(c)));
    bool named = it != GameText::Language.end() && c < it->second.size() && !it->second[c].empty();
    out.push_back(named ? it->second[c] : "Language " + std::to_string(c + 1));
  }
  return out;
}

void PopupSetting::Init() {
  // Guards the binding: a second copy of a toggle handler would flip the switch back within the
  // same press.
  if (!init) {
    init = true;
    if (btnX)
      btnX->onClick.Add([] {
        if (PopupUI* menu = PopupUI::Instance()) menu->Hide<PopupSetting>();
      });
    engine::Ref<PopupSetting> self(this);
    auto toggle = [self](int (SoundManager::*get)() const, void (SoundManager::*set)(int), const char* what) {
      return [self, get, set, what] {
        SoundManager* s = SoundManager::Instance();
        PopupSetting* p = self.Get();
        if (!s || !p) return;
        // Any stored value other than 1 counts as off and turns to 1.
        int v = (s->*get)() != 1 ? 1 : 0;
        (s->*set)(v);
        if (std::string(what) == "Sound") engine::Log::Info("Sound : " + std::to_string(v));
        // The phone's vibration reads its own key: keep it in step with the switch.
        if (std::string(what) == "Vibration") engine::Prefs::SetInt(Config::KEY_VIBRATION, v);
        p->UpdateSetiing();
      };
    };
    if (btnSound)
      btnSound->onClick.Add(toggle(&SoundManager::SoundEffectEnable, &SoundManager::SetSoundEffectEnable, "Sound"));
    if (btnMusic)
      btnMusic->onClick.Add(
          toggle(&SoundManager::BackgroundMusicEnable, &SoundManager::SetBackgroundMusicEnable, "Music"));
    if (btnVibration)
      btnVibration->onClick.Add(toggle(&SoundManager::VibrationEnable, &SoundManager::SetVibrationEnable, "Vibration"));
    if (engine::Dropdown* d = dropDownLangauge.Get()) {
      d->options = LanguageOptions();
      d->onValueChanged.Add([self](int) {
        if (PopupSetting* p = self.Get()) p->SetLanguage();
      });
    }
  }
  // Outside the guard, so each opening shows the current values.
  UpdateSetiing();
}

void PopupSetting::UpdateSetiing() {
  SoundManager* s = SoundManager::Instance();
  // Without a SoundManager the stored key is read directly, and a key never written counts as on.
  auto stored = [s](int (SoundManager::*get)() const, const char* key) {
    return s ? (s->*get)() : engine::Prefs::GetInt(key, 1);
  };
  ShowLooks(btnOnOffSound, stored(&SoundManager::SoundEffectEnable, SoundManager::KeySoundEffectEnable) == 1);
  ShowLooks(btnOnOffMusic, stored(&SoundManager::BackgroundMusicEnable, SoundManager::KeyBackgroundMusicEnable) == 1);
  ShowLooks(btnOnOffVibration, stored(&SoundManager::VibrationEnable, SoundManager::KeyVibrationEnable) == 1);
  // Set silently, because a notification would run SetLanguage and save the data just for drawing
  // the panel.
  if (engine::Dropdown* d = dropDownLangauge.Get()) d->SetValueWithoutNotify(Player().indexCountry);
}

void PopupSetting::SetLanguage() {
  engine::Dropdown* d = dropDownLangauge.Get();
  if (!d) return;
  DataPlayer& p = Player();
  // Stored before the event is raised, so handlers that read the index get the new language.
  p.indexCountry = d->value();
  p.Save();
  GameAction::ActionUpdateText.Invoke();
}

}  // namespace game
