// Scroll views (clamping, elastic ends, inertia), the drop-down and the recycling list view.
#include "engine/ui/Widgets.h"

#include "engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

class WidgetTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Device::SetScreenSize(1080, 1920);  // one screen pixel per canvas unit
  }
  // A 400 x 400 view at the screen centre over 1200-unit-tall content.
  ScrollRect* ScrollView(MovementType type) {
    Image* view = Box("view", {0, 0}, {400, 400}, {0.3f, 0.3f, 0.3f, 1});
    view->gameObject()->AddComponent<RectMask2D>();
    GameObject* content = Ui("content", {0, 1}, {1, 1}, {0, 0}, {0, 1200}, view->transform());
    content->rectTransform()->SetPivot({0.5f, 1});
    auto* sr = view->gameObject()->AddComponent<ScrollRect>();
    sr->content = content->rectTransform();
    sr->horizontal = false;
    sr->movementType = type;
    return sr;
  }
  void Frame() { Runtime::Frame(1.0f / 60); }
  // Press at `from`, move to `to` in `steps` frames, then release (or not).
  void Drag(Vec2 from, Vec2 to, int steps, bool release = true) {
    Input::BeginFrame();
    Input::FeedPointerDown(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Input::BeginFrame();
      Input::FeedPointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    if (!release) return;
    Input::BeginFrame();
    Input::FeedPointerUp(to);
    Frame();
  }
  float Y(ScrollRect* sr) { return sr->content->anchoredPosition().y; }
};

TEST_F(WidgetTest, ClampedScrollStaysWithinTheContent) {
  ScrollRect* sr = ScrollView(MovementType::Clamped);
  sr->inertia = false;
  Drag({540, 960}, {540, 660}, 5);  // pulling down at the top: nothing above to show
  EXPECT_NEAR(Y(sr), 0, 1e-3);
  Drag({540, 800}, {540, 1100}, 5);  // up by 300
  EXPECT_NEAR(Y(sr), 300, 1e-2);
  EXPECT_NEAR(sr->normalizedPosition().y, 1 - 300.0f / 800, 1e-3);
  Drag({540, 760}, {540, 1160}, 5);  // another 400 would pass the end at 800
  EXPECT_NEAR(Y(sr), 700, 1e-2);
  Drag({540, 760}, {540, 1160}, 5);
  EXPECT_NEAR(Y(sr), 800, 1e-2);
  EXPECT_NEAR(sr->normalizedPosition().y, 0, 1e-3);
  sr->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(Y(sr), 0, 1e-2);
  // Content shorter than the view rests at its top.
  sr->content->SetSizeDelta({0, 100});
  Drag({540, 800}, {540, 1000}, 5);
  EXPECT_NEAR(Y(sr), 0, 1e-2);
}

TEST_F(WidgetTest, HorizontalScrollClampsBothEnds) {
  ScrollRect* sr = ScrollView(MovementType::Clamped);
  RectTransform* c = sr->content.Get();
  c->SetAnchors({0, 0}, {0, 1});  // a row 1200 wide from the view's left edge
  c->SetPivot({0, 0.5f});
  c->SetSizeDelta({1200, 0});
  sr->horizontal = true;
  sr->vertical = false;
  sr->inertia = false;
  Drag({540, 960}, {740, 960}, 4);  // nothing left of the start
  EXPECT_NEAR(c->anchoredPosition().x, 0, 1e-2);
  Drag({740, 960}, {440, 960}, 4);
  EXPECT_NEAR(c->anchoredPosition().x, -300, 1e-2);
  EXPECT_NEAR(sr->normalizedPosition().x, 300.0f / 800, 1e-3);
  Drag({740, 960}, {40, 960}, 4);
  EXPECT_NEAR(c->anchoredPosition().x, -800, 1e-2);
  EXPECT_NEAR(c->anchoredPosition().y, 0, 1e-2);  // the other axis never moves
}

TEST_F(WidgetTest, ElasticEndsSpringBackAndInertiaCoasts) {
  ScrollRect* sr = ScrollView(MovementType::Elastic);
  Drag({540, 960}, {540, 760}, 4, false);  // pull 200 past the top
  float stretched = Y(sr);
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -200);  // resisted
  Input::BeginFrame();
  Input::FeedPointerUp({540, 760});
  Frame();
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(Y(sr), 0, 0.5f);

  // A quick flick keeps moving after release and slows to a stop.
  Drag({540, 800}, {540, 1000}, 2);
  float atRelease = Y(sr);
  EXPECT_GT(sr->velocity.y, 100);
  for (int i = 0; i < 30; ++i) Frame();
  float later = Y(sr);
  EXPECT_GT(later, atRelease + 20);
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(sr->velocity.y, 0);
  EXPECT_LE(Y(sr), 800 + 0.5f);
}

TEST_F(WidgetTest, ButtonInsideAScrollViewDoesNotClickWhenDragged) {
  ScrollRect* sr = ScrollView(MovementType::Clamped);
  sr->inertia = false;
  Image* b = Box("button", {0, 0}, {200, 100}, Color::White(), sr->content.Get());
  b->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
  b->rectTransform()->SetAnchoredPosition({0, -200});  // at the view's centre
  int clicks = 0;
  b->gameObject()->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  Drag({540, 960}, {540, 1060}, 4);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(Y(sr), 100, 1e-2);
}

class DropdownTest : public WidgetTest {
 protected:
  Dropdown* dd = nullptr;
  Text* caption = nullptr;
  std::vector<int> changes;
  void SetUp() override {
    WidgetTest::SetUp();
    Image* box = Box("dropdown", {0, 300}, {500, 100}, Color::White());
    caption = Ui("caption", {0, 0}, {1, 1}, {0, 0}, {0, 0}, box->transform())->AddComponent<Text>();
    dd = box->gameObject()->AddComponent<Dropdown>();
    dd->options = {"English", "Tiếng Việt", "Français"};
    dd->captionText = caption;
    dd->itemHeight = 80;
    dd->onValueChanged.Add([&](int v) { changes.push_back(v); });
    Frame();  // Start shows the value
  }
  Vec2 ScreenOf(GameObject* go) { return canvas->WorldToScreenPoint(go->transform()->position().xy()); }
};

TEST_F(DropdownTest, PickingARowChangesTheValueOnce) {
  EXPECT_EQ(caption->text(), "English");
  Tap({540, 1260});
  ASSERT_TRUE(dd->isShown());
  auto rows = dd->rows();
  ASSERT_EQ(rows.size(), 3u);
  // Rows open below the box, one under the other.
  EXPECT_NEAR(ScreenOf(rows[0]).y, 1210, 1e-2);
  EXPECT_NEAR(ScreenOf(rows[0]).y - ScreenOf(rows[1]).y, 80, 1e-2);
  EXPECT_EQ(rows[1]->GetComponentInChildren<Text>()->text(), "Tiếng Việt");
  // The open list follows its box when the screen changes.
  Device::SetScreenSize(1080, 2400);
  Frame();
  Vec2 box[4];
  dd->gameObject()->rectTransform()->GetWorldCorners(box);
  EXPECT_NEAR(ScreenOf(rows[0]).y, canvas->WorldToScreenPoint(box[0]).y, 1e-2);
  Device::SetScreenSize(1080, 1920);
  Frame();
  Vec2 row2 = ScreenOf(rows[2]) + Vec2{0, -40};  // the pivot is the row's top
  Tap(row2);
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(caption->text(), "Français");
  EXPECT_FALSE(dd->isShown());

  // Open, then tap outside: closed, nothing changed.
  Tap({540, 1260});
  ASSERT_TRUE(dd->isShown());
  Tap({100, 100});
  EXPECT_FALSE(dd->isShown());
  EXPECT_EQ(dd->value(), 2);
  // Choosing the value already chosen, or setting it quietly, does not notify.
  dd->SetValue(2);
  dd->SetValueWithoutNotify(0);
  dd->SetValue(7);  // clamped to the last option
  EXPECT_EQ(changes, (std::vector<int>{2, 2}));
  EXPECT_EQ(dd->value(), 2);
  dd->interactable = false;
  Tap({540, 1260});
  EXPECT_FALSE(dd->isShown());
}

TEST_F(DropdownTest, ListTemplateIsCopiedWithARowPerOption) {
  // The template: a panel with a content object holding the "Item" row (a back and a label).
  GameObject* tpl = Ui("Template", {0, 0}, {1, 0}, {0, 0}, {0, 300}, dd->transform());
  tpl->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
  GameObject* content = Ui("Content", {0, 0}, {1, 1}, {0, 0}, {0, 0}, tpl->transform());
  GameObject* item = Ui("Item", {0, 1}, {1, 1}, {0, 0}, {0, 70}, content->transform());
  item->AddComponent<Image>();
  Ui("Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}, item->transform())->AddComponent<Text>();
  tpl->SetActive(false);
  dd->listTemplate = tpl->rectTransform();
  Tap({540, 1260});
  ASSERT_TRUE(dd->isShown());
  auto rows = dd->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2]->GetComponentInChildren<Text>()->text(), "Français");
  EXPECT_NEAR(ScreenOf(rows[0]).y - ScreenOf(rows[1]).y, 70, 1e-2);  // the template row's height
  EXPECT_FALSE(tpl->activeSelf());                                   // the template itself stays as it was
  Tap(ScreenOf(rows[1]) + Vec2{0, -35});
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(changes, std::vector<int>{1});
  EXPECT_FALSE(dd->isShown());
}

class ListViewTest : public WidgetTest {
 protected:
  ListView* list = nullptr;
  ScrollRect* sr = nullptr;
  int inits = 0, calls = 0;
  void SetUp() override {
    WidgetTest::SetUp();
    sr = ScrollView(MovementType::Clamped);
    GameObject* row = Ui("Row", {0, 1}, {1, 1}, {0, 0}, {0, 100}, sr->transform());
    row->AddComponent<Image>()->color = {0.9f, 0.8f, 0.6f, 1};
    Ui("label", {0, 0}, {1, 1}, {0, 0}, {0, 0}, row->transform())->AddComponent<Text>();
    row->SetActive(false);
    list = sr->gameObject()->AddComponent<ListView>();
    list->rowTemplates = {row};
    list->InitListView(150, [&](ListView& v, int index) -> ListViewItem* {
      ++calls;
      if (index < 0 || index >= 150) return nullptr;
      ListViewItem* item = v.NewListViewItem("Row");
      if (!item) return nullptr;
      if (!item->isInitHandlerCalled) {
        ++inits;
        item->isInitHandlerCalled = true;
      }
      item->gameObject()->GetComponentInChildren<Text>()->SetText(std::to_string(index));
      return item;
    });
  }
  std::string Label(int index) {
    ListViewItem* item = list->GetShownItemByIndex(index);
    return item ? item->gameObject()->GetComponentInChildren<Text>()->text() : "<none>";
  }
};

TEST_F(ListViewTest, OnlyRowsInViewExistAndAreReused) {
  EXPECT_EQ(list->shownCount(), 4);  // 400 of view, 100 per row
  EXPECT_EQ(Label(0), "0");
  EXPECT_EQ(Label(3), "3");
  EXPECT_NEAR(sr->content->rect().height, 15000, 1e-2);
  list->MovePanelToItemIndex(100);
  EXPECT_EQ(Label(100), "100");
  EXPECT_EQ(Label(0), "<none>");
  EXPECT_EQ(list->createdCount(), 4);  // the same four rows, filled again
  EXPECT_EQ(inits, 4);
  EXPECT_NEAR(list->GetShownItemByIndex(101)->gameObject()->rectTransform()->anchoredPosition().y, -10100, 1e-2);
  // Half a row further: five rows show; rows still in view are not asked for again.
  int before = calls;
  sr->content->SetAnchoredPosition({0, 10050});
  Frame();
  EXPECT_EQ(list->shownCount(), 5);
  EXPECT_EQ(calls, before + 1);
  EXPECT_EQ(list->createdCount(), 5);
  // The end clamps: the last row is the last shown.
  list->MovePanelToItemIndex(149);
  EXPECT_EQ(Label(149), "149");
  EXPECT_EQ(list->GetShownItemByIndex(150), nullptr);
  EXPECT_LE(list->createdCount(), 6);
  // Fewer items than fit.
  list->SetListItemCount(2);
  EXPECT_EQ(list->shownCount(), 2);
}

TEST_F(ListViewTest, UnknownTemplateIsReportedNotFatal) {
  LogCapture log;
  EXPECT_EQ(list->NewListViewItem("Nope"), nullptr);
  EXPECT_TRUE(log.ContainsPrefix("ListView 'view': no row template named 'Nope'"));
}

}  // namespace
}  // namespace engine::testing
