// The developer gallery scene, loaded from the real content and drawn: every component in it
// reads cleanly, and the drawing shows the features it is there for.
#include "engine/render/PixelFixture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widgets.h"

namespace engine::testing {
namespace {

class GalleryTest : public PixelTest {};

TEST_F(GalleryTest, LoadsCleanlyAndShowsHolesGreyHalfAndWidgets) {
  Resources::SetContentDir(PINWOOD_SOURCE_DIR "/content");
  ASSERT_TRUE(Project::Load(Resources::ContentDir() / "project.json"));
  Sprite::ClearCache();
  StartRenderer(540, 960);
  LogCapture log;
  ASSERT_TRUE(SceneManager::LoadScene("Gallery"));
  Runtime::Frame(1.0f / 60);
  Runtime::Frame(1.0f / 60);
  Draw();
  // The one diagnostic is the picture left missing on purpose.
  for (auto& l : log.Lines())
    if (l.level != LogLevel::Info) {
      EXPECT_NE(l.text.find("Gallery/missing"), std::string::npos) << l.text;
    }

  // 50 px per world unit; the front plate is centred at world (0, 2.6), holes 3.1 / 1.2 off.
  auto world = [&](float x, float y) { return At(static_cast<int>(270 + x * 50), static_cast<int>(480 + y * 50)); };
  Rgba plate = world(-2, 2.6f), hole = world(-3.1f, 1.4f);
  EXPECT_GT(plate.r, plate.b + 80) << plate;  // orange wood
  EXPECT_GT(hole.b, hole.r + 10) << hole;     // the blue board through the empty hole
  Rgba greyPlate = world(2, 2.6f);
  EXPECT_LE(std::abs(greyPlate.r - greyPlate.b), 2) << greyPlate;  // right half: grey mode
  EXPECT_LE(std::abs(greyPlate.r - greyPlate.g), 2) << greyPlate;

  auto* dd = FindObjectOfType<Dropdown>();
  ASSERT_NE(dd, nullptr);
  EXPECT_TRUE(dd->isShown());
  EXPECT_EQ(dd->rows().size(), 3u);
  auto* list = FindObjectOfType<ListView>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->itemCount(), 30);
  EXPECT_GE(list->shownCount(), 5);
  EXPECT_LE(list->createdCount(), 6);
}

}  // namespace
}  // namespace engine::testing
