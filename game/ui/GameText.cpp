/*
 * Loads the text table into a map and answers lookups by key and language index, falling back to
 * another text when an entry is missing. Labels and panels subscribe to the text event while
 * enabled and fetch their texts again each time it fires. Init has to run before the first lookup,
 * or texts show as their key names.
 */
#include "game/ui/GameText.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/data/DataPlayer.h"

namespace game {

PW_REGISTER_COMPONENT(TextMutil)
PW_REGISTER_COMPONENT(TextMutilPanel)

const std::vector<TypeText>& AllTypeTexts() {
  static const std::vector<TypeText> all = [] {
    std::vector<TypeText> v;
    // Walks the EnumNames table, not the enum itself, so a key added without a name entry there is
    // left out.
    for (auto& [num, name] : engine::EnumNames<TypeText>::items) v.push_back(static_cast<TypeText>(num));
    return v;
  }();
  return all;
}

std::string ToString(TypeText t) { return engine::EnumName(t); }

namespace {
// Each missing text is reported once per run.
std::set<std::pair<int, int>>& Reported() {
  static std::set<std::pair<int, int>> s;
  return s;
}
}  // namespace

void GameText::Init() {
  Language.clear();
  // Cleared along with the table, so loading again reports missing texts afresh.
  Reported().clear();
  std::optional<nlohmann::json> j = engine::Resources::LoadJson("Json/Language");
  if (!j) {
    engine::Log::Error("[GameText] the text table Json/Language could not be read; texts show their keys");
    return;
  }
  game::Language table;
  auto r = engine::FieldIO::Reader(*j, "Json/Language");
  table.Fields(r);
  for (auto& e : table.elemenetLangauges) {
    auto key = static_cast<TypeText>(e.ID);
    if (Language.count(key)) {
      engine::Log::Error("[GameText] text ID " + std::to_string(e.ID) + " occurs twice; the first is kept");
      continue;
    }
    Language.emplace(key, e.allLanguage);
  }
}

std::string GameText::GetText(TypeText key) {
  int lang = GameData::GetData<DataPlayer>().indexCountry;
  auto it = Language.find(key);
  if (it == Language.end() || it->second.empty()) {
    // -1 stands for the whole key being missing, which keeps this report apart from the
    // per-language ones below.
    if (Reported().insert({static_cast<int>(key), -1}).second)
      engine::Log::Warning("[GameText] no text for " + ToString(key));
    return ToString(key);
  }
  const auto& texts = it->second;
  // With a single column and language index 1, the text at 0 is returned; the emptiness test above
  // guarantees that one exists.
  if (lang >= 0 && static_cast<size_t>(lang) < texts.size()) return texts[static_cast<size_t>(lang)];
  if (Reported().insert({static_cast<int>(key), lang}).second)
    engine::Log::Warning("[GameText] no text for " + ToString(key) + " in language " + std::to_string(lang));
  return texts[0];
}

// ---------------------------------------------------------------- TextMutil

void TextMutil::Fields(engine::FieldIO& f) {
  f("typeText", typeText);
  f("txt", txt);
}

void TextMutil::Start() {
  if (!txt) txt = gameObject()->GetComponent<engine::Text>();
}

void TextMutil::OnEnable() {
  ImportText();
  // Dropping an earlier subscription first keeps one per label; an evt_ of 0 means there is none.
  if (evt_) GameAction::RemoveEvtText(evt_);
  evt_ = GameAction::AddEvtText([this] { ImportText(); });
}

void TextMutil::OnDisable() {
  if (evt_) GameAction::RemoveEvtText(evt_);
  evt_ = 0;
}

void TextMutil::SetText(TypeText key) {
  typeText = key;
  ImportText();
}

void TextMutil::ImportText() {
  // The label's text component is looked up here too: OnEnable runs before Start.
  if (!txt) txt = gameObject()->GetComponent<engine::Text>();
  if (engine::Text* t = txt.Get()) t->SetText(GameText::GetText(typeText));
}

// ---------------------------------------------------------------- TextMutilPanel

void TextMutilPanel::AddText(std::function<void()> cb) {
  action = std::move(cb);
  if (evt_) GameAction::RemoveEvtText(evt_);
  // The callback is only subscribed here, not run: its first run comes with the next OnEnable or
  // text event. An empty one just ends the old subscription.
  evt_ = action ? GameAction::AddEvtText(action) : 0;
}

void TextMutilPanel::OnEnable() {
  if (!action) return;
  action();
  if (evt_) GameAction::RemoveEvtText(evt_);
  evt_ = GameAction::AddEvtText(action);
}

void TextMutilPanel::OnDisable() {
  if (evt_) GameAction::RemoveEvtText(evt_);
  evt_ = 0;
}

// OnDisable zeroes evt_, so running it a second time removes nothing.
void TextMutilPanel::OnDestroy() { OnDisable(); }

}  // namespace game
