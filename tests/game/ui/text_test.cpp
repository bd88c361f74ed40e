// Localized text: the shipped table is complete in both languages, lookups follow the
// profile's language, labels and screens refresh on the text hook while active only.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/data/DataPlayer.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/ui/GameText.h"

using namespace game;

namespace {

// Loads the shipped text table before each test. The order in SetUp matters: the base prepares the
// environment, then the content folder is chosen, and only then can Init read the table from it.
class TextTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine::Resources::SetContentDir(shelltest::RealContent());
    GameText::Init();
  }
  // Index 0 is English and 1 is Vietnamese. Tests with visible labels invoke ActionUpdateText
  // themselves after calling this.
  void SetLanguage(int index) {
    GameData::GetData<DataPlayer>().indexCountry = index;
    GameData::GetData<DataPlayer>().Save();
  }
};

TEST_F(TextTest, ShippedTableHasEveryKeyInBothLanguagesOnce) {
  auto j = engine::Resources::LoadJson("Json/Language");
  ASSERT_TRUE(j);
  std::set<int> ids;
  // Duplicates are looked for in the raw JSON because Init keeps only the first entry of a
  // repeated ID, so the loaded table could not reveal them.
  for (auto& e : (*j)["elemenetLangauges"]) EXPECT_TRUE(ids.insert(e["ID"].get<int>()).second) << e["ID"];
  // Equal counts, together with the lookup of every key below, leave no entry over without a key.
  EXPECT_EQ(ids.size(), AllTypeTexts().size());
  for (TypeText k : AllTypeTexts()) {
    auto it = GameText::Language.find(k);
    ASSERT_NE(it, GameText::Language.end()) << ToString(k);
    // An ASSERT, since the next two lines index both columns and would read out of range on a
    // shorter row.
    ASSERT_EQ(it->second.size(), 2u) << ToString(k);
    EXPECT_FALSE(it->second[0].empty()) << ToString(k);
    EXPECT_FALSE(it->second[1].empty()) << ToString(k);
  }
}

TEST_F(TextTest, LookupFollowsTheProfileLanguage) {
  struct Case {
    TypeText key;
    const char* en;
    const char* vi;
  } cases[] = {{TypeText::SETTING_TITLE, "Settings", "Cài đặt"},
               {TypeText::NOTI_NO_ADS, "No video is available right now. Please try again later.",
                "Hiện chưa có video nào. Vui lòng thử lại sau."},
               {TypeText::HOME_LEVEL, "Level", "Màn"}};
  // Init is not called between the switches, so the language has to be read from the profile at
  // each lookup.
  for (auto& c : cases) {
    SetLanguage(0);
    EXPECT_EQ(GameText::GetText(c.key), c.en);
    SetLanguage(1);
    EXPECT_EQ(GameText::GetText(c.key), c.vi);
  }
  // The profile is still on language 1 after the loop, so this shows that MAXLEVEL stays English
  // whatever the language.
  EXPECT_EQ(GameText::MAXLEVEL, "Level completed! Wait for the next update for more challenges");
}

TEST_F(TextTest, MissingTextsFallBackAndAreReportedOnce) {
  // The table has columns 0 and 1 only, so 7 selects no text.
  SetLanguage(7);
  engine::LogCapture log;
  EXPECT_EQ(GameText::GetText(TypeText::SETTING_TITLE), "Settings") << "an unknown language falls back to English";
  // With the whole entry gone there is no English to fall back to, and the key's own name is
  // returned. Two lookups follow so that the count of 1 proves the report is not repeated. The
  // table is shared, but Init in SetUp reloads it for the next test.
  GameText::Language.erase(TypeText::LOSE_TITLE);
  EXPECT_EQ(GameText::GetText(TypeText::LOSE_TITLE), "LOSE_TITLE");
  EXPECT_EQ(GameText::GetText(TypeText::LOSE_TITLE), "LOSE_TITLE");
  EXPECT_EQ(log.Count("[GameText] no text for LOSE_TITLE"), 1);
}

TEST_F(TextTest, BadTableIsReportedAndDuplicatesKeepTheFirst) {
  engine::Resources::SetContentDir(shelltest::FixtureContent());
  engine::LogCapture log;
  GameText::Init();  // the fixture table repeats ID 9
  EXPECT_TRUE(log.Contains("[GameText] text ID 9 occurs twice; the first is kept"));
  SetLanguage(0);
  EXPECT_EQ(GameText::GetText(TypeText::SETTING_TITLE), "Settings (first)");
  // The fixture table is still loaded at this point, so an empty result proves that a failed read
  // clears the old texts instead of keeping them.
  engine::Resources::SetContentDir(dataDir);  // no table at all
  GameText::Init();
  EXPECT_TRUE(GameText::Language.empty());
  EXPECT_TRUE(log.ContainsPrefix("[GameText] the text table Json/Language could not be read"));
}

TEST_F(TextTest, LabelsRefreshWhileActiveAndCatchUpWhenShown) {
  SetLanguage(0);
  auto* canvas = engine::GameObject::Create("Canvas", nullptr, true);
  auto make = [&](const char* name, TypeText key) {
    auto* go = engine::GameObject::Create(name, canvas->transform(), true);
    auto* text = go->AddComponent<engine::Text>();
    auto* label = go->AddComponent<TextMutil>();
    label->typeText = key;
    // The key is set after the component was added, so the object is switched off and on to make
    // the label activate again with its real key.
    go->SetActive(false);
    go->SetActive(true);
    return std::pair{text, label};
  };
  auto [visibleText, visible] = make("Title", TypeText::SETTING_TITLE);
  auto [hiddenText, hidden] = make("Music", TypeText::SETTING_MUSIC);
  Frames(1);
  EXPECT_EQ(visibleText->text(), "Settings");
  EXPECT_EQ(hiddenText->text(), "Music");

  hidden->gameObject()->SetActive(false);
  SetLanguage(1);
  GameAction::ActionUpdateText.Invoke();
  EXPECT_EQ(visibleText->text(), "Cài đặt");
  EXPECT_EQ(hiddenText->text(), "Music") << "a hidden label does not refresh";
  hidden->gameObject()->SetActive(true);
  EXPECT_EQ(hiddenText->text(), "Nhạc nền") << "it catches up when shown";

  visible->SetText(TypeText::SETTING_SOUND);
  EXPECT_EQ(visibleText->text(), "Âm thanh");
  // One hook per label, although both have been activated more than once: switching on again must
  // not add a second registration.
  EXPECT_EQ(GameAction::ActionUpdateText.Count(), 2u);
  engine::GameObject::DestroyImmediate(canvas);
  EXPECT_TRUE(GameAction::ActionUpdateText.Empty()) << "labels remove themselves";
}

TEST_F(TextTest, ScreenRebuildCallbackRunsOnShowAndOnLanguageChange) {
  auto* go = engine::GameObject::Create("ScreenHome");
  auto* panel = go->AddComponent<TextMutilPanel>();
  int rebuilds = 0;
  // AddText only stores the callback. The count is 1 after the first Invoke, so adding it did not
  // run it.
  panel->AddText([&] { ++rebuilds; });
  GameAction::ActionUpdateText.Invoke();
  EXPECT_EQ(rebuilds, 1);
  go->SetActive(false);
  GameAction::ActionUpdateText.Invoke();
  EXPECT_EQ(rebuilds, 1);
  go->SetActive(true);
  EXPECT_EQ(rebuilds, 2) << "runs when it becomes active";
  // A hook left over from before the object was hidden would run the callback twice here and give
  // 4.
  GameAction::ActionUpdateText.Invoke();
  EXPECT_EQ(rebuilds, 3) << "registered once, not twice";
  // The hook must go with the panel, otherwise the Invoke below would reach a destroyed component.
  engine::GameObject::DestroyImmediate(go);
  GameAction::ActionUpdateText.Invoke();
  EXPECT_EQ(rebuilds, 3);
}

}  // namespace
