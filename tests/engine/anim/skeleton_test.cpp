/*
 * Checks SkeletonAnimation from a JSON description to the objects it shows: one child per slot
 * under "[parts]", posed from bones, skin and tracks. The fixture writes the description to a
 * temporary content folder, and Make builds a character from it. Tests then choose skins or
 * animations, run frames, and read the parts' transforms and renderers. Description lengths are
 * pixels, which become world units at 100 to one, but stay as they are under a canvas. Animation
 * values are applied on top of the setup pose, so expected numbers are sums of the two.
 */
#include "engine/anim/Skeleton.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The body bone is turned by 90 degrees, so an offset along its x axis moves the head upwards.
// "idle" has no length and lasts until its last key, 2 s. Skin "1" leaves out the body to exercise
// the fallback to "default".
const char* kCharacter = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "position": [0, 40], "rotation": 90},
    {"name": "head", "parent": "body", "position": [60, 0]}
  ],
  "slots": [
    {"name": "body", "bone": "body"},
    {"name": "head", "bone": "head"},
    {"name": "hat", "bone": "head", "color": "#ffffff80"}
  ],
  "skins": {
    "default": {"body": "Skin/Char/Body", "head": {"sprite": "Skin/Char/Head", "position": [10, 0]}, "hat": null},
    "1": {"head": {"sprite": "Skin/Char/Head1", "color": "#ff0000"}, "hat": "Skin/Char/Hat"}
  },
  "animations": {
    "jump": {"length": 1, "tracks": [
      {"bone": "root", "property": "position.y", "keys": [[0, 0], [0.5, 100], [1, 0]]},
      {"slot": "head", "property": "alpha", "keys": [[0, 1], [1, 0]]}]},
    "idle": {"tracks": [{"bone": "head", "property": "rotation", "keys": [[0, 0], [2, 20]]}]},
    "wave": {"length": 1, "tracks": [{"bone": "root", "property": "position.y", "keys": [[0, -50], [1, -50]]}]}
  }
})";

class SkeletonTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    Log::SetEchoToStderr(false);
    Runtime::ResetAll();
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("pw_skel_" + std::to_string(::getpid()));
    fs::create_directories(dir / "resources/Spine");
    std::ofstream(dir / "resources/Spine/Character.json") << kCharacter;
    Resources::SetContentDir(dir);
  }
  void TearDown() override {
    Runtime::ResetAll();
    fs::remove_all(dir);
    Log::SetEchoToStderr(true);
  }
  // The object is inactive while the fields are set, so the component wakes with its description,
  // first animation and sorting order in place.
  SkeletonAnimation* Make(Transform* parent = nullptr, bool ui = false, const char* anim = "") {
    GameObject* go = GameObject::Create("Character", parent, ui);
    go->SetActive(false);
    auto* s = go->AddComponent<SkeletonAnimation>();
    s->skeleton = "Spine/Character";
    s->animationName = anim;
    s->sortingOrder = 10;
    go->SetActive(true);
    return s;
  }
  // The result of SlotObject is not checked here, so the slot must exist.
  static Vec3 Pos(SkeletonAnimation* s, const char* slot) { return s->SlotObject(slot)->transform()->localPosition(); }
};

void ExpectNear(Vec3 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

}  // namespace

TEST_F(SkeletonTest, BuildsPartsInDrawOrderAtTheSetupPose) {
  LogCapture log;  // the pictures are placeholders here
  SkeletonAnimation* s = Make();
  Transform* parts = s->transform()->Find("[parts]");
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->childCount(), 3);
  // Children follow the order of the slots list, and sorting orders count up from the component's
  // own 10 in the same order.
  EXPECT_EQ(parts->GetChild(0)->gameObject()->name(), "body");
  EXPECT_EQ(parts->GetChild(2)->gameObject()->name(), "hat");
  auto* body = s->SlotObject("body")->GetComponent<SpriteRenderer>();
  auto* head = s->SlotObject("head")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(body->sortingOrder, 10);
  EXPECT_EQ(head->sortingOrder, 11);
  EXPECT_EQ(body->sprite->assetPath(), "Skin/Char/Body");
  EXPECT_EQ(s->skin(), "default");
  // body at (0, 40) turned 90 degrees; head 60 along the body's x, then its picture 10 further.
  ExpectNear(Pos(s, "body"), {0, 0.4f});
  // 40 + 60 + 10 = 110 pixels straight up, or 1.1 units.
  ExpectNear(Pos(s, "head"), {0, 1.1f});
  EXPECT_NEAR(s->SlotObject("head")->transform()->localRotation(), 90.0f, 1e-3f);
  EXPECT_FALSE(s->SlotObject("hat")->activeSelf());  // the default skin shows no hat
}

TEST_F(SkeletonTest, SkinsChoosePicturesAndColoursByName) {
  LogCapture log;
  SkeletonAnimation* s = Make();
  ASSERT_TRUE(s->SetSkin("1"));
  Runtime::Frame(0.1f);
  auto* head = s->SlotObject("head")->GetComponent<SpriteRenderer>();
  auto* hat = s->SlotObject("hat")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(head->sprite->assetPath(), "Skin/Char/Head1");
  EXPECT_EQ(head->color, Color(1, 0, 0, 1));
  // Skin "1" says nothing about the body, so the default skin's picture remains.
  EXPECT_EQ(s->SlotObject("body")->GetComponent<SpriteRenderer>()->sprite->assetPath(), "Skin/Char/Body");
  EXPECT_TRUE(s->SlotObject("hat")->activeSelf());
  EXPECT_NEAR(hat->color.a, 128.0f / 255.0f, 1e-4f);  // the slot's own colour
  ExpectNear(Pos(s, "head"), {0, 1.0f});              // skin 1 gives the head no offset

  log.Clear();
  // An unknown skin is refused and the current one kept. Asking twice logs a single line, so a
  // call repeated each frame does not flood the log.
  EXPECT_FALSE(s->SetSkin("7"));
  EXPECT_FALSE(s->SetSkin("7"));
  EXPECT_EQ(s->skin(), "1");
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(s->SkinNames(), (std::vector<std::string>{"1", "default"}));  // sorted by name
}

TEST_F(SkeletonTest, TrackTimeIsSettableAndShowsThatFrame) {
  LogCapture log;
  SkeletonAnimation* s = Make();
  // As a map character's move does: each frame restart "jump" and set its time.
  float shown = -1;
  auto hook = Runtime::beforeUpdate.Add([&] {
    TrackEntry* e = s->SetAnimation(0, "jump", false);
    // The time is set before the update, and the frame must show exactly 0.25 and not add its own
    // 0.1 s.
    e->trackTime = 0.25f;
  });
  Runtime::Frame(0.1f);
  shown = Pos(s, "body").y;
  Runtime::beforeUpdate.Remove(hook);
  EXPECT_NEAR(shown, 0.4f + 0.5f, 1e-4f);  // root.y = 50 at t = 0.25
  // Alpha runs from 1 to 0 over 1 s, which leaves 0.75 at 0.25 s.
  EXPECT_NEAR(s->SlotObject("head")->GetComponent<SpriteRenderer>()->color.a, 0.75f, 1e-4f);

  // Not looping: runs to its end and holds the last pose.
  for (int i = 0; i < 12; ++i) Runtime::Frame(0.1f);
  // Twelve frames from 0.25 pass the 1 s end. There root.y is back at 0 and alpha is 0.
  EXPECT_TRUE(s->GetCurrent(0)->IsComplete());
  EXPECT_NEAR(Pos(s, "body").y, 0.4f, 1e-4f);
  EXPECT_NEAR(s->SlotObject("head")->GetComponent<SpriteRenderer>()->color.a, 0.0f, 1e-4f);
  // The finished track still holds alpha at 0. With the slots reset and the tracks cleared, the
  // next frame shows the head opaque again.
  s->SetSlotsToSetupPose();
  s->ClearTracks();
  Runtime::Frame(0.1f);
  EXPECT_NEAR(s->SlotObject("head")->GetComponent<SpriteRenderer>()->color.a, 1.0f, 1e-4f);
}

TEST_F(SkeletonTest, LoopingTracksLayerAndQueuedAnimationsFollow) {
  LogCapture log;
  SkeletonAnimation* s = Make(nullptr, false, "idle");  // starts looping on track 0
  for (int i = 0; i < 25; ++i) Runtime::Frame(0.1f);    // 2.5 s of a 2 s loop
  // 0.5 s into the second pass, a quarter of the way to 20 degrees, adds 5 to the 90 inherited
  // from the body.
  EXPECT_NEAR(s->SlotObject("head")->transform()->localRotation(), 90.0f + 5.0f, 1e-2f);

  s->SetAnimation(1, "wave", true);  // a higher track wins on the root
  Runtime::Frame(0.1f);
  // The body's setup height of 40 plus the track's -50 gives -10 pixels.
  EXPECT_NEAR(Pos(s, "body").y, -0.1f, 1e-4f);
  s->ClearTrack(1);

  s->SetAnimation(0, "jump", false);
  // Queued behind "jump" and not started yet. It takes over when that animation ends, with its own
  // time starting at 0.
  s->AddAnimation(0, "idle", true);
  for (int i = 0; i < 10; ++i) Runtime::Frame(0.1f);  // jump's 1 s is over: idle takes track 0
  ASSERT_NE(s->GetCurrent(0), nullptr);
  EXPECT_EQ(s->GetCurrent(0)->animation, "idle");
  EXPECT_TRUE(s->GetCurrent(0)->loop);
  EXPECT_NEAR(s->GetCurrent(0)->trackTime, 0.0f, 1e-4f);

  log.Clear();
  // An unknown animation and a track number out of range both return null, log one line each and
  // leave the running track alone.
  EXPECT_EQ(s->SetAnimation(0, "dance", false), nullptr);
  EXPECT_EQ(s->SetAnimation(99, "idle", false), nullptr);
  EXPECT_EQ(s->GetCurrent(0)->animation, "idle");
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SkeletonTest, ACharacterMadeInCodeLoadsWhenItsDescriptionIsSet) {
  LogCapture log;
  GameObject* go = GameObject::Create("Chest");
  auto* s = go->AddComponent<SkeletonAnimation>();  // wakes before any field is set
  // Waking without a description is not an error, since code may set it later.
  EXPECT_EQ(log.Lines().size(), 0u);
  s->skeleton = "Spine/Character";
  // The description is loaded on demand here, with no new activation.
  ASSERT_NE(s->SetAnimation(0, "jump", false), nullptr);
  Runtime::Frame(0.1f);
  ASSERT_NE(s->SlotObject("body"), nullptr);
  EXPECT_NEAR(Pos(s, "body").y, 0.4f + 0.2f, 1e-4f);  // jump at 0.1 s: root.y = 20
}

TEST_F(SkeletonTest, UnderACanvasPartsAreImagesPlacedInCanvasUnits) {
  LogCapture log;
  GameObject* panel = GameObject::Create("Popup", nullptr, true);
  SkeletonAnimation* s = Make(panel->transform(), true);
  GameObject* head = s->SlotObject("head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetComponent<SpriteRenderer>(), nullptr);
  auto* img = head->GetComponent<Image>();
  ASSERT_NE(img, nullptr);
  // The parts must not catch touches meant for the controls around them.
  EXPECT_FALSE(img->raycastTarget);
  Vec2 ap = head->rectTransform()->anchoredPosition();
  EXPECT_NEAR(ap.x, 0.0f, 1e-3f);
  // The same 110 as in the world test, but not divided by 100.
  EXPECT_NEAR(ap.y, 110.0f, 1e-3f);
  EXPECT_EQ(head->rectTransform()->sizeDelta(), Vec2(64, 64));  // the placeholder's pixels
}

TEST_F(SkeletonTest, CopiesRebuildTheirPartsOnceAndBadDescriptionsAreSafe) {
  LogCapture log;
  SkeletonAnimation* s = Make();
  GameObject* copy = GameObject::Instantiate(s->gameObject());
  auto* cs = copy->GetComponent<SkeletonAnimation>();
  ASSERT_NE(cs, nullptr);
  // The original already has its "[parts]" child when it is copied. The copy must end up with one
  // such box, not a copied one beside a new one.
  int boxes = 0;
  for (int i = 0; i < copy->transform()->childCount(); ++i)
    boxes += copy->transform()->GetChild(i)->gameObject()->name() == "[parts]";
  EXPECT_EQ(boxes, 1);
  ASSERT_NE(cs->SlotObject("head"), nullptr);
  EXPECT_NE(cs->SlotObject("head"), s->SlotObject("head"));

  // The faults are a parent that does not exist, a slot on an unknown bone, a skin entry that is a
  // number, a skin entry for an unknown slot, and alpha on a bone. The last track is valid, and
  // its final key gives "go" a length of 1 s.
  std::ofstream(dir / "resources/Spine/Bad.json") << R"({"bones": [{"name": "a"}, {"name": "b", "parent": "zz"}],
     "slots": [{"name": "x", "bone": "nope"}], "skins": {"default": {"x": 5, "y": "P"}},
     "animations": {"go": {"tracks": [{"bone": "a", "property": "alpha", "keys": [[0, 1]]},
                                      {"slot": "x", "property": "alpha", "keys": [[0, 1], [1, 0]]}]}}})";
  log.Clear();
  GameObject* g = GameObject::Create("Bad");
  g->SetActive(false);
  auto* b = g->AddComponent<SkeletonAnimation>();
  b->skeleton = "Spine/Bad";
  g->SetActive(true);
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Spine/Bad.json").string() + "#/bones/1/parent"));
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Spine/Bad.json").string() + "#/slots/0/bone"));
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Spine/Bad.json").string() + "#/skins/default/x"));
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Spine/Bad.json").string() + "#/skins/default/y"));
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Spine/Bad.json").string() + "#/animations/go/tracks/0/property"));
  EXPECT_NEAR(b->AnimationLength("go"), 1.0f, 1e-5f);  // the good track stays

  log.Clear();
  GameObject* m = GameObject::Create("Missing");
  m->SetActive(false);
  auto* ms = m->AddComponent<SkeletonAnimation>();
  ms->skeleton = "Spine/Nothing";
  m->SetActive(true);
  // With no description file, calls fail quietly with null or false. Activation, both calls and
  // the frame together log one line.
  EXPECT_EQ(ms->SetAnimation(0, "idle", true), nullptr);
  EXPECT_FALSE(ms->SetSkin("1"));
  Runtime::Frame(0.1f);
  EXPECT_EQ(log.Lines().size(), 1u);
}
