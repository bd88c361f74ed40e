// Every shipped template (board elements, effects, shop cards, the HUD and the popups) copies
// with every field of every component: what a stage and its menus are instantiated from is
// exactly what the files say.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "support/GameTest.h"

namespace {

// Walks the shipped resource directory, loads each JSON file that describes an object tree, clones
// it and compares prototype and copy component by component and child by child. The component
// types met on the way are collected, so the end of the test can confirm that the kinds a stage
// relies on were really covered.
class ShippedTemplates : public testsupport::GameTest {};

TEST_F(ShippedTemplates, CopyEveryFieldOfEveryComponent) {
  const std::filesystem::path dir = testsupport::RealContent() / "resources";
  std::set<std::string> types;
  int templates = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    nlohmann::json j;
    if (e.path().extension() != ".json" || !engine::ReadJsonFile(e.path(), j)) continue;
    // Other JSON data lives in the same directory; only objects with components or children are
    // templates.
    if (!j.is_object() || !(j.contains("components") || j.contains("children"))) continue;
    // Resources are loaded by their path relative to the directory, without extension and with
    // forward slashes on every platform.
    std::string rel = std::filesystem::relative(e.path(), dir).replace_extension().generic_string();
    SCOPED_TRACE(rel);
    engine::GameObject* proto = engine::Resources::Load(rel);
    ASSERT_NE(proto, nullptr);
    ++templates;
    // Opened after Load, so only messages from the cloning itself count as problems.
    engine::LogCapture log;
    std::unique_ptr<engine::GameObject> copy = engine::CloneTree(*proto);
    std::string problems;
    for (auto& l : log.Lines()) problems += l.text + "\n";
    EXPECT_EQ(problems, "");
    // A std::function, because the lambda calls itself for the children. A failed ASSERT leaves
    // only the current call; comparing the sizes first keeps the indexing of b in range.
    std::function<void(engine::GameObject*, engine::GameObject*)> compare = [&](engine::GameObject* a,
                                                                                engine::GameObject* b) {
      ASSERT_EQ(a->components().size(), b->components().size()) << a->name();
      for (size_t i = 0; i < a->components().size(); ++i) {
        engine::Component* ca = a->components()[i].get();
        engine::Component* cb = b->components()[i].get();
        types.insert(ca->TypeName());
        EXPECT_EQ(testsupport::FieldsInTree(ca, proto).dump(), testsupport::FieldsInTree(cb, copy.get()).dump())
            << a->name() << "/" << ca->TypeName();
      }
      ASSERT_EQ(a->children().size(), b->children().size()) << a->name();
      for (size_t i = 0; i < a->children().size(); ++i) compare(a->children()[i].get(), b->children()[i].get());
    };
    compare(proto, copy.get());
  }
  // Guards against a wrong or empty directory, with which the loop would pass without comparing
  // anything.
  EXPECT_GT(templates, 20);
  // What a stage's set-up instantiates is among them.
  for (const char* t : {"Transform", "RectTransform", "SpriteRenderer", "SpriteMask", "CircleCollider2D", "Image",
                        "Animator", "ElementHoleMask", "ElementScrew", "ElementPlate"})
    EXPECT_TRUE(types.count(t)) << t;
}

}  // namespace
