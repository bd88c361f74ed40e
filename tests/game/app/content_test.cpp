// The shipped start and home scenes and the shell's templates build without diagnostics and
// hold what the start-up needs.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/TextDraw.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/app/GameMananger.h"
#include "game/board/GameController.h"
#include "game/data/Config.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/platform/AdsManager.h"
#include "game/platform/MyApp.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/screens/PopUpPolicy.h"
#include "game/screens/ScreenHome.h"
#include "game/ui/GameText.h"
#include "game/ui/Menu.h"
#include "game/ui/Notification.h"
#include "game/ui/SoundManager.h"

using namespace game;

namespace {

// Points the engine's resource loader at the real content directory, loads scenes by name, steps
// frames and inspects the live objects that result. A log capture opened before the load lets
// lines that are not Info level be turned into failure text. Consent lives in the preferences
// under KEY_POLICY, and whether a test stores it before loading Start decides if the start-up
// waits at the popup or goes on to load a scene. The font test at the end needs no scene: it
// compares the characters in the content's JSON with the ranges in fonts.json and with what the
// font can draw.
class ShippedContent : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine::Resources::SetContentDir(shelltest::RealContent());
  }
  // Joins the text of the non-Info lines. Comparing the result with an empty string makes a
  // failing test print the offending lines themselves.
  static std::string Problems(const engine::LogCapture& log) {
    std::string out;
    for (auto& l : log.Lines())
      if (l.level != engine::LogLevel::Info) out += l.text + "\n";
    return out;
  }
};

TEST_F(ShippedContent, StartSceneHoldsThePersistentObjectsAndAsksForConsent) {
  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  Frames(3);
  EXPECT_EQ(Problems(log), "");
  for (const char* name : {"Main Camera", "EventSystem"}) EXPECT_NE(engine::GameObject::Find(name), nullptr) << name;
  EXPECT_NE(MyApp::Instance(), nullptr);
  EXPECT_NE(AdsManager::Instance(), nullptr);
  EXPECT_NE(SoundManager::Instance(), nullptr);
  GameMananger* gm = GameMananger::Instance();
  ASSERT_NE(gm, nullptr);
  // These references are dereferenced further down, so an unset one has to end the test here.
  ASSERT_TRUE(gm->UILoading && gm->UILoadingBlank && gm->UIFill && gm->notification);
  for (auto* overlay : {gm->UILoading.Get(), gm->UILoadingBlank.Get()}) {
    auto* anim = overlay->gameObject()->GetComponent<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->HasState("AnimLoadingOpen"));
    EXPECT_TRUE(anim->HasState("AnimLoadingClose"));
  }
  // The bar has to sit under the overlay, so that hiding the overlay hides the bar with it.
  EXPECT_TRUE(gm->UIFill->gameObject()->transform()->IsChildOf(gm->UILoading.Get()));
  EXPECT_EQ(gm->UIFill->type, engine::ImageType::Filled);
  ASSERT_TRUE(gm->bg);

  // No consent stored: the consent popup is up and nothing loads.
  auto* popup = PopupUI::Instance()->GetPanelByName<PopUpPolicy>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
  ASSERT_TRUE(popup->btnAccept && popup->btnPolicy && popup->btnTerms);
  EXPECT_TRUE(gm->loadStep.empty());
  // Raising the click event directly runs the button's handler without simulating input.
  popup->btnAccept->onClick.Invoke();
  EXPECT_EQ(engine::Prefs::GetInt(Config::KEY_POLICY), 1);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(ShippedContent, HomeSceneHasItsTwoMenus) {
  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneManager::LoadScene("Home"));
  Frames(2);
  EXPECT_EQ(Problems(log), "");
  EXPECT_NE(ScreenUI::Instance(), nullptr);
  EXPECT_NE(PopupUI::Instance(), nullptr);
}

TEST_F(ShippedContent, NoticeShowsAndLeaves) {
  // Stored before the load, because the start-up checks for consent while the Start scene comes
  // up.
  engine::Prefs::SetInt(Config::KEY_POLICY, 1);
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  Frames(1);
  GameMananger* gm = GameMananger::Instance();
  engine::Transform* area = gm->notification->transNotif.Get();
  // The area may already hold children of its own, so the checks count relative to this number.
  int before = area->childCount();
  gm->Notif("Hello");
  gm->Notif("Xin chào");
  EXPECT_EQ(area->childCount(), before + 2);
  EXPECT_TRUE(area->GetChild(area->childCount() - 1)->gameObject()->activeSelf());
  // Both notices must have removed themselves by now; otherwise the area would gain a child with
  // each message.
  Frames(62);
  EXPECT_EQ(area->childCount(), before);
}

}  // namespace

namespace {

// The shipped start scene with consent stored, and the fixture stage standing in for "1.1":
// the loading overlay shows a partly filled bar while loading, then the stage runs with its
// board controller initialised.
TEST_F(ShippedContent, ConsentedFreshStartLoadsTheFirstStageBehindTheOverlay) {
  namespace fs = std::filesystem;
  // A content folder assembled inside the test's data folder: resources and project settings are
  // links to the real ones, while only two scenes are copied in, so "1.1" resolves to the fixture
  // stage.
  fs::path content = dataDir / "content";
  fs::create_directories(content / "scenes");
  fs::create_directory_symlink(shelltest::RealContent() / "resources", content / "resources");
  fs::create_symlink(shelltest::RealContent() / "project.json", content / "project.json");
  fs::copy_file(shelltest::RealContent() / "scenes/Start.json", content / "scenes/Start.json");
  fs::copy_file(shelltest::FixtureContent() / "scenes/1.1.json", content / "scenes/1.1.json");
  engine::Resources::SetContentDir(content);
  engine::Prefs::SetInt(Config::KEY_POLICY, 1);

  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  GameMananger* gm = nullptr;
  // Starts outside the bar's range, so the lower bound below fails if the sample was never taken.
  float midFill = -1;
  for (int f = 1; f <= 400; ++f) {
    Frames(1);
    gm = GameMananger::Instance();
    // At 60 frames per second this is about 1.67 s in: after the 0.7 s start delay and before the
    // bar fills at roughly 2.13 s, the timings loader_test.cpp checks. The fill is therefore
    // expected strictly between its 0.1 start and 1.
    if (f == 100) {
      ASSERT_TRUE(gm->UILoading->gameObject()->activeInHierarchy()) << "the overlay is up during the load";
      midFill = gm->UIFill->fillAmount();
    }
  }
  EXPECT_GT(midFill, 0.1f);
  EXPECT_LT(midFill, 1.0f);
  EXPECT_TRUE(log.Contains("Load Sence : 1.1"));
  EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "1.1");
  auto* gc = engine::FindObjectOfType<GameController>();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->level, 1);
  EXPECT_EQ(gc->index, 1);
  EXPECT_FALSE(gm->UILoading->gameObject()->activeSelf());
  EXPECT_TRUE(gm->loadStep.empty());
}

}  // namespace

namespace {

// A player past level 4 starts on the home scene; its home tab shows the level and its play
// button starts that level, or shows the last-level notice past the last level.
TEST_F(ShippedContent, HomeFramePlaysThePlayersLevelOrTellsThatAllAreDone) {
  engine::Prefs::SetInt(Config::KEY_POLICY, 1);
  // Set before the scene loads, since the start-up picks its destination from the stored level.
  GameData::GetData<DataPlayer>().SetLevel(5);
  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  Frames(300);
  ASSERT_EQ(engine::SceneManager::ActiveScene()->name(), "Home");
  ASSERT_NE(engine::FindObjectOfType<PopUpFeatureGame>(), nullptr) << Problems(log);
  auto* frame = engine::FindObjectOfType<ScreenHome>();
  ASSERT_NE(frame, nullptr) << Problems(log);
  ASSERT_TRUE(frame->txtLevel && frame->btnPlay);
  // The label is looked up rather than spelled out, so the check does not depend on the wording.
  EXPECT_EQ(frame->txtLevel->text(), GameText::GetText(TypeText::HOME_LEVEL) + " 5");

  // Only the stored level changes and the screen is not rebuilt, so the button has to read the
  // level at the moment of the click.
  GameData::GetData<DataPlayer>().SetLevel(31);
  frame->btnPlay->onClick.Invoke();
  Frames(2);
  bool notice = false;
  for (auto* t : engine::FindObjectsOfType<engine::Text>()) notice = notice || t->text() == GameText::MAXLEVEL;
  EXPECT_TRUE(notice) << "past the last level the button shows the notice";
  EXPECT_FALSE(log.Contains("Load Sence : 31.1"));

  // No scene was loaded by the previous click, so the same frame and button are still alive and
  // can be used again.
  GameData::GetData<DataPlayer>().SetLevel(5);
  frame->btnPlay->onClick.Invoke();
  Frames(300);
  EXPECT_TRUE(log.Contains("Load Sence : 5.1"));
  EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "5.1");
}

// The web package cuts its fonts to the characters fonts.json lists: every character that
// the shipped texts use and the full font can draw must be in that list, or it would vanish
// in the browser only.
TEST(ShippedFonts, CutKeepsEveryCharacterTheTextsUse) {
  nlohmann::json table;
  ASSERT_TRUE(engine::ReadJsonFile(shelltest::RealContent() / "fonts.json", table));
  std::vector<std::pair<unsigned, unsigned>> kept;
  std::string list = table.at("glyphs").get<std::string>();
  for (size_t at = 0; at < list.size();) {
    // The last entry has no comma after it: find returns npos, the minimum turns that into the
    // list's size, and the loop ends after this entry.
    size_t comma = std::min(list.find(',', at), list.size());
    unsigned lo = 0, hi = 0;
    // The count of parsed numbers tells a range from a single character: "U+20-7E" gives 2 and the
    // range 0x20 to 0x7E, "U+41" gives 1 and is stored as 0x41 to 0x41. A space after a comma
    // would give 0 and fail the next check.
    int n = std::sscanf(list.substr(at, comma - at).c_str(), "U+%x-%x", &lo, &hi);
    ASSERT_GE(n, 1) << list.substr(at, comma - at);
    kept.push_back({lo, n == 2 ? hi : lo});
    at = comma + 1;
  }
  // Every character of every string in the content's JSON files.
  std::set<unsigned> used;
  // A std::function, so that the lambda can call itself by name. Iterating an object yields its
  // values, so keys are not collected.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_string()) {
      const std::string& t = j.get_ref<const std::string&>();
      for (size_t i = 0; i < t.size();) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        // The lead byte gives the UTF-8 sequence length. For the bytes E1 BB 87 it is 3; the mask
        // 0x7f >> 3 keeps 1 from the lead, and the next two bytes add six bits each: 0x1, 0x7B,
        // 0x1EC7.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        unsigned cp = len == 1 ? c : c & (0x7f >> len);
        // The size check keeps a sequence cut off at the end of the string from being read past
        // it.
        for (int k = 1; k < len && i + k < t.size(); ++k)
          cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3f);
        // Control characters such as line breaks are not drawn, so the font need not hold them.
        if (cp >= 0x20) used.insert(cp);
        i += static_cast<size_t>(len);
      }
    } else if (j.is_structured()) {
      for (const auto& v : j) walk(v);
    }
  };
  for (auto& e : std::filesystem::recursive_directory_iterator(shelltest::RealContent()))
    if (e.path().extension() == ".json") {
      nlohmann::json j;
      if (engine::ReadJsonFile(e.path(), j)) walk(j);
    }
  // A file that fails to parse is skipped above, and an empty set would pass without testing
  // anything. This Vietnamese letter proves that real texts were read.
  ASSERT_GT(used.count(0x1EC7), 0u) << "the Vietnamese texts were not read";
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  std::string missing;
  for (bool bold : {false, true}) {
    TTF_Font* f = TTF_OpenFont(engine::TextDraw::FindFontFile("DejaVu Sans", bold).c_str(), 16);
    ASSERT_NE(f, nullptr);
    for (unsigned cp : used) {
      bool inCut = std::any_of(kept.begin(), kept.end(), [&](auto r) { return cp >= r.first && cp <= r.second; });
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X ", cp);
      // A character the full font lacks cannot be lost by the cut, so it is not reported. The
      // trailing space in buf keeps "U+1F60 " from matching inside "U+1F600 " when looking for
      // entries already listed by the other weight.
      if (!inCut && TTF_GlyphIsProvided32(f, cp) && missing.find(buf) == std::string::npos) missing += buf;
    }
    TTF_CloseFont(f);
  }
  EXPECT_EQ(missing, "") << "add these to \"glyphs\" in content/fonts.json";
}

}  // namespace
