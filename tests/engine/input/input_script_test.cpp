// Scripted input: parsing, per-frame pointer state, world points, recording round trip.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/scene/GameObject.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Samples the pointer state during Update, as game code sees it.
class PointerProbe : public Component {
  PW_COMPONENT(PointerProbe)
 public:
  std::vector<std::string> seen;
  void Update() override {
    // One entry per frame, such as "2:down held 100,200": the frame number, the flags that are
    // set, then the position cut to whole pixels.
    std::string s = std::to_string(Time::frameCount) + ":";
    if (Input::GetMouseButtonDown(0)) s += "down ";
    if (Input::GetMouseButton(0)) s += "held ";
    if (Input::GetMouseButtonUp(0)) s += "up ";
    if (Input::GetKeyDown(Key::Q)) s += "Q ";
    Vec2 p = Input::mousePosition();
    s += std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    seen.push_back(s);
  }
};

class InputScriptTest : public testsupport::EngineTest {};

}  // namespace

// A tap presses on its own frame and releases on the next, so the tap on frame 7 needs an eighth
// step to show its release. Both events of frame 6 must be seen in the same Update, and a press
// counts as down and held at once.
TEST_F(InputScriptTest, EventsApplyOnTheirFramesAsGameCodeSeesThem) {
  std::string err;
  auto script = ScriptedInput::Parse(
      "# a comment\n"
      "2 tap 100 200\n"
      "4 down 10 20\n"
      "5 move 30 40   # dragging\n"
      "6 up 30 40\n"
      "6 key Q\n"
      "7 tap@world 1 2\n",
      &err);
  ASSERT_TRUE(script) << err;
  // Stands in for a camera: the world point (1, 2) becomes (100, 200), the position expected on
  // frame 7.
  Input::worldToScreen = [](Vec2 w) { return Vec2{w.x * 100, w.y * 100}; };
  auto* probe = GameObject::Create("probe")->AddComponent<PointerProbe>();
  Step(8, &*script);
  EXPECT_EQ(probe->seen,
            (std::vector<std::string>{"1:0,0", "2:down held 100,200", "3:up 100,200", "4:down held 10,20",
                                      "5:held 30,40", "6:up Q 30,40", "7:down held 100,200", "8:up 100,200"}));
}

TEST_F(InputScriptTest, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (Case c : {Case{"1 tap 1\n", "1: expected x y after 'tap'"}, Case{"\n0 tap 1 2\n", "2: frames count from 1"},
                 Case{"3 jump 1 2\n", "1: unknown event 'jump'"}, Case{"3 key NoSuchKey\n", "1: expected a key name"},
                 Case{"x tap 1 2\n", "1: expected a frame number"}}) {
    std::string err;
    EXPECT_FALSE(ScriptedInput::Parse(c.text, &err)) << c.text;
    EXPECT_EQ(err, c.error) << c.text;
  }
}

TEST_F(InputScriptTest, RecordingReplaysTheSameInput) {
  auto file = data_.path() / "rec.txt";
  {
    // The inner block ends the recorder's life before the file is loaded. It has to exist before
    // the first Feed call, since it notes events as they are fed.
    InputRecorder rec(file);
    Input::BeginFrame();
    ++Time::frameCount;  // the recorder stamps events with the frame being fed
    Input::FeedPointerDown({5, 6});
    Input::BeginFrame();
    ++Time::frameCount;
    Input::FeedPointerMove({7, 8});
    Input::FeedPointerUp({7, 8});
    Input::FeedKeyDown(Key::A);
  }
  std::string err;
  auto replay = ScriptedInput::LoadFile(file, &err);
  ASSERT_TRUE(replay) << err;
  // The press belongs to frame 1; the move, the release and the key all belong to frame 2 and keep
  // the order in which they were fed, so index 2 is the release.
  ASSERT_EQ(replay->events().size(), 4u);
  EXPECT_EQ(replay->events()[0].frame, 1);
  EXPECT_EQ(replay->events()[0].kind, "down");
  EXPECT_EQ(replay->events()[2].kind, "up");
  EXPECT_EQ(replay->events()[3].key, "A");
  EXPECT_FLOAT_EQ(replay->events()[2].v.x, 7);
}
