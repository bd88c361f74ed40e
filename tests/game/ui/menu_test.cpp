// The screen and popup stack: show types, away-show panels, duplicates, hide/back/hide-all,
// template loading and reuse, the diagnostics, and one menu per kind.
#include "game/ui/Menu.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;

namespace {

// The class name doubles as a key: Run passes it to Show and Hide as a string, and the
// missing-template message further down shows it as the last part of the prefab path.
#define TEST_PANEL(Name)      \
  class Name : public Panel { \
    PW_COMPONENT(Name)        \
  };
TEST_PANEL(PanelA)
TEST_PANEL(PanelB)
TEST_PANEL(PanelC)
TEST_PANEL(PanelAway)
TEST_PANEL(PanelNoBack)
TEST_PANEL(PanelBroken)
TEST_PANEL(PanelMissing)

}  // namespace

PW_REGISTER_COMPONENT(PanelA)
PW_REGISTER_COMPONENT(PanelB)
PW_REGISTER_COMPONENT(PanelC)
PW_REGISTER_COMPONENT(PanelAway)
PW_REGISTER_COMPONENT(PanelNoBack)
PW_REGISTER_COMPONENT(PanelBroken)
PW_REGISTER_COMPONENT(PanelMissing)

namespace {

class MenuTest : public shelltest::ShellTest {
 protected:
  // The menu hangs under its own canvas, so destroying that canvas, as StackSemantics does before
  // each case, takes the menu and its panels with it.
  void SetUp() override {
    ShellTest::SetUp();
    auto* canvas = engine::GameObject::Create("Canvas", nullptr, true);
    menu = engine::GameObject::Create("PopupUI", canvas->transform(), true)->AddComponent<PopupUI>();
  }
  // Runs one script step: "S A 0" show (class letter, show type), "H A" hide, "K" back, "X" hide all.
  void Run(const std::string& script) {
    std::istringstream in(script);
    std::string op;
    while (in >> op) {
      // K and X take no panel letter, so they continue before one is read; otherwise they would
      // swallow the next step's op.
      if (op == "K") {
        menu->Back();
        continue;
      }
      if (op == "X") {
        menu->HideAll();
        continue;
      }
      std::string who;
      in >> who;
      std::string cls = ClassOf(who);
      if (op == "S") {
        int type = 0;
        in >> type;
        // The digit is cast straight to ShowType, so the scripts depend on the enumerator values.
        menu->Show(cls, {}, static_cast<ShowType>(type));
      } else if (op == "H") {
        menu->Hide(cls);
      }
    }
    Frames(1);  // deferred destruction of hidden copies
  }
  static std::string ClassOf(const std::string& letter) {
    if (letter == "W") return "PanelAway";
    if (letter == "N") return "PanelNoBack";
    return "Panel" + letter;
  }
  // The inverse of ClassOf. Dropping the five characters of "Panel" turns "PanelB" into "B"; a
  // duplicate has its original's type, so both give the same letter.
  static std::string Letter(const Panel* p) {
    std::string n = p->TypeName();
    if (n == "PanelAway") return "W";
    if (n == "PanelNoBack") return "N";
    return n.substr(5);
  }
  // The stack bottom to top, e.g. "AB".
  std::string Stack() const {
    std::string s;
    for (auto& r : menu->activing)
      if (r) s += Letter(r.Get());
    return s;
  }
  // Active panel objects under the menu in drawing order (last is drawn on top).
  std::string Shown() const {
    // Child order is drawing order. A hidden copy may still be a child until its deferred
    // destruction, hence the pending-destroy check.
    std::string s;
    for (auto& ch : menu->gameObject()->children())
      if (ch->activeSelf() && !ch->IsPendingDestroy())
        if (auto* p = ch->GetComponent<Panel>()) s += Letter(p);
    return s;
  }
  PopupUI* menu = nullptr;
};

// Types 0, 1 and 2 differ in what happens to the panel below. After "S A 0 S B 2", A stays on the
// stack but is inactive, giving "AB" and "B"; hiding B brings A back. With type 1, A leaves the
// stack, so hiding B leaves nothing. W goes inactive when covered even by type 0, and N ignores K.
TEST_F(MenuTest, StackSemantics) {
  struct Case {
    const char* script;
    const char* stack;  // bottom to top
    const char* shown;  // active panels in drawing order (last on top)
  } cases[] = {
      {"S A 0 S B 0", "AB", "AB"},
      {"S A 0 S B 0 H B", "A", "A"},
      {"S A 0 S B 1", "B", "B"},
      {"S A 0 S B 1 H B", "", ""},
      {"S A 0 S B 2", "AB", "B"},
      {"S A 0 S B 2 H B", "A", "A"},
      {"S W 0 S B 0", "WB", "B"},
      {"S W 0 S B 0 H B", "W", "W"},
      {"S A 0 S B 0 S A 0", "AB", "AB"},
      {"S A 0 S A 3", "AA", "AA"},
      {"S A 0 S A 3 H A", "A", "A"},
      {"S A 0 S B 0 S C 0 X", "", ""},
      {"S A 0 S N 0 K", "AN", "AN"},
      {"S A 0 S B 0 K", "A", "A"},
      {"S A 0 S B 0 S C 0 H C H B", "A", "A"},
      {"H A", "", ""},
      {"K", "", ""},
  };
  for (auto& c : cases) {
    // Destruction must be immediate: a second menu of a kind destroys itself, so the old one has
    // to be gone before the next is created.
    engine::GameObject::DestroyImmediate(menu->gameObject()->parentObject());
    auto* canvas = engine::GameObject::Create("Canvas", nullptr, true);
    menu = engine::GameObject::Create("PopupUI", canvas->transform(), true)->AddComponent<PopupUI>();
    Run(c.script);
    EXPECT_EQ(Stack(), c.stack) << c.script;
    EXPECT_EQ(Shown(), c.shown) << c.script;
  }
}

TEST_F(MenuTest, PanelShownAgainIsDrawnOnTop) {
  Run("S A 0 S B 0 H B");
  // A was created first, yet ends up last: uncovering a panel moves it to the end of the children.
  // The hidden B remains as an inactive child.
  auto& kids = menu->gameObject()->children();
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids.back()->name(), "PanelA");
  EXPECT_FALSE(kids.front()->activeSelf());
}

TEST_F(MenuTest, HidingSomethingNotOnTopIsReportedAndChangesNothing) {
  Run("S A 0 S B 0");
  engine::LogCapture log;
  // PanelA is on the stack but covered by B. Hide acts on the top panel only, so the call is
  // refused with a message.
  menu->Hide<PanelA>();
  EXPECT_TRUE(log.Contains("[Menu] PanelA is not in current activing!"));
  EXPECT_EQ(Stack(), "AB");
  EXPECT_EQ(Shown(), "AB");
}

TEST_F(MenuTest, TemplatesLoadOnceAndAreReused) {
  // Show picks the panel class from the pointer's type and hands the instance back through that
  // pointer.
  PanelA* first = nullptr;
  menu->Show(first, {}, ShowType::NotHide);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->parentObject(), menu->gameObject());
  EXPECT_EQ(menu->panels.size(), 1u);
  PanelA* again = nullptr;
  menu->Show(again, {}, ShowType::NotHide);  // already shown: handed back unchanged
  EXPECT_EQ(again, first);
  menu->Hide<PanelA>();
  EXPECT_FALSE(first->gameObject()->activeSelf());
  menu->Show(again, {}, ShowType::NotHide);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_EQ(menu->panels.size(), 1u);
  EXPECT_EQ(menu->GetPanelByName<PanelB>(), nullptr);  // never loads
  EXPECT_TRUE(menu->GetActivingPanelByName<PanelA>());
}

TEST_F(MenuTest, DuplicateIsACopyThatDiesWhenHidden) {
  PanelA* a = nullptr;
  PanelA* copy = nullptr;
  // The payload is an explicit std::string because any_cast needs the exact stored type; a bare
  // literal would be stored as const char* and the cast below would throw.
  menu->Show(a, std::string("one"), ShowType::NotHide);
  menu->Show(copy, std::string("two"), ShowType::Duplicate);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_TRUE(copy->duplicated);
  EXPECT_FALSE(a->duplicated);
  EXPECT_EQ(std::any_cast<std::string>(copy->data), "two");
  EXPECT_EQ(menu->panels.size(), 1u) << "a copy is not owned";
  // The Ref is taken while the copy is alive and turns false once the object is destroyed; the raw
  // pointer must not be used after that. Hide by type reaches the copy first because it is on top.
  engine::Ref<engine::GameObject> copyObj(copy->gameObject());
  menu->Hide<PanelA>();
  Frames(1);
  EXPECT_FALSE(copyObj) << "the copy is destroyed";
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(Stack(), "A");
}

TEST_F(MenuTest, MissingTemplateOrPanelIsReportedAndShowsNothing) {
  engine::LogCapture log;
  // A non-null start value, never dereferenced, proves that a failed Show writes null to the
  // pointer rather than leaving it untouched.
  PanelMissing* m = reinterpret_cast<PanelMissing*>(1);
  menu->Show(m, {}, ShowType::NotHide);
  EXPECT_EQ(m, nullptr);
  EXPECT_TRUE(log.Contains("[Menu] Can't find prefab at path Resources/Prefabs/UI/Panels/PanelMissing"));
  PanelBroken* b = nullptr;
  menu->Show(b, {}, ShowType::NotHide);
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(log.Contains("[Menu] PanelBroken is not assign"));
  EXPECT_EQ(menu->ActivingCount(), 0);
  EXPECT_TRUE(menu->panels.empty());
  // Removal is deferred, so a frame has to pass before the children are counted.
  Frames(1);
  EXPECT_TRUE(menu->gameObject()->children().empty()) << "the useless copy is removed";
}

TEST_F(MenuTest, OneMenuPerKind) {
  EXPECT_EQ(PopupUI::Instance(), menu);
  auto* second = engine::GameObject::Create("PopupUI2", nullptr, true)->AddComponent<PopupUI>();
  // The second menu removes itself, so it is watched through a Ref instead of its raw pointer. The
  // first menu must remain the instance afterwards.
  engine::Ref<engine::GameObject> secondObj(second->gameObject());
  Frames(1);
  EXPECT_FALSE(secondObj) << "a second menu of a kind destroys itself";
  EXPECT_EQ(PopupUI::Instance(), menu);
  EXPECT_EQ(ScreenUI::Instance(), nullptr) << "Instance never creates a menu";
}

}  // namespace
