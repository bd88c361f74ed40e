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
#include "game/data/Config.h"
#include "game/platform/AdsManager.h"
#include "game/platform/MyApp.h"
#include "game/ShellTestEnv.h"
#include "game/ui/Menu.h"
#include "game/ui/Notification.h"
#include "game/ui/PopUpPolicy.h"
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
