// Broken and hostile content: every loader reports the file and the place of the fault and
// falls back; nothing throws, recurses without bound or allocates what the file asks for.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Json.h"
#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

class HostileContentTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Log::SetEchoToStderr(false);
  }
  void TearDown() override {
    Log::SetEchoToStderr(true);
    EngineTest::TearDown();
  }
  // Loads a scene written from `json`; returns whether it loaded.
  bool Load(const std::string& json) {
    WriteScene("S", json);
    return SceneManager::LoadScene("S");
  }
  static bool HasError(const LogCapture& log, const std::string& part) {
    for (auto& l : log.Lines())
      if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  static std::string Nest(int depth, const std::string& leaf) {
    std::string s = leaf;
    for (int i = 0; i < depth; ++i) s = R"({"name": "N)" + std::to_string(i) + R"(", "children": [)" + s + "]}";
    return s;
  }
};

// Fields of the wrong type (or out of range) are reported with their JSON pointer; the object
// is still built with that field at its default.
TEST_F(HostileContentTest, WrongTypesAreReportedWhereTheyAre) {
  struct Case {
    const char* object;
    const char* pointer;
  };
  const Case cases[] = {
      {R"({"name": 5})", "/objects/0/name: expected"},
      {R"({"name": "A", "position": "up"})", "/objects/0/position: expected"},
      {R"({"name": "A", "position": [1, "x", 3]})", "/objects/0/position: expected"},
      {R"({"name": "A", "rotation": [1]})", "/objects/0/rotation: expected a number"},
      {R"({"name": "A", "rotation": 1e300})", "/objects/0/rotation: expected"},
      {R"({"name": "A", "scale": {"x": "big"}})", "/objects/0/scale: expected"},
      {R"({"name": "A", "layer": {}})", "/objects/0/layer: expected"},
      {R"({"name": "A", "layer": 4000000000})", "/objects/0/layer: expected"},
      {R"({"name": "A", "active": "yes"})", "/objects/0/active: expected"},
      {R"({"name": "A", "ui": 3})", "/objects/0/ui: expected"},
      {R"({"name": "A", "template": 7})", "/objects/0/template: expected"},
      {R"({"name": "A", "components": {}})", "/objects/0/components: expected an array"},
      {R"({"name": "A", "children": 1})", "/objects/0/children: expected an array"},
      {R"({"name": "A", "components": [{"type": "Camera", "depth": "far"}]})", "/objects/0/components/0/depth"},
      {R"({"name": "A", "components": [{"type": "Camera", "depth": 1e40}]})", "/objects/0/components/0/depth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    LogCapture log;
    ASSERT_TRUE(Load(std::string(R"({"objects": [)") + c.object + "]}"));
    EXPECT_TRUE(HasError(log, c.pointer));
    EXPECT_EQ(SceneManager::ActiveScene()->roots().size(), 1u) << "the object is built despite the bad field";
  }
}

TEST_F(HostileContentTest, DeepNestingIsRefusedOrCutWithADiagnostic) {
  {
    // Far deeper than any JSON reader may go: refused as text, before it is parsed.
    LogCapture log;
    std::string deep(100000, '[');
    WriteScene("S", R"({"objects": )" + deep);
    EXPECT_FALSE(SceneManager::LoadScene("S"));
    EXPECT_TRUE(HasError(log, "nested deeper than"));
  }
  {
    // Objects nested past the object bound (but within the JSON bound): the deep part is left out.
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [)" + Nest(limits::kMaxObjectDepth + 3, R"({"name": "Leaf"})") + "]}"));
    EXPECT_TRUE(HasError(log, "nested deeper than"));
    EXPECT_EQ(GameObject::Find("Leaf"), nullptr);
    EXPECT_NE(GameObject::Find("N" + std::to_string(limits::kMaxObjectDepth + 2)), nullptr);
  }
}

TEST_F(HostileContentTest, TemplateCyclesAreNamedAndBroken) {
  WriteResource("Preb/Self.json", R"({"name": "Self", "children": [{"template": "Preb/Self"}]})");
  WriteResource("Preb/A.json", R"({"name": "A", "children": [{"template": "Preb/B"}]})");
  WriteResource("Preb/B.json", R"({"name": "B", "children": [{"template": "Preb/A"}]})");
  {
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [{"template": "Preb/Self"}]})"));
    EXPECT_TRUE(HasError(log, "template cycle Preb/Self -> Preb/Self"));
  }
  {
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [{"template": "Preb/A"}]})"));
    EXPECT_TRUE(HasError(log, "template cycle Preb/A -> Preb/B -> Preb/A"));
    EXPECT_NE(GameObject::Find("A"), nullptr);
  }
  // A deep but acyclic chain stops at the template bound.
  for (int i = 0; i < limits::kMaxTemplateDepth + 4; ++i)
    WriteResource("Preb/T" + std::to_string(i) + ".json", R"({"name": "T)" + std::to_string(i) +
                                                              R"(", "children": [{"template": "Preb/T)" +
                                                              std::to_string(i + 1) + R"("}]})");
  LogCapture log;
  ASSERT_TRUE(Load(R"({"objects": [{"template": "Preb/T0"}]})"));
  EXPECT_TRUE(HasError(log, "inside more than"));
}

TEST_F(HostileContentTest, ObjectCountAndFileLengthAreBounded) {
  {
    // Many small objects, each a template copy with children: the bound counts the copies.
    WriteResource("Preb/Four.json", R"({"name": "Four", "children": [{}, {}, {}]})");
    std::string objs;
    for (size_t i = 0; i < limits::kMaxObjectsPerFile / 4 + 100; ++i)
      objs += std::string(i ? "," : "") + R"({"template": "Preb/Four"})";
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [)" + objs + "]}"));
    EXPECT_TRUE(HasError(log, "objects in this file"));
    EXPECT_LE(SceneManager::ActiveScene()->roots().size() * 4, limits::kMaxObjectsPerFile);
  }
  {
    LogCapture log;
    WriteScene("Big", R"({"objects": [], "pad": ")" + std::string(limits::kMaxFileBytes, 'x') + "\"}");
    EXPECT_FALSE(SceneManager::LoadScene("Big"));
    EXPECT_TRUE(HasError(log, "bytes allowed"));
  }
}

// Pictures declare their size in their header; one too large to rasterise, of the wrong kind
// or with damaged metadata becomes a placeholder (or loses its outlines) with a diagnostic.
TEST_F(HostileContentTest, PicturesAreCheckedBeforeTheyAreDecoded) {
  const std::string png =
      std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string("\x00\x00\xea\x60\x00\x00\xea\x60", 8);
  struct Case {
    const char* name;
    std::string file;
    std::string content;
    const char* error;
  };
  const Case cases[] = {
      {"huge svg", "Pic/Huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="90000"/>)",
       "pixels"},
      {"huge svg in inches", "Pic/Inch.svg", R"(<svg width="500in" height="500in"></svg>)", "pixels"},
      {"huge viewBox", "Pic/View.svg", R"(<svg viewBox="0 0 1e9 1e9"></svg>)", "pixels"},
      {"svg without size", "Pic/NoSize.svg", R"(<svg><rect width="5" height="5"/></svg>)", "declares no size"},
      {"not svg", "Pic/Text.svg", "hello", "no <svg>"},
      {"huge png", "Pic/HugePng.png", png, "pixels"},
      {"png that is not one", "Pic/Fake.png", "GIF89a........................", "is not a PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteResource(c.file, c.content);
    LogCapture log;
    std::string path = c.file.substr(0, c.file.rfind('.'));
    auto s = Sprite::LoadAsset(path);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->placeholder());
    EXPECT_TRUE(HasError(log, c.error));
  }

  WriteResource("Pic/Ok.svg",
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20"/>)");
  WriteResource("Pic/Ok.json", R"({"pixelsPerUnit": 1e300, "physicsShapes": [[[0, 0], [1, 0], [1, "up"]]]})");
  LogCapture log;
  auto ok = Sprite::LoadAsset("Pic/Ok");
  EXPECT_FALSE(ok->placeholder());
  EXPECT_EQ(ok->pixelSize(), Vec2(40, 20));
  EXPECT_EQ(ok->pixelsPerUnit(), 100.0f);
  EXPECT_TRUE(ok->physicsShapes().empty());
  EXPECT_TRUE(HasError(log, "Pic/Ok.json#"));
}

}  // namespace
