/*
 * Checks how an Animator turns JSON state descriptions into poses on a small object tree. A test
 * builds its objects, hands the fields to Make, starts a state with Play, steps simulated time
 * with Frames or Runtime::Frame, and then reads transforms, colours, flags or the log. Play
 * applies its pose at once, so a check may follow it directly, while progress over time needs
 * frames. The runtime is global state, so the fixture resets it on both sides of a test. Expected
 * values are worked out by hand from the keys and a step of 0.1 s.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"
#include "support/TestSupport.h"

using namespace engine;
using nlohmann::json;

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several tests provoke error messages on purpose, so echoing is off while a test runs and
    // TearDown turns it back on.
    Log::SetEchoToStderr(false);
    Runtime::ResetAll();
  }
  void TearDown() override {
    Runtime::ResetAll();
    Log::SetEchoToStderr(true);
  }
  // An Animator whose fields come from `fields`, set before it wakes, as a scene file gives them.
  Animator* Make(GameObject* go, const json& fields) {
    // The object is switched off first so that AddComponent does not wake the Animator before its
    // fields are read. The earlier flag is then restored, so an object that was inactive stays
    // inactive and the caller decides when the Animator wakes.
    bool was = go->activeSelf();
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    FieldIO r = FieldIO::Reader(fields, "test#");
    a->Fields(r);
    go->SetActive(was);
    return a;
  }
  // Steps n whole frames of dt seconds. With the default step, Frames(5) is 0.5 s.
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) Runtime::Frame(dt);
  }
};

// Move states its length of 2 s, while Spin gives none and lasts until its last key, at 1 s. The
// tests below rely on both lengths.
const json kMoveStates = json::parse(R"({"states": [
  {"name": "Move", "clip": {"length": 2, "tracks": [
      {"property": "position", "keys": [[0, [0, 0]], [2, [10, 0]]]}]}},
  {"name": "Spin", "loop": true, "clip": {"tracks": [
      {"property": "rotation", "keys": [[0, 0], [1, 90]]}]}}
]})");

}  // namespace

TEST_F(AnimatorTest, PlayJumpsToANormalisedTimeAndAdvancesFromThere) {
  GameObject* go = GameObject::Create("Mover");
  Animator* a = Make(go, kMoveStates);

  // A quarter of the 2 s clip is 0.5 s, where x has covered a quarter of the way from 0 to 10.
  a->Play("Move", 0, 0.25f);
  EXPECT_EQ(a->currentState(), "Move");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f);
  EXPECT_NEAR(go->transform()->localPosition().x, 2.5f, 1e-4f);  // applied at once
  EXPECT_TRUE(a->IsPlaying());

  Frames(5);  // 0.5 s more
  // 0.5 s is a quarter of the clip, so 0.25 becomes 0.5.
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(go->transform()->localPosition().x, 5.0f, 1e-3f);

  // Jumping again, backwards, in the middle of a frame sequence.
  a->Play("Move", 0, 0.9f);
  EXPECT_NEAR(go->transform()->localPosition().x, 9.0f, 1e-3f);
  // Ten frames add 1.0 s, half the clip, to 0.9. The normalised time may pass 1, but the pose
  // stays at the last key.
  Frames(10);  // past the end: holds the last pose, no longer playing
  EXPECT_NEAR(go->transform()->localPosition().x, 10.0f, 1e-4f);
  EXPECT_GT(a->normalizedTime(), 1.0f);
  EXPECT_FALSE(a->IsPlaying());
}

TEST_F(AnimatorTest, PlayDuringAFrameCountsFromTheNextFrame) {
  GameObject* go = GameObject::Create("Mover");
  Animator* a = Make(go, kMoveStates);
  // A state started by another script's Update keeps its jump pose for that frame.
  auto hook = Runtime::beforeUpdate.Add([a] {
    // Starts the state inside the first frame, before updates run. That frame must not advance it,
    // or the first pose would be skipped.
    if (Time::frameCount == 1) a->Play("Move", 0, 0);
  });
  Frames(1);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f);
  Frames(1);
  // The second frame is the first to count: 0.1 s of a 2 s clip is 0.05.
  EXPECT_NEAR(a->normalizedTime(), 0.05f, 1e-5f);
  // The hook holds a pointer to this test's Animator, so it must not outlive the test.
  Runtime::beforeUpdate.Remove(hook);
}

TEST_F(AnimatorTest, LoopingStateWrapsAndSpeedScalesTime) {
  GameObject* go = GameObject::Create("Spinner");
  Animator* a = Make(go, kMoveStates);
  a->Play("Spin");
  a->speed = 2;
  Frames(6);  // 0.6 s at double speed = 1.2 s: one loop and 0.2
  // The normalised time keeps counting finished loops, and the pose uses its fraction: 0.2 of 90
  // degrees is 18.
  EXPECT_NEAR(a->normalizedTime(), 1.2f, 1e-4f);
  EXPECT_NEAR(go->transform()->localRotation(), 18.0f, 1e-3f);
  EXPECT_TRUE(a->IsPlaying());
}

TEST_F(AnimatorTest, TracksReachDescendantsColoursOpacityAndActiveFlags) {
  GameObject* root = GameObject::Create("Panel", nullptr, true);
  root->AddComponent<CanvasGroup>();
  GameObject* title = GameObject::Create("Title", root->transform(), true);
  auto* img = title->AddComponent<Image>();
  GameObject* badge = GameObject::Create("Badge", title->transform());
  auto* sr = badge->AddComponent<SpriteRenderer>();
  GameObject* fill = GameObject::Create("Fill", root->transform(), true);
  // Fill starts switched off, so finding it active later shows that the track did it.
  fill->SetActive(false);

  // Paths are relative to the Animator's object, and a track without a path acts on that object
  // itself. The last track names an object that does not exist and must not stop the others.
  Animator* a = Make(root, json::parse(R"({"states": [{"name": "Open", "clip": {"tracks": [
      {"property": "alpha", "keys": [[0, 0], [1, 1]]},
      {"path": "Title", "property": "color", "keys": [[0, "#ff000000"], [1, [0, 0, 1, 1]]]},
      {"path": "Title", "property": "anchoredPosition.y", "keys": [[0, -100], [1, 0]]},
      {"path": "Title/Badge", "property": "scale", "keys": [[0, 0.5], [1, 1.5]]},
      {"path": "Fill", "property": "active", "keys": [[0, false], [0.5, true]]},
      {"path": "Missing/Child", "property": "rotation", "keys": [[0, 0], [1, 5]]}
  ]}}]})"));

  a->Play("Open", 0, 0.5f);
  EXPECT_NEAR(root->GetComponent<CanvasGroup>()->alpha, 0.5f, 1e-5f);  // the group, not a colour
  // Colours blend per channel, alpha included: halfway from transparent red to opaque blue is
  // (0.5, 0, 0.5, 0.5).
  EXPECT_NEAR(img->color.r, 0.5f, 1e-5f);
  EXPECT_NEAR(img->color.b, 0.5f, 1e-5f);
  EXPECT_NEAR(img->color.a, 0.5f, 1e-5f);
  EXPECT_NEAR(title->rectTransform()->anchoredPosition().y, -50.0f, 1e-3f);
  EXPECT_EQ(title->rectTransform()->anchoredPosition().x, 0.0f);  // channels not keyed stay
  EXPECT_NEAR(badge->transform()->localScale().x, 1.0f, 1e-5f);
  EXPECT_EQ(badge->transform()->localScale().z, 1.0f);
  // Flags do not blend. At 0.5 s the second key has just been reached, so its value holds, and at
  // 0.25 s the first key still does.
  EXPECT_TRUE(fill->activeSelf());
  a->Play("Open", 0, 0.25f);
  EXPECT_FALSE(fill->activeSelf());
  (void)sr;
}

TEST_F(AnimatorTest, LayersOverrideInOrderAndNextStateFollowsTheEnd) {
  GameObject* go = GameObject::Create("Hud");
  Animator* a = Make(go, json::parse(R"({"states": [
    {"name": "Show", "next": "Idle", "clip": {"tracks": [{"property": "position.x", "keys": [[0, 0], [0.5, 5]]}]}},
    {"name": "Idle", "loop": true, "clip": {"length": 1, "tracks": [{"property": "position.y", "keys": [[0, 1], [1, 1]]}]}},
    {"name": "Push", "clip": {"tracks": [{"property": "position.x", "keys": [[0, 100], [1, 100]]}]}}
  ]})"));
  // Show has no length of its own, so it ends at its last key, 0.5 s, and hands over to its "next"
  // state.
  a->Play("Show");
  Frames(7);  // 0.7 s: Show ended at 0.5 and Idle ran 0.2
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_NEAR(a->normalizedTime(), 0.2f, 1e-4f);
  EXPECT_NEAR(go->transform()->localPosition().x, 5.0f, 1e-4f);  // Show's last pose stays
  EXPECT_NEAR(go->transform()->localPosition().y, 1.0f, 1e-4f);

  // Layer 1 runs beside layer 0. Push sets x to 100 over the 5 left by Show, while Idle carries on
  // below and currentState() still reports layer 0.
  a->Play("Push", 1, 0.5f);
  Frames(1);
  EXPECT_NEAR(go->transform()->localPosition().x, 100.0f, 1e-4f);
  EXPECT_EQ(a->CurrentState(1), "Push");
  EXPECT_EQ(a->currentState(), "Idle");
}

TEST_F(AnimatorTest, DefaultStatePlaysOnActivationUnlessAStateWasChosen) {
  GameObject* go = GameObject::Create("Overlay");
  go->SetActive(false);
  Animator* a = Make(go, json::parse(R"({"defaultState": "Idle", "states": [
    {"name": "Idle", "loop": true, "clip": {"length": 1, "tracks": []}},
    {"name": "Open", "clip": {"length": 1, "tracks": []}}]})"));
  // Make left the object inactive, so this is the first activation and the default state starts
  // here.
  go->SetActive(true);
  EXPECT_EQ(a->currentState(), "Idle");
  go->SetActive(false);
  a->Play("Open");  // chosen while inactive: activation keeps it
  go->SetActive(true);
  EXPECT_EQ(a->currentState(), "Open");
}

TEST_F(AnimatorTest, BadStatesAndClipsAreReportedNotFatal) {
  namespace fs = std::filesystem;
  testsupport::TempDir dirTmp;
  fs::path dir = dirTmp.path();
  fs::create_directories(dir / "resources/Anim");
  std::ofstream(dir / "resources/Anim/Broken.json") << "{ \"tracks\": [ {\"property\": ";
  // One unknown property, one key whose value is not a number and one good track, to show that a
  // bad track is dropped alone and not the whole clip.
  std::ofstream(dir / "resources/Anim/Odd.json") << R"({"tracks": [{"property": "wobble", "keys": [[0, 1]]},
                        {"property": "scale", "keys": [[0, "big"]]},
                        {"property": "rotation", "keys": [[0, 0], [1, 90]]}]})";
  std::ofstream(dir / "resources/Anim/Ctl.json") << R"({"defaultState": "Odd", "states": [
      {"name": "Odd", "clip": "Anim/Odd"}, {"name": "Broken", "clip": "Anim/Broken"},
      {"name": "Lost", "clip": "Anim/NoSuchClip"}]})";
  // Must come before Make, because the controller and its clips are looked up by path under this
  // folder's resources.
  Resources::SetContentDir(dir);

  LogCapture log;
  GameObject* go = GameObject::Create("Thing");
  Animator* a = Make(go, json::parse(R"({"controller": "Anim/Ctl"})"));
  EXPECT_EQ(a->currentState(), "Odd");  // from the controller's default state
  a->Play("Odd", 0, 0.5f);
  EXPECT_NEAR(go->transform()->localRotation(), 45.0f, 1e-3f);  // the good track still plays
  // A message begins with the file and the JSON path of the bad value, so an author can find it.
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Anim/Odd.json").string() + "#/tracks/0/property"));
  EXPECT_TRUE(log.ContainsPrefix((dir / "resources/Anim/Odd.json").string() + "#/tracks/1/keys/0/1"));

  // A state whose clip cannot be loaded can still be entered. It becomes the current state but
  // counts as not playing.
  a->Play("Broken");
  a->Play("Lost");
  Runtime::Frame(0.1f);
  EXPECT_EQ(a->currentState(), "Lost");
  EXPECT_FALSE(a->IsPlaying());  // a state without a clip has nothing to play

  // Drops the earlier messages so that the count below covers the unknown state name alone.
  log.Clear();
  a->Play("Nope");
  a->Play("Nope");
  EXPECT_EQ(a->currentState(), "Lost");
  EXPECT_EQ(log.Lines().size(), 1u);  // reported once
}

TEST_F(AnimatorTest, ACopiedObjectAnimatesItsOwnParts) {
  GameObject* screw = GameObject::Create("Screw");
  GameObject* head = GameObject::Create("Head", screw->transform());
  Make(screw, json::parse(R"({"states": [{"name": "ScewUp", "clip": {"tracks": [
      {"path": "Head", "property": "position.y", "keys": [[0, 0], [0.2, 0.5]]}]}}]})"));
  // The copy must look up "Head" under itself. If it kept the original's target, the original head
  // would move and the last check would fail.
  GameObject* copy = GameObject::Instantiate(screw);
  auto* a = copy->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  a->Play("ScewUp", 0, 1);
  EXPECT_NEAR(copy->transform()->Find("Head")->localPosition().y, 0.5f, 1e-5f);
  EXPECT_EQ(head->transform()->localPosition().y, 0.0f);
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPassIncludingLoopsAndTheStart) {
  GameObject* go = GameObject::Create("Key");
  Animator* a = Make(go, json::parse(R"({"states": [
    {"name": "Drop", "next": "Spin", "clip": {"length": 0.5, "tracks": [], "events": [[0, "Start"], [0.35, "Hit"]]}},
    {"name": "Spin", "loop": true, "clip": {"length": 0.4, "tracks": [], "events": [[0.1, "Tick"]]}}]})"));
  std::vector<std::string> got;
  a->onEvent.Add([&](const std::string& n) { got.push_back(n); });
  a->Play("Drop");
  // 0.3 s is short of the event at 0.35, but the one at time 0 has fired even though Play started
  // exactly on it.
  Frames(3);
  EXPECT_EQ(got, (std::vector<std::string>{"Start"}));
  Frames(1);  // 0.4 s: passed 0.35
  EXPECT_EQ(got, (std::vector<std::string>{"Start", "Hit"}));
  Frames(10);  // Spin from 0.5 s: 1.0 s of a 0.4 s loop, ticks at 0.1, 0.5, 0.9
  // The fourteen frames make 1.4 s: Drop takes 0.5 and Spin 0.9, so the third tick falls right at
  // the end of the last frame.
  EXPECT_EQ(std::count(got.begin(), got.end(), "Tick"), 3);
  EXPECT_EQ(std::count(got.begin(), got.end(), "Hit"), 1);

  LogCapture log;
  GameObject* bad = GameObject::Create("Bad");
  // The first event lacks a name and the second has text for a time. The report names the object,
  // the state and the index of the entry.
  Make(bad, json::parse(R"({"states": [{"name": "S", "clip": {"events": [[0.1], ["x", "y"]]}}]})"))->Play("S");
  EXPECT_EQ(log.Count("Animator on 'Bad' state 'S' clip/events/0: expected [time, \"name\"]"), 1);
}
