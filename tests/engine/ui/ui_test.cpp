// Canvas scaler and layout, images and fills, text, opacity groups and pointer event routing.
#include "engine/ui/UI.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/TextDraw.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UIFixture.h"
#include "support/TestSupport.h"

namespace engine::testing {
namespace {

TEST_F(UITest, ScalerRuleAndScaleFactor) {
  struct Case {
    int w, h;
    float match, scale;
  } cases[] = {
      {1080, 2400, 0, 1.0f},  // taller than 9:16: match width
      {1600, 1920, 1, 1.0f},  // wider: match height
      {540, 960, 1, 0.5f},    // the desktop window (exactly 9:16): height, half size
      {1080, 1920, 1, 1.0f},  // the reference itself: height (w/1080 == h/1920)
      {2160, 1920, 1, 1.0f},
  };
  for (auto& c : cases) {
    Device::SetScreenSize(c.w, c.h);
    EXPECT_EQ(Canvas::MatchForScreen(c.w, c.h), c.match) << c.w << "x" << c.h;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5) << c.w << "x" << c.h;
  }
  // Matching width on a wide screen would push the layout off the top: that is what the
  // rule avoids. Halfway blends in log space.
  Device::SetScreenSize(2160, 1920);
  canvas->matchWidthOrHeight = 0;
  EXPECT_NEAR(canvas->ScaleFactor(), 2.0f, 1e-5);
  canvas->matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2.0f), 1e-5);
  // The root rectangle is the screen in canvas units.
  Device::SetScreenSize(1080, 2400);
  canvas->matchWidthOrHeight = 0;
  canvas->UpdateLayout();
  EXPECT_NEAR(canvas->gameObject()->rectTransform()->rect().height, 2400, 1e-3);
}

TEST_F(UITest, RectLayoutFollowsAnchorsAndPivots) {
  Device::SetScreenSize(1080, 1920);
  canvas->UpdateLayout();
  struct Case {
    Vec2 amin, amax, pivot, pos, size;
    Vec2 lowerLeft, upperRight;  // screen pixels (1 per canvas unit here)
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 935}, {590, 985}},
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {970, 1860}, {1070, 1910}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {1060, 1900}},  // stretched with margins
      {{0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200}, {0, 1620}, {1080, 1820}},   // top bar
  };
  for (auto& c : cases) {
    GameObject* go = Ui("r", c.amin, c.amax, c.pos, c.size);
    go->rectTransform()->SetPivot(c.pivot);
    Vec2 corners[4];
    go->rectTransform()->GetWorldCorners(corners);
    Vec2 ll = canvas->WorldToScreenPoint(corners[0]), ur = canvas->WorldToScreenPoint(corners[2]);
    EXPECT_NEAR(ll.x, c.lowerLeft.x, 1e-2);
    EXPECT_NEAR(ll.y, c.lowerLeft.y, 1e-2);
    EXPECT_NEAR(ur.x, c.upperRight.x, 1e-2);
    EXPECT_NEAR(ur.y, c.upperRight.y, 1e-2);
    GameObject::DestroyImmediate(go);
  }
  // A child of a stretched parent follows the parent when the screen changes.
  GameObject* panel = Ui("panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  GameObject* corner = Ui("corner", {1, 0}, {1, 0}, {-50, 50}, {100, 100}, panel->transform());
  Device::SetScreenSize(1080, 2400);
  canvas->UpdateLayout();
  Vec2 c[4];
  corner->rectTransform()->GetWorldCorners(c);
  EXPECT_NEAR(canvas->WorldToScreenPoint(c[2]).x, 1080, 1e-2);
  EXPECT_NEAR(canvas->WorldToScreenPoint(c[0]).y, 0, 1e-2);
}

TEST_F(UITest, ImagesDrawAboveTheWorldWithGroupOpacity) {
  Box("red", {0, 0}, {540, 960}, {1, 0, 0, 1});
  Draw();
  EXPECT_TRUE(Near(At(54, 96), 255, 0, 0)) << At(54, 96);
  EXPECT_TRUE(Near(At(10, 10), 0, 0, 0)) << At(10, 10);
  // A half-transparent group over it: a white child blends to pink.
  GameObject* group = Ui("group", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Box("white", {0, 0}, {200, 200}, Color::White(), group->transform());
  Draw();
  EXPECT_TRUE(Near(At(54, 96), 255, 128, 128, 12)) << At(54, 96);
  group->GetComponent<CanvasGroup>()->alpha = 0;
  Draw();
  EXPECT_TRUE(Near(At(54, 96), 255, 0, 0)) << At(54, 96);
}

// A group whose first element covers the screen with opaque pixels (a loading overlay) fades as
// one picture: its content is composed at full alpha, then faded over what lies beneath. Other
// groups fade element by element. Blue lies beneath; the group is red with a half-white square.
TEST_F(UITest, AFullScreenGroupFadesAsOnePicture) {
  Box("under", {0, 0}, {1080, 1920}, {0, 0, 1, 1});
  GameObject* group = Ui("group", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* fade = group->AddComponent<CanvasGroup>();
  auto* back = group->AddComponent<Image>();
  back->color = {1, 0, 0, 1};
  Image* square = Box("square", {0, 0}, {200, 200}, {1, 1, 1, 0.5f}, group->transform());
  const int tol = 6;
  // Alpha, where the square is (canvas units right of the centre), for how many frames (held
  // long enough, the faded picture joins the frame cache), its pixel, a pixel beside it.
  struct Step {
    float alpha, squareAt;
    int frames;
    Rgba inside, outside;
  };
  const Step steps[] = {
      {1, 0, 1, {255, 128, 128, 255}, {255, 0, 0, 255}},        // the group as composed
      {0.5f, 0, 6, {128, 64, 191, 255}, {128, 0, 128, 255}},    // half of it over the blue
      {0.5f, 300, 1, {128, 64, 191, 255}, {128, 0, 128, 255}},  // the square moved, the same alpha
      {0.25f, 300, 2, {64, 32, 223, 255}, {64, 0, 191, 255}},  {0, 300, 1, {0, 0, 255, 255}, {0, 0, 255, 255}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    fade->alpha = s.alpha;
    square->rectTransform()->SetAnchoredPosition({s.squareAt, 0});
    for (int f = 0; f < s.frames; ++f) Draw();
    const int x = 54 + static_cast<int>(s.squareAt / 10);
    EXPECT_TRUE(Near(At(x, 96), s.inside.r, s.inside.g, s.inside.b, tol)) << "step " << i << ": " << At(x, 96);
    EXPECT_TRUE(Near(At(x, 60), s.outside.r, s.outside.g, s.outside.b, tol)) << "step " << i << ": " << At(x, 60);
    const int other = s.squareAt == 0 ? 84 : 54;  // where the square is not
    EXPECT_TRUE(Near(At(other, 96), s.outside.r, s.outside.g, s.outside.b, tol))
        << "step " << i << ": " << At(other, 96);
  }
  // A group that leaves part of the screen uncovered fades element by element: the square's
  // white is faded twice over the faded red.
  group->rectTransform()->SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
  fade->alpha = 0.5f;
  square->rectTransform()->SetAnchoredPosition({0, 0});
  Draw();
  EXPECT_TRUE(Near(At(54, 96), 160, 64, 160, tol)) << At(54, 96);
  EXPECT_TRUE(Near(At(54, 70), 128, 0, 128, tol)) << At(54, 70);
  EXPECT_TRUE(Near(At(10, 10), 0, 0, 255, tol)) << At(10, 10);
}

TEST_F(UITest, SlicedImageKeepsItsBorderInCanvasUnits) {
  StartRenderer(540, 960);  // 0.5 px per canvas unit
  // 30 x 30 px picture drawn in code: a red frame of 10 px around a green centre.
  namespace fs = std::filesystem;
  testsupport::TempDir dirTmp;
  fs::path dir = dirTmp.path();
  fs::create_directories(dir / "resources");
  std::ofstream(dir / "resources" / "frame.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'><rect width='30' height='30' fill='#ff0000'/>"
         "<rect x='10' y='10' width='10' height='10' fill='#00ff00'/></svg>";
  std::ofstream(dir / "resources" / "frame.json") << R"({"pixelsPerUnit": 50, "border": [10, 10, 10, 10]})";
  Resources::SetContentDir(dir);
  Sprite::ClearCache();
  Image* img = Box("panel", {0, 0}, {600, 400}, Color::White());  // 300 x 200 px, x 120..420
  img->sprite = Sprite::LoadAsset("frame");
  img->type = ImageType::Sliced;
  Draw();
  // 10 px at 50 px per unit are 20 canvas units, 10 screen pixels.
  EXPECT_TRUE(Near(At(125, 480), 255, 0, 0)) << At(125, 480);
  EXPECT_TRUE(Near(At(135, 480), 0, 255, 0)) << At(135, 480);
  EXPECT_TRUE(Near(At(270, 576), 255, 0, 0)) << At(270, 576);
  EXPECT_TRUE(Near(At(270, 560), 0, 255, 0)) << At(270, 560);
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), Vec2(60, 60));
  Sprite::ClearCache();
}

TEST_F(UITest, FillAmountHorizontalAndRadial) {
  Image* img = Box("bar", {0, 0}, {1000, 1000}, {0, 1, 0, 1});
  img->type = ImageType::Filled;
  img->SetFillAmount(1.7f);
  EXPECT_EQ(img->fillAmount(), 1.0f);
  img->SetFillAmount(-1);
  EXPECT_EQ(img->fillAmount(), 0.0f);
  auto area = [&] {
    std::vector<Vec2> p, uv;
    img->FillTriangles(p, uv);
    float a = 0;
    for (size_t i = 0; i + 2 < p.size(); i += 3) a += std::fabs(Vec2::Cross(p[i + 1] - p[i], p[i + 2] - p[i])) * 0.5f;
    return a / 1e6f;
  };
  // Radial on a square: a quarter turn is a quarter of the area; 36 degrees from the bottom
  // middle cut a triangle of 0.5 * 0.5 * tan(36) / 2.
  const float t36 = 0.125f * std::tan(36 * kDeg2Rad);
  struct Case {
    FillMethod method;
    float fill;
    float area;
  } cases[] = {{FillMethod::Horizontal, 0.3f, 0.3f},  {FillMethod::Vertical, 0.6f, 0.6f},
               {FillMethod::Radial360, 0.25f, 0.25f}, {FillMethod::Radial360, 0.6f, 0.5f + t36},
               {FillMethod::Radial360, 0.1f, t36},    {FillMethod::Radial360, 1.0f, 1.0f},
               {FillMethod::Radial360, 0.0f, 0.0f}};
  for (auto& c : cases) {
    img->fillMethod = c.method;
    img->SetFillAmount(c.fill);
    EXPECT_NEAR(area(), c.area, 1e-3) << static_cast<int>(c.method) << " " << c.fill;
  }
  // On screen (100 x 100 px at the centre 54, 96): a horizontal fill of 0.3 from the left.
  img->fillMethod = FillMethod::Horizontal;
  img->SetFillAmount(0.3f);
  Draw();
  EXPECT_TRUE(Near(At(10, 96), 0, 255, 0)) << At(10, 96);
  EXPECT_TRUE(Near(At(40, 96), 0, 0, 0)) << At(40, 96);
  // Radial from the bottom, clockwise, a quarter: the lower-left quarter is filled
  // (clockwise from the bottom goes to the left).
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 0;
  img->SetFillAmount(0.25f);
  Draw();
  EXPECT_TRUE(Near(At(20, 70), 0, 255, 0)) << At(20, 70);
  EXPECT_TRUE(Near(At(85, 70), 0, 0, 0)) << At(85, 70);
  EXPECT_TRUE(Near(At(20, 125), 0, 0, 0)) << At(20, 125);
  img->fillClockwise = false;
  Draw();
  EXPECT_TRUE(Near(At(85, 70), 0, 255, 0)) << At(85, 70);
  EXPECT_TRUE(Near(At(20, 70), 0, 0, 0)) << At(20, 70);
}

TEST_F(UITest, NativeSizeAndPreserveAspect) {
  Image* img = Box("pic", {0, 0}, {10, 10}, Color::White());
  img->sprite = Sprite::Create("pic", {200, 100}, 50, {0.5f, 0.5f});  // 2 canvas units per pixel
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), Vec2(400, 200));
  img->rectTransform()->SetSizeDelta({400, 400});
  img->preserveAspect = true;
  Rect r = img->DrawnRect();
  EXPECT_NEAR(r.width, 400, 1e-3);
  EXPECT_NEAR(r.height, 200, 1e-3);
  EXPECT_NEAR(r.y, -100, 1e-3);
}

class TextTest : public UITest {
 protected:
  Text* Label(const std::string& s, Vec2 size, int fontSize) {
    auto* t = Ui("label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size)->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = fontSize;
    return t;
  }
};

TEST_F(TextTest, FontComesFromFontconfigAndCoversVietnamese) {
  std::string file = TextDraw::FindFontFile("DejaVu Sans", false);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  TTF_Font* f = TTF_OpenFont(file.c_str(), 20);
  ASSERT_NE(f, nullptr);
  for (Uint32 ch : {0x1EC7u /* ệ */, 0x0111u /* đ */, 0x01B0u /* ư */, 0x1EA1u /* ạ */})
    EXPECT_TRUE(TTF_GlyphIsProvided32(f, ch)) << std::hex << ch;
  TTF_CloseFont(f);
  // A missing font file: one diagnostic, the default font stands in.
  LogCapture log;
  Text* t = Label("Tiếp tục", {1000, 300}, 100);
  t->font = "fonts/none.ttf";
  EXPECT_FALSE(t->ShownLines().empty());
  EXPECT_TRUE(log.ContainsPrefix("text: no font found for 'fonts/none.ttf'"));
}

// A family named in the content's fonts.json comes from the font folder (where the web
// package ships its fonts; it has no fontconfig). Bold falls back to the regular file; a
// family or a file the table cannot give, and a damaged table, leave fontconfig to answer.
TEST_F(TextTest, ShippedFontTableGivesFilesFromTheFontFolder) {
  const std::filesystem::path dir = std::filesystem::path(TextDraw::FindFontFile("DejaVu Sans", false)).parent_path();
  ASSERT_TRUE(std::filesystem::exists(dir / "DejaVuSans-Bold.ttf")) << dir;
  testsupport::TempDir content;
  struct Restore {
    std::filesystem::path was = Resources::ContentDir();
    std::filesystem::path fonts = TextDraw::fontFolder();
    ~Restore() {
      TextDraw::SetFontFolder(fonts);
      Resources::SetContentDir(was);
    }
  } restore;
  Resources::SetContentDir(content.path());
  content.Write("fonts.json", R"({"families": {
      "Board Face": {"regular": "DejaVuSans-Bold.ttf"},
      "Plain": {"regular": "DejaVuSans.ttf", "bold": "DejaVuSans-Bold.ttf"},
      "Gone": {"regular": "missing.ttf"}}})");
  TextDraw::SetFontFolder(dir);
  struct Case {
    const char* family;
    bool bold;
    std::filesystem::path want;  // empty: any file fontconfig finds
  } cases[] = {{"Board Face", false, dir / "DejaVuSans-Bold.ttf"},
               {"Board Face", true, dir / "DejaVuSans-Bold.ttf"},
               {"Plain", false, dir / "DejaVuSans.ttf"},
               {"Plain", true, dir / "DejaVuSans-Bold.ttf"},
               {"Gone", false, {}},
               {"DejaVu Sans", false, {}}};
  for (const Case& c : cases) {
    std::string got = TextDraw::FindFontFile(c.family, c.bold);
    if (c.want.empty())
      EXPECT_FALSE(got.empty()) << c.family;
    else
      EXPECT_EQ(got, c.want.string()) << c.family << (c.bold ? " bold" : "");
  }
  // Without a font folder the table is not used: "Board Face" is whatever fontconfig matches.
  TextDraw::SetFontFolder({});
  EXPECT_NE(TextDraw::FindFontFile("Board Face", false), (dir / "DejaVuSans-Bold.ttf").string());

  content.Write("fonts.json", R"({"families": ["DejaVuSans.ttf"]})");
  TextDraw::SetFontFolder(dir);
  LogCapture log;
  EXPECT_FALSE(TextDraw::FindFontFile("Plain", false).empty());
  EXPECT_TRUE(log.ContainsPrefix((content.path() / "fonts.json").string() + ": expected")) << log.Lines().size();
}

TEST_F(TextTest, DrawsAlignedAndReusesItsLines) {
  StartRenderer(540, 960);
  Text* t = Label("Chơi ngay", {1000, 300}, 120);
  t->alignment = TextAnchor::MiddleLeft;
  t->color = {1, 1, 0, 1};
  Draw();
  // Yellow pixels on the left half of the label's band, none on the right end.
  auto count = [&](int x0, int x1) {
    int n = 0;
    for (int y = 405; y < 555; ++y)
      for (int x = x0; x < x1; ++x)
        if (Near(At(x, y), 255, 255, 0, 80)) ++n;
    return n;
  };
  EXPECT_GT(count(20, 270), 200);
  EXPECT_EQ(count(400, 520), 0);
  int made = TextDraw::renderCount();
  Draw();
  Draw();
  EXPECT_EQ(TextDraw::renderCount(), made);  // a static label renders nothing more
  t->SetText("Thắng!");
  Draw();
  EXPECT_GT(TextDraw::renderCount(), made);
}

TEST_F(TextTest, ShadowAndOutlineDrawColouredCopiesUnderTheText) {
  StartRenderer(540, 960);
  Text* t = Label("Vàng 1250", {1000, 300}, 120);
  auto red = [&] {
    int n = 0;
    for (int y = 380; y < 580; ++y)
      for (int x = 0; x < 540; ++x)
        if (Near(At(x, y), 255, 0, 0, 40)) ++n;
    return n;
  };
  Draw();
  EXPECT_EQ(red(), 0);
  auto* shadow = t->gameObject()->AddComponent<Shadow>();
  shadow->effectColor = {1, 0, 0, 1};
  shadow->effectDistance = {8, -8};
  Draw();
  int shadowPixels = red();
  EXPECT_GT(shadowPixels, 100);
  GameObject::DestroyImmediate(t->gameObject());
  Text* o = Label("Vàng 1250", {1000, 300}, 120);
  auto* outline = o->gameObject()->AddComponent<Outline>();
  outline->effectColor = {1, 0, 0, 1};
  outline->effectDistance = {4, 4};
  Draw();
  EXPECT_GT(red(), 100);  // a rim on every side
  outline->SetEnabled(false);
  Draw();
  EXPECT_EQ(red(), 0);
}

TEST_F(TextTest, WrapsAtSpacesAndBestFitShrinks) {
  Device::SetScreenSize(1080, 1920);
  Text* t = Label("one two three four five six seven", {300, 1000}, 60);
  auto lines = t->ShownLines();
  ASSERT_GT(lines.size(), 2u);
  for (auto& l : lines) {
    EXPECT_FALSE(l.empty());
    EXPECT_EQ(l.front() == ' ' || l.back() == ' ', false) << l;
  }
  t->SetText("line one\nline two");
  EXPECT_EQ(t->ShownLines().size(), 2u);
  // A long word alone is broken between characters rather than overflowing.
  t->SetText("Supercalifragilisticexpialidocious");
  EXPECT_GT(t->ShownLines().size(), 1u);

  t->SetText("Không đủ tài nguyên để mua vật phẩm này");
  t->wrap = false;
  t->rectTransform()->SetSizeDelta({400, 80});
  t->bestFit = true;
  t->minFontSize = 8;
  int shown = t->ShownFontSize();
  EXPECT_LT(shown, 60);
  EXPECT_GE(shown, 8);
  Vec2 pref = t->PreferredSize();
  EXPECT_GT(pref.x, 400);  // at full size it would not fit
  // Room enough: the full size is kept.
  t->rectTransform()->SetSizeDelta({4000, 200});
  EXPECT_EQ(t->ShownFontSize(), 60);
}

// Event routing: a handler that records what it got.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  PW_COMPONENT(Recorder)
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(PointerEventData&) override { log->push_back(gameObject()->name() + ":down"); }
  void OnPointerUp(PointerEventData&) override { log->push_back(gameObject()->name() + ":up"); }
  void OnPointerClick(PointerEventData&) override { log->push_back(gameObject()->name() + ":click"); }
};

class EventTest : public UITest {
 protected:
  std::vector<std::string> log;
  void SetUp() override {
    UITest::SetUp();
    Device::SetScreenSize(1080, 1920);
  }
  Recorder* Rec(GameObject* go) {
    auto* r = go->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
};

TEST_F(EventTest, TopmostTargetWinsAndEventsBubbleToTheNearestHandler) {
  Image* back = Box("back", {0, 0}, {600, 600}, Color::White());
  Rec(back->gameObject());
  Image* front = Box("front", {100, 0}, {200, 200}, Color::White());  // later: drawn on top
  Rec(front->gameObject());
  // A child graphic without handlers: its events go to the handler above it.
  Image* icon = Box("icon", {0, 0}, {50, 50}, Color::White(), front->transform());
  Tap({640, 960});
  EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up", "front:click"}));
  log.clear();
  Tap({300, 960});  // outside front, inside back
  EXPECT_EQ(log, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
  log.clear();
  Tap({640, 960});
  EXPECT_EQ(log.front(), "front:down");
  EXPECT_EQ(EventSystem::Raycast({640, 960}), icon->gameObject());
  // Not a raycast target: the pointer goes through to what is under it.
  icon->raycastTarget = false;
  front->raycastTarget = false;
  log.clear();
  Tap({640, 960});
  EXPECT_EQ(log, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
  // A group that does not block raycasts takes its subtree out; outside every target: nothing.
  back->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  log.clear();
  Tap({640, 960});
  Tap({10, 10});
  EXPECT_TRUE(log.empty());
}

TEST_F(EventTest, HigherCanvasIsOnTopWhateverTheHierarchy) {
  Rec(Box("low", {0, 0}, {400, 400}, Color::White())->gameObject());
  canvas->sortingOrder = 5;
  auto* other = GameObject::Create("Overlay", nullptr, true)->AddComponent<Canvas>();
  other->sortingOrder = 1;
  GameObject* high = Ui("high", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}, other->transform());
  high->AddComponent<Image>();
  Rec(high);
  Tap({540, 960});
  EXPECT_EQ(log.front(), "low:down");  // order 5 draws over order 1
  other->sortingOrder = 9;
  log.clear();
  Tap({540, 960});
  EXPECT_EQ(log.front(), "high:down");
}

TEST_F(EventTest, ReleaseElsewhereIsNoClickAndDisabledSystemSendsNothing) {
  Rec(Box("a", {-200, 0}, {200, 200}, Color::White())->gameObject());
  Rec(Box("b", {200, 0}, {200, 200}, Color::White())->gameObject());
  Input::BeginFrame();
  Input::FeedPointerDown({340, 960});
  Runtime::Frame(1.0f / 60);
  Input::BeginFrame();
  Input::FeedPointerMove({740, 960});
  Input::FeedPointerUp({740, 960});
  Runtime::Frame(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a:down", "a:up"}));
  log.clear();
  EventSystem::SetEnabled(false);
  Tap({340, 960});
  EXPECT_TRUE(log.empty());
  EventSystem::SetEnabled(true);
  Tap({340, 960});
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventTest, ButtonClicksOnlyWhenInteractable) {
  Image* img = Box("button", {0, 0}, {300, 120}, Color::White());
  auto* button = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  button->interactable = false;
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  button->interactable = true;
  auto* group = img->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  group->interactable = true;
  // A non-interactable button still covers what is under it.
  Image* under = Box("under", {0, 0}, {600, 600}, Color::White());
  under->transform()->SetAsFirstSibling();
  Rec(under->gameObject());
  button->interactable = false;
  Tap({540, 960});
  EXPECT_TRUE(log.empty());
  // Inactive: gone for events.
  img->gameObject()->SetActive(false);
  Tap({540, 960});
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(clicks, 1);
}

// A press is the UI's when a handler took it, even when it was released in the same frame; a
// plain picture or empty screen leaves it to the world, and so does a switched-off system.
TEST_F(EventTest, PressTakenOnlyByHandlers) {
  Box("picture", {-300, 0}, {200, 200}, Color::White());
  Box("button", {300, 0}, {200, 200}, Color::White())->gameObject()->AddComponent<Button>();
  struct Case {
    Vec2 at;
    bool taken;
  };
  for (Case c : {Case{{840, 960}, true}, Case{{240, 960}, false}, Case{{540, 200}, false}}) {
    Tap(c.at);  // down and up in one frame
    EXPECT_EQ(EventSystem::PressTaken(), c.taken) << c.at.x << "," << c.at.y;
  }
  Tap({840, 960});
  EventSystem::SetEnabled(false);
  EXPECT_FALSE(EventSystem::PressTaken());
  EventSystem::SetEnabled(true);
}

}  // namespace
}  // namespace engine::testing
