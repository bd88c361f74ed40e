// The level map on the shipped home screen: node states before and after the queued jump, the
// reward popup of every fifth level, the play button's rules, node markers, the island each
// level scrolls to, and the leaderboard rows.
#include <string>

#include "engine/anim/Skeleton.h"
#include "engine/device/Device.h"
#include "engine/platform/NativeBridge.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataRewad.h"
#include "game/home/HomeHarness.h"
#include "game/platform/FakePhone.h"
#include "game/screens/HomePopups.h"
#include "game/ui/GameText.h"

using namespace hometest;
using game::TypeNode;

namespace {

bool Shown(const engine::Ref<engine::Transform>& t) { return t && t->gameObject()->activeSelf(); }

bool NoticeShown(const std::string& text) {
  for (auto* t : engine::FindObjectsOfType<engine::Text>())
    if (t->text() == text) return true;
  return false;
}

struct Win {
  int won;                    // levelUI after the win
  int next;                   // level after the win
  int jumpTo;                 // node the character lands on
  bool reward;                // the reward popup opens when it lands
  int gold, tickets, replay;  // what the popup grants
};

class MapTest : public HomeTest {
 protected:
  // Opens home after winning `won` with `next` the level to play, and waits for the queued
  // jump to land.
  void WinAndLand(int won, int next) {
    StartHome(won, next);
    for (int i = 0; i < 200 && map->actionUpdate; ++i) Frames(1);
  }
};

class MapJumpTest : public MapTest, public testing::WithParamInterface<Win> {};

// Winning 7, 9 and the last level: the node of the won level stays current and the next one
// locked until the jump lands; a play tap during the jump does nothing; then the nodes swap,
// levelUI catches up, and on a multiple of five the reward popup grants the won level's reward.
TEST_P(MapJumpTest, JumpAfterAWinSwapsTheNodesAndOpensTheRewardOnEveryFifth) {
  const Win& c = GetParam();
  Player().SetCoins(0);
  Player().SetTicket(0);
  Player().SetItemReplay(0);
  StartHome(c.won, c.next);
  game::NodeLevel* from = map->NodeOf(c.won);
  game::NodeLevel* to = map->NodeOf(c.jumpTo);
  ASSERT_TRUE(from && to);
  EXPECT_EQ(from->state, TypeNode::Curr);
  if (c.jumpTo != c.won) {
    EXPECT_EQ(to->state, TypeNode::Lock);
  }
  EXPECT_EQ(Player().levelUI, c.next) << "levelUI catches up as soon as the jump starts";
  ASSERT_TRUE(map->actionUpdate) << "the queued jump runs";
  EXPECT_NEAR(engine::Vec2::Distance(characterUnderOverlay, from->transform()->position().xy()), 0, 0.5f)
      << "the character waits on its node while the loading overlay fades";

  Tap(home->btnPlay.Get());
  Frames(5);
  EXPECT_TRUE(gm()->loadStep.empty()) << "a play tap during the jump does nothing";

  for (int i = 0; i < 200 && map->actionUpdate; ++i) Frames(1);
  ASSERT_GE(jumpStart, 0);
  EXPECT_NEAR(engine::Time::frameCount - jumpStart, 121, 2) << "the jump takes 2 s once the map is in view";
  EXPECT_FALSE(map->actionUpdate);
  EXPECT_NEAR(engine::Vec2::Distance(map->character->position().xy(), to->transform()->position().xy()), 0, 0.5f);
  EXPECT_EQ(from->state, c.jumpTo == c.won ? TypeNode::Curr : TypeNode::Done);
  EXPECT_EQ(to->state, TypeNode::Curr);
  EXPECT_FALSE(gm()->queueAction.queueCurr) << "the jump reported its end to the queue";

  auto* reward = game::PopupUI::Instance()->GetPanelByName<game::PopupReward>();
  bool open = reward && reward->gameObject()->activeInHierarchy();
  EXPECT_EQ(open, c.reward);
  Frames(70);
  EXPECT_EQ(Player().gold, c.gold);
  EXPECT_EQ(Player().tickets, c.tickets);
  EXPECT_EQ(Player().remainItemReplay(), c.replay);
}

INSTANTIATE_TEST_SUITE_P(Wins, MapJumpTest,
                         testing::Values(Win{7, 8, 8, false, 0, 0, 0}, Win{9, 10, 10, true, 20, 1, 1},
                                         Win{30, 31, 30, true, 10, 0, 0}),
                         [](const testing::TestParamInfo<Win>& i) { return "Won" + std::to_string(i.param.won); });

// Past the last level the play button only tells so.
TEST_F(MapTest, PlayPastTheLastLevelOnlyTellsSo) {
  WinAndLand(30, 31);
  ASSERT_EQ(Player().level, 31);
  Frames(130);        // the reward popup grants and settles
  TapAt({540, 960});  // closes the reward popup
  Frames(2);
  Tap(home->btnPlay.Get());
  Frames(2);
  EXPECT_TRUE(NoticeShown(game::GameText::MAXLEVEL));
  EXPECT_TRUE(gm()->loadStep.empty());
}

TEST_F(MapTest, PlayButtonStartsThePlayersLevelWhenNoJumpIsPending) {
  StartHome(6, 6);
  EXPECT_FALSE(map->actionUpdate);
  EXPECT_EQ(home->txtLevel->text(), game::GameText::GetText(game::TypeText::HOME_LEVEL) + " 6");
  engine::LogCapture log;
  Tap(home->btnPlay.Get());
  Frames(300);
  EXPECT_TRUE(log.Contains("Load Sence : 6.1"));
}

// Chest markers on multiples of five, the looks of each state, and the island index table.
TEST_F(MapTest, NodeLooksAndIslandsFollowTheTables) {
  StartHome(5, 5);
  ASSERT_EQ(map->AllNodeLevel.size(), 30u);
  ASSERT_EQ(map->allLand.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(map->allLand[static_cast<size_t>(i)]->Id(), i);

  game::NodeLevel* n = map->NodeOf(10);
  struct Look {
    TypeNode state;
    bool reward, lock, done, number;
  } looks[] = {{TypeNode::Lock, true, true, false, false},
               {TypeNode::Curr, true, false, false, true},
               {TypeNode::Done, false, false, true, true}};
  for (auto& l : looks) {
    SCOPED_TRACE(static_cast<int>(l.state));
    n->Load(10, l.state);
    EXPECT_EQ(Shown(n->transReward), l.reward);
    EXPECT_EQ(Shown(n->transLock), l.lock);
    EXPECT_EQ(Shown(n->transDone), l.done);
    EXPECT_EQ(n->txtLevel->gameObject()->activeSelf(), l.number);
    EXPECT_EQ(n->txtLevel->text(), "10");
  }
  map->NodeOf(7)->Load(7, TypeNode::Lock);
  EXPECT_FALSE(Shown(map->NodeOf(7)->transReward)) << "only every fifth level has a chest";

  const std::pair<int, int> lands[] = {{1, 0}, {2, 0}, {3, 1}, {14, 4}, {29, 9}, {30, 9}};
  for (auto [lv, land] : lands) EXPECT_EQ(game::TreeLevel::GetLevelToLand(lv), land) << lv;
}

// The reached level's island is scrolled into view with its marker 525 units below the centre.
TEST_F(MapTest, MapOpensOnTheIslandOfTheReachedLevel) {
  StartHome(14, 14);
  engine::Transform* view = map->scrollRect->transform();
  engine::Transform* mark = map->allLand[4]->transform()->GetChild(0);
  engine::Vec2 local = view->InverseTransformPoint(mark->position().xy());
  EXPECT_NEAR(local.y, -525, 1);
  // The current node and the character on it are on screen.
  engine::Vec2 node = view->InverseTransformPoint(map->NodeOf(14)->transform()->position().xy());
  EXPECT_LT(std::abs(node.y), 900);
  EXPECT_NEAR(engine::Vec2::Distance(map->character->position().xy(), map->NodeOf(14)->transform()->position().xy()), 0,
              0.5f);
}

TEST_F(MapTest, LeaderboardRowsShowRankNameScoreAndBadge) {
  StartHome(5, 5);
  Tap(home->btnLeaderBoard.Get());
  Frames(2);
  ASSERT_TRUE(home->leaderBoardPanel->gameObject()->activeInHierarchy());
  engine::ListView* list = home->leaderBoard.Get();
  EXPECT_EQ(list->itemCount(), 150);
  struct Row {
    int index;
    const char* rank;
    const char* skin;
  } rows[] = {{0, "0st", "dao xanh"}, {1, "1st", "dao vang"}, {2, "2st", "dao cam"}};
  for (auto& r : rows) {
    engine::ListViewItem* item = list->GetShownItemByIndex(r.index);
    ASSERT_NE(item, nullptr) << r.index;
    auto* row = item->gameObject()->GetComponent<game::UILeaderBoard>();
    EXPECT_EQ(row->txtRank->text(), r.rank);
    EXPECT_EQ(row->txtName->text(), std::to_string(r.index));
    EXPECT_EQ(row->txtScore->text(), "Score : 0");
    EXPECT_EQ(row->anim->skin(), r.skin);
  }
  EXPECT_EQ(home->OnGetItemByIndex(*list, 150), nullptr);
  EXPECT_EQ(home->OnGetItemByIndex(*list, -1), nullptr);
  list->MovePanelToItemIndex(149);
  Frames(2);
  ASSERT_NE(list->GetShownItemByIndex(149), nullptr);
  EXPECT_LT(list->createdCount(), 30) << "rows are recycled";
  Tap(home->btnCloseLeaderBoard.Get());
  EXPECT_FALSE(home->leaderBoardPanel->gameObject()->activeSelf());
}

}  // namespace

namespace {

// Screen rectangles in pixels (y up).
engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
  if (a.width <= 0 && a.height <= 0) return b;
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.max().x, b.max().x), y1 = std::max(a.max().y, b.max().y);
  return {x0, y0, x1 - x0, y1 - y0};
}

engine::Rect ScreenRect(engine::RectTransform* rt) {
  engine::Vec2 k[4];
  rt->GetWorldCorners(k);
  engine::Canvas* canvas = rt->gameObject()->GetComponentInParent<engine::Canvas>();
  engine::Vec2 a = canvas->WorldToScreenPoint(k[0]), b = canvas->WorldToScreenPoint(k[2]);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The pictures shown of an object and its children.
engine::Rect DrawnRect(engine::Transform* root) {
  engine::Rect r;
  for (auto* img : root->gameObject()->GetComponentsInChildren<engine::Image>())
    if (img->enabled() && img->gameObject()->activeInHierarchy()) r = Union(r, ScreenRect(img->rectTransform()));
  return r;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.max().x && b.x < a.max().x && a.y < b.max().y && b.y < a.max().y;
}

std::string Show(const engine::Rect& r) {
  return "[" + std::to_string(static_cast<int>(r.y)) + ".." + std::to_string(static_cast<int>(r.max().y)) + "]";
}

struct Shape {
  const char* name;
  int w, h;
  float insetTop, insetBottom;
  int banner;  // pixels
};

class MapClearTest : public MapTest, public testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    const Shape& s = GetParam();
    engine::Device::SetScreenSize(s.w, s.h);
    engine::Device::Insets in;
    in.top = s.insetTop;
    in.bottom = s.insetBottom;
    engine::Device::SetInsets(in);
    phone = std::make_shared<platformtest::FakePhone>();
    phone->bannerHeight = s.banner;
    engine::NativeBridge::Install(phone);
  }

  // Goes home the game's own way with the profile at (levelUI, level).
  void GoHome(int levelUI, int level) {
    Player().SetLevel(level);
    Player().levelUI = levelUI;
    Player().Save();
    engine::Ref<game::TreeLevel> old(map);  // the old map goes with its scene
    gm()->LoadHome();
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      home = game::ScreenUI::Instance()->GetPanelByName<game::ScreenHome>();
      map = home ? home->treeLevel.Get() : nullptr;
      if (map && !old && gm()->loadStep.empty()) break;
    }
    frame = engine::FindObjectOfType<game::PopUpFeatureGame>();
    ASSERT_TRUE(map && !old && frame) << "home did not open at level " << level;
    Frames(2);
  }

  engine::Rect Bar(const char* name) {
    return ScreenRect(static_cast<engine::RectTransform*>(frame->transform()->Find(name)));
  }
  engine::Rect NodeRect(int lv) { return ScreenRect(map->NodeOf(lv)->gameObject()->rectTransform()); }

  // The node of lv and the character standing on it (within `onNode` units) lie between the
  // frame's bars and clear of the play button.
  void ExpectClear(int lv, const char* when, float onNode = 0.5f) {
    SCOPED_TRACE(testing::Message() << "level " << lv << " " << when);
    engine::Rect node = NodeRect(lv), character = DrawnRect(map->character.Get());
    ASSERT_GT(character.height, 0);
    EXPECT_NEAR(engine::Vec2::Distance(map->character->position().xy(), map->NodeOf(lv)->transform()->position().xy()),
                0, onNode);
    engine::Rect button = ScreenRect(home->btnPlay->gameObject()->rectTransform());
    float below = Bar("TabBar").max().y, above = Bar("Top").y;
    for (auto [what, r] : {std::pair{"node", node}, std::pair{"character", character}}) {
      EXPECT_FALSE(Overlap(r, button)) << what << " " << Show(r) << " under the play button " << Show(button);
      EXPECT_GE(r.y, below) << what << " " << Show(r) << " under the tab bar";
      EXPECT_LE(r.max().y, above) << what << " " << Show(r) << " under the top bar";
    }
  }

  std::shared_ptr<platformtest::FakePhone> phone;
};

// Opening home at each level, and after a jump (even when the player scrolled away during it),
// shows the level's node and the character on it clear of the play button and the bars; the
// map rests there (it is within the scroll limits), and its two ends still stop at the first
// and the last island.
TEST_P(MapClearTest, TheCurrentNodeAndTheCharacterShowClearOfThePlayButton) {
  StartHome(5, 5);
  for (int lv = 1; lv <= 30; ++lv) {
    GoHome(lv, lv);
    ExpectClear(lv, "on opening");
  }

  engine::Vec2 rest = map->contentPanel->anchoredPosition();
  Frames(30);
  EXPECT_NEAR(map->contentPanel->anchoredPosition().y, rest.y, 0.5f) << "the map rests where it was scrolled to";

  for (int lv : {6, 12, 30}) {
    GoHome(lv - 1, lv);
    ASSERT_TRUE(map->actionUpdate);
    ExpectClear(lv - 1, "as the jump takes off", 5);
    EXPECT_FALSE(Overlap(NodeRect(lv), ScreenRect(home->btnPlay->gameObject()->rectTransform())))
        << "the node jumped to shows as well";
    for (int i = 0; i < 60; ++i) Frames(1);
    map->scrollRect->SetVerticalNormalizedPosition(lv > 15 ? 0.0f : 1.0f);
    for (int i = 0; i < 200 && map->actionUpdate; ++i) Frames(1);
    Frames(2);
    ExpectClear(lv, "after the jump");
  }

  // The ends: scrolled all the way, the first (last) level shows clear and its island is on
  // screen; the wheel takes the map no further.
  struct End {
    float notches;
    int lv;
    const char* island;
  } ends[] = {{-200, 1, "0"}, {200, 30, "9"}};
  for (const End& e : ends) {
    GoHome(e.lv, e.lv);
    engine::Vec2 over{GetParam().w * 0.5f, Bar("Top").y - 60};
    for (int i = 0; i < 10; ++i) {
      engine::Input::BeginFrame();
      engine::Input::FeedPointerMove(over);
      engine::Input::FeedScroll(e.notches / 10);
      engine::Runtime::Frame(1.0f / 60.0f);
    }
    Frames(30);
    ExpectClear(e.lv, "at the end of the map");
    engine::Rect island = DrawnRect(map->contentPanel->transform()->Find(e.island));
    EXPECT_TRUE(Overlap(island, engine::Rect{0, Bar("TabBar").max().y, static_cast<float>(GetParam().w),
                                             Bar("Top").y - Bar("TabBar").max().y}))
        << "island " << e.island << " " << Show(island) << " ends the map";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MapClearTest,
                         testing::Values(Shape{"Phone1080x1920", 1080, 1920, 0, 0, 150},
                                         Shape{"Small540x960", 540, 960, 0, 0, 0},
                                         Shape{"Tall1080x2400Insets", 1080, 2400, 110, 70, 150},
                                         Shape{"Wide1600x1920", 1600, 1920, 0, 0, 222}),
                         [](const testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

}  // namespace
