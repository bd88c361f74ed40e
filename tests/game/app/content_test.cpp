// The shipped start and home scenes and the shell's templates build without diagnostics and
// hold what the start-up needs.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/app/GameMananger.h"
#include "game/board/GameController.h"
#include "game/data/Config.h"
#include "game/platform/AdsManager.h"
#include "game/platform/MyApp.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/screens/ScreenHome.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/ui/GameText.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/ui/Menu.h"
#include "game/ui/Notification.h"
#include "game/screens/PopUpPolicy.h"
#include "game/ui/SoundManager.h"

using namespace game;

namespace {

class ShippedContent : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine::Resources::SetContentDir(shelltest::RealContent());
  }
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
  ASSERT_TRUE(gm->UILoading && gm->UILoadingBlank && gm->UIFill && gm->notification);
  for (auto* overlay : {gm->UILoading.Get(), gm->UILoadingBlank.Get()}) {
    auto* anim = overlay->gameObject()->GetComponent<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->HasState("AnimLoadingOpen"));
    EXPECT_TRUE(anim->HasState("AnimLoadingClose"));
  }
  EXPECT_TRUE(gm->UIFill->gameObject()->transform()->IsChildOf(gm->UILoading.Get()));
  EXPECT_EQ(gm->UIFill->type, engine::ImageType::Filled);
  ASSERT_TRUE(gm->bg);

  // No consent stored: the consent popup is up and nothing loads.
  auto* popup = PopupUI::Instance()->GetPanelByName<PopUpPolicy>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
  ASSERT_TRUE(popup->btnAccept && popup->btnPolicy && popup->btnTerms);
  EXPECT_TRUE(gm->loadStep.empty());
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
  engine::Prefs::SetInt(Config::KEY_POLICY, 1);
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  Frames(1);
  GameMananger* gm = GameMananger::Instance();
  engine::Transform* area = gm->notification->transNotif.Get();
  int before = area->childCount();
  gm->Notif("Hello");
  gm->Notif("Xin chào");
  EXPECT_EQ(area->childCount(), before + 2);
  EXPECT_TRUE(area->GetChild(area->childCount() - 1)->gameObject()->activeSelf());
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
  float midFill = -1;
  for (int f = 1; f <= 400; ++f) {
    Frames(1);
    gm = GameMananger::Instance();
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
  GameData::GetData<DataPlayer>().SetLevel(5);
  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  Frames(300);
  ASSERT_EQ(engine::SceneManager::ActiveScene()->name(), "Home");
  ASSERT_NE(engine::FindObjectOfType<PopUpFeatureGame>(), nullptr) << Problems(log);
  auto* frame = engine::FindObjectOfType<ScreenHome>();
  ASSERT_NE(frame, nullptr) << Problems(log);
  ASSERT_TRUE(frame->txtLevel && frame->btnPlay);
  EXPECT_EQ(frame->txtLevel->text(), GameText::GetText(TypeText::HOME_LEVEL) + " 5");

  GameData::GetData<DataPlayer>().SetLevel(31);
  frame->btnPlay->onClick.Invoke();
  Frames(2);
  bool notice = false;
  for (auto* t : engine::FindObjectsOfType<engine::Text>()) notice = notice || t->text() == GameText::MAXLEVEL;
  EXPECT_TRUE(notice) << "past the last level the button shows the notice";
  EXPECT_FALSE(log.Contains("Load Sence : 31.1"));

  GameData::GetData<DataPlayer>().SetLevel(5);
  frame->btnPlay->onClick.Invoke();
  Frames(300);
  EXPECT_TRUE(log.Contains("Load Sence : 5.1"));
  EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "5.1");
}

}  // namespace
