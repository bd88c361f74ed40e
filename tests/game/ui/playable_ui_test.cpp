// The sound manager's play types, switches and volumes; the press-feedback button driven by
// real pointer events; the one-second notices; the safe-area fitters, the scaler rule and the
// full-screen sprite.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/NativeBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/fixtures/shell/ShellTestEnv.h"
#include "game/platform/AdsManager.h"
#include "game/platform/FakePhone.h"
#include "game/ui/Notification.h"
#include "game/ui/RippleButton.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UIUtilities.h"

using namespace game;

namespace {

std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
  return engine::AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(44100 * seconds), 0.1f));
}

class SoundTest : public shelltest::ShellTest {
 protected:
  // A manager with short clips of known length (no synthesis), started by one frame.
  SoundManager* Make() {
    auto* go = engine::GameObject::Create("SoundManager");
    SoundManager* s = go->AddComponent<SoundManager>();
    s->synthesizeMissing = false;
    s->mScrewUp = Clip("ScewUp", 0.5f);
    s->mBtnClick = Clip("ButtonClick", 0.1f);
    s->mWin = Clip("Win", 0.5f);
    s->mBG1 = Clip("Music0", 5);
    s->mBG3 = Clip("Music2", 5);
    Frames(1);
    return s;
  }
};

// Two screw sounds at once: the second overlaps on a pooled copy that returns after the
// clip's length and is reused; a click while an effect sounds is dropped; switched off,
// nothing plays and the music goes on.
TEST_F(SoundTest, PlayTypesOverlapDropAndSwitchOff) {
  SoundManager* s = Make();
  s->PlayAudioClip("ScewUp");
  EXPECT_TRUE(s->soundEffect->isPlaying());
  EXPECT_EQ(s->pool()->size(), 0);
  s->PlayAudioClip("ScewUp");
  EXPECT_EQ(s->pool()->size(), 1) << "the second plays on a pooled copy";
  EXPECT_EQ(s->pool()->idleCount(), 0);
  s->PlayAudioClip("ButtonClick");
  EXPECT_EQ(s->playedClips, (std::vector<std::string>{"ScewUp", "ScewUp"})) << "Single is dropped while playing";
  Frames(35);  // 0.58 s: both screw sounds are over
  EXPECT_EQ(s->pool()->idleCount(), 1) << "the copy is back after the clip's length";
  EXPECT_FALSE(s->soundEffect->isPlaying());
  s->PlayAudioClip("ButtonClick");
  EXPECT_EQ(s->playedClips.back(), "ButtonClick") << "plays once the channel is quiet";
  s->PlayAudioClip("Win");  // the click still sounds: onto the idle copy
  EXPECT_EQ(s->pool()->size(), 1) << "the idle copy is reused";
  EXPECT_EQ(s->pool()->idleCount(), 0);

  s->PlayAudioClip("NoSuchEffect");
  s->PlayAudioClip("");
  EXPECT_EQ(s->playedClips.size(), 4u);

  s->PlayMusicMainMenu(0);
  Frames(40);
  s->SetSoundEffectEnable(0);
  s->PlayAudioClip("Win");
  s->PlayAudioClip("ScewUp");
  EXPECT_EQ(s->playedClips.size(), 4u);
  EXPECT_FALSE(s->soundEffect->isPlaying());
  EXPECT_TRUE(s->backgroundMusic->isPlaying()) << "music is not an effect";
  EXPECT_EQ(engine::Prefs::GetInt("SoundEffectEnable1", 1), 0);
}

// Track choice, the same index doing nothing (even paused), music off pausing and on
// restarting the track from its beginning.
TEST_F(SoundTest, MusicTracksAndSwitch) {
  SoundManager* s = Make();
  s->PlayMusicMainMenu(2);
  EXPECT_EQ(s->backgroundMusic->clip, s->mBG3);
  EXPECT_TRUE(s->backgroundMusic->isPlaying());
  EXPECT_EQ(s->musicStarts, 1);
  Frames(60);
  s->SetBackgroundMusicEnable(0);
  EXPECT_FALSE(s->backgroundMusic->isPlaying());
  EXPECT_TRUE(s->backgroundMusic->isPaused());
  s->PlayMusicMainMenu(2);
  EXPECT_FALSE(s->backgroundMusic->isPlaying()) << "the chosen index again does nothing";
  s->SetBackgroundMusicEnable(1);
  EXPECT_TRUE(s->backgroundMusic->isPlaying());
  EXPECT_EQ(s->musicStarts, 2);
  EXPECT_LT(s->backgroundMusic->time(), 0.05f) << "restarts from its beginning";
  s->PlayMusicMainMenu(0);
  EXPECT_EQ(s->backgroundMusic->clip, s->mBG1);
  EXPECT_EQ(s->currBg, 0);
  EXPECT_EQ(s->musicStarts, 3);
}

// Whatever was stored, every start leaves the effect volumes at 0.7; the music gets "VolumeMusic".
TEST_F(SoundTest, StartSetsTheFixedEffectMix) {
  engine::Prefs::SetFloat("VolumeMusic", 0.4f);
  engine::Prefs::SetFloat("VolumeSound", 0.2f);
  engine::Prefs::SetFloat("SoundEffectVolume", 0.3f);
  SoundManager* s = Make();
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("VolumeSound"), 0.7f);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SoundEffectVolume"), 0.7f);
  EXPECT_FLOAT_EQ(s->soundEffect->volume, 0.7f);
  EXPECT_FLOAT_EQ(s->backgroundMusic->volume, 0.4f);
  s->SetBackgroundVolume(3);
  EXPECT_FLOAT_EQ(s->BackgroundVolume(), 1) << "clamped";
  s->SetVibrationEnable(0);
  EXPECT_EQ(s->VibrationEnable(), 0);
}

// ---------------------------------------------------------------- RippleButton

class RippleTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine::Device::SetScreenSize(1080, 1920);
    auto* canvas = engine::GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    sound = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    sound->synthesizeMissing = false;
    sound->mBtnClick = Clip("ButtonClick", 0.05f);
    go = engine::GameObject::Create("Btn", canvas->transform(), true);
    go->rectTransform()->SetSizeDelta({300, 300});
    go->AddComponent<engine::Image>();
    button = go->AddComponent<engine::Button>();
    ripple = go->AddComponent<RippleButton>();
    ripple->onClick.Add([this] { ++clicks; });
    Step();
  }
  void Step() {
    engine::Input::BeginFrame();
    script.Apply(frame);
    engine::Runtime::Frame(1 / 60.f);
    ++frame;
  }
  // Press in the middle of the screen, hold for `held` frames, release.
  void Press(int held) {
    script.Add({frame, "down", false, {540, 960, 0}, {}});
    script.Add({frame + held, "up", false, {540, 960, 0}, {}});
    for (int i = 0; i <= held; ++i) Step();
  }
  int Clicks() const {
    return static_cast<int>(std::count(sound->playedClips.begin(), sound->playedClips.end(), "ButtonClick"));
  }

  engine::ScriptedInput script;
  long frame = 1;
  SoundManager* sound = nullptr;
  engine::GameObject* go = nullptr;
  engine::Button* button = nullptr;
  RippleButton* ripple = nullptr;
  int clicks = 0;
};

TEST_F(RippleTest, PressGrowsClicksOnceAndDisabledDoesNothing) {
  // Held 10 frames: grows to 1.2 within 0.1 s, plays the click, runs onClick, snaps back.
  script.Add({frame, "down", false, {540, 960, 0}, {}});
  Step();
  EXPECT_EQ(Clicks(), 1);
  EXPECT_TRUE(ripple->IsGrowing());
  for (int i = 0; i < 8; ++i) Step();
  EXPECT_NEAR(go->transform()->localScale().x, 1.2f, 1e-4f);
  EXPECT_FALSE(ripple->IsGrowing());
  script.Add({frame, "up", false, {540, 960, 0}, {}});
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);

  // Released early: back to the base scale at once.
  Press(2);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);
  EXPECT_EQ(clicks, 2);

  // invokeOnce: the next clicks do nothing until the object is activated again.
  ripple->invokeOnce = true;
  ripple->ResetInvokeState();
  Press(1);
  Press(1);
  EXPECT_EQ(clicks, 3);
  go->SetActive(false);
  go->SetActive(true);
  Press(1);
  EXPECT_EQ(clicks, 4);

  // Disabled: no sound, no growth, no click.
  ripple->invokeOnce = false;
  button->interactable = false;
  int sounds = Clicks();
  script.Add({frame, "down", false, {540, 960, 0}, {}});
  Step();
  Step();
  EXPECT_FALSE(ripple->IsGrowing());
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);
  script.Add({frame, "up", false, {540, 960, 0}, {}});
  Step();
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(Clicks(), sounds);
}

// ---------------------------------------------------------------- Notification

TEST_F(RippleTest, NoticesLiveOneSecondEach) {
  auto* root = engine::GameObject::Create("Notification", nullptr, true);
  auto* tmpl = engine::GameObject::Create("Notice", root->transform(), true);
  auto* label = tmpl->AddComponent<engine::Text>();
  Notification* n = root->AddComponent<Notification>();
  n->transNotif = root->transform();
  n->objNotif = tmpl;
  n->txtNotif = label;
  Step();
  EXPECT_FALSE(tmpl->activeSelf());
  auto live = [&] {
    int c = 0;
    for (int i = 0; i < root->transform()->childCount(); ++i)
      c += root->transform()->GetChild(i)->gameObject()->activeSelf();
    return c;
  };
  n->Init("first");
  for (int i = 0; i < 30; ++i) Step();  // 0.5 s
  n->Init("second");
  EXPECT_EQ(live(), 2);
  EXPECT_EQ(root->transform()->GetChild(2)->gameObject()->GetComponent<engine::Text>()->text(), "second");
  for (int i = 0; i < 32; ++i) Step();  // the first is past 1 s
  EXPECT_EQ(live(), 1);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_EQ(live(), 0);
}

// ---------------------------------------------------------------- fitters

TEST_F(RippleTest, SafeAreaFittersScalerRuleAndFullScreenSprite) {
  struct Case {
    bool twoSide, changeHigh, top;
    engine::Vec2 size, pos, offMin, offMax;  // expected change
  } cases[] = {
      {true, true, false, {50, 120}, {0, 0}, {}, {}}, {true, false, false, {0, -170}, {0, 35}, {0, 120}, {0, -50}},
      {false, true, false, {0, 120}, {}, {}, {}},     {false, true, true, {0, -50}, {}, {}, {}},
      {false, false, false, {}, {0, 120}, {}, {}},    {false, false, true, {}, {0, -50}, {}, {}},
  };
  SafeInsets in{50, 120};
  for (auto& c : cases) {
    auto* e = engine::GameObject::Create("E", go->transform(), true);
    auto* r = e->rectTransform();
    r->SetSizeDelta({200, 400});
    r->SetAnchoredPosition({10, 20});
    SafeAreaUI* f = e->AddComponent<SafeAreaUI>();
    f->isTwoSide = c.twoSide, f->isChangeWithHigh = c.changeHigh, f->isTop = c.top;
    engine::Vec2 min0 = r->offsetMin(), max0 = r->offsetMax();
    f->Fit({});
    EXPECT_EQ(r->sizeDelta().y, 400) << "no insets, no change";
    f->Fit(in);
    SCOPED_TRACE(testing::Message() << c.twoSide << c.changeHigh << c.top);
    EXPECT_FLOAT_EQ(r->sizeDelta().x, 200 + c.size.x);
    EXPECT_FLOAT_EQ(r->sizeDelta().y, 400 + c.size.y);
    EXPECT_FLOAT_EQ(r->anchoredPosition().y, 20 + c.pos.y);
    if (c.twoSide && !c.changeHigh) {
      EXPECT_FLOAT_EQ(r->offsetMin().y, min0.y + c.offMin.y);
      EXPECT_FLOAT_EQ(r->offsetMax().y, max0.y + c.offMax.y);
    }
  }

  auto* panels = engine::GameObject::Create("Panels", go->transform(), true);
  auto* top = engine::GameObject::Create("Top", panels->transform(), true)->rectTransform();
  auto* down = engine::GameObject::Create("Down", panels->transform(), true)->rectTransform();
  top->SetSizeDelta({300, 10});
  down->SetSizeDelta({300, 10});
  auto* ps = panels->AddComponent<PanelsSafeArea>();
  ps->Top = top;
  ps->Down = down;
  ps->Fit(in);
  EXPECT_FLOAT_EQ(top->rect().height, 50);
  EXPECT_FLOAT_EQ(down->rect().height, 120);
  EXPECT_FLOAT_EQ(down->rect().width, 300);

  struct Screen {
    int w, h;
    float match;
  } screens[] = {{1080, 2400, 0}, {1600, 1920, 1}, {1080, 1920, 1}};
  for (auto& sc : screens) {
    engine::Device::SetScreenSize(sc.w, sc.h);
    auto* cgo = engine::GameObject::Create("C", nullptr, true);
    auto* canvas = cgo->AddComponent<engine::Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    auto* cc = cgo->AddComponent<CanvasController>();
    cc->canvasScaler = canvas;
    cc->Apply();
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, sc.match) << sc.w << "x" << sc.h;
  }

  engine::Device::SetScreenSize(1080, 2400);
  auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  cam->orthographicSize = 12;
  auto* bg = engine::GameObject::Create("BG");
  auto* sr = bg->AddComponent<engine::SpriteRenderer>();
  sr->sprite = engine::Sprite::Create("bg", {1080, 1920}, 100, {0.5f, 0.5f});
  auto* fs = bg->AddComponent<FullScreenSprite>();
  Step();
  EXPECT_NEAR(bg->transform()->localScale().x, 2 * 12 * 1080.f / 2400 / 10.8f, 1e-4f);
  EXPECT_NEAR(bg->transform()->localScale().y, 24 / 19.2f, 1e-4f);
  cam->orthographicSize = 10;
  GameAction::ActionStartToPlay.Invoke();
  EXPECT_NEAR(bg->transform()->localScale().y, 20 / 19.2f, 1e-4f) << "refitted at a level start";
  (void)fs;

  engine::LogCapture log;
  engine::GameObject::Create("Bare")->AddComponent<FullScreenSprite>()->Init();
  EXPECT_TRUE(log.ContainsPrefix("[FullScreenSprite] Bare"));
}

// The device's insets are screen pixels; the fitters move UI in canvas units. On a screen
// narrower than the reference (a 390-pixel-wide phone page: 0.36 pixels per unit) the
// pixels are converted, so a 47-pixel notch moves the top bar by 47 pixels, not 17.
TEST_F(RippleTest, SafeAreaInsetsAreConvertedToCanvasUnits) {
  struct Restore {
    ~Restore() { engine::Device::SetInsets({}); }
  } restore;
  engine::Device::SetScreenSize(390, 844);
  engine::Device::SetInsets({47, 34, 0, 0});
  auto* cgo = engine::GameObject::Create("Phone", nullptr, true);
  auto* canvas = cgo->AddComponent<engine::Canvas>();
  canvas->matchWidthOrHeight = 0;  // width: 390 / 1080 pixels per unit
  auto* bar = engine::GameObject::Create("Bar", cgo->transform(), true);
  SafeInsets units = SafeInsets::InCanvasUnits(bar->AddComponent<SafeAreaUI>());
  EXPECT_NEAR(units.top, 47 * 1080.f / 390, 0.01f);
  EXPECT_NEAR(units.bottom, 34 * 1080.f / 390, 0.01f);
  // Outside any canvas the pixels stand.
  SafeInsets bare = SafeInsets::InCanvasUnits(engine::GameObject::Create("Loose")->AddComponent<SafeAreaUI>());
  EXPECT_FLOAT_EQ(bare.top, 47);
}

// A banner that appears or hides after the screens were placed moves what is already fitted,
// by the difference only (fitting twice must not add the banner twice), and the filler panel
// follows; a change in the canvas's scale (a resized window) counts as a change too.
TEST_F(RippleTest, FittersFollowABannerThatComesAndGoes) {
  auto phone = std::make_shared<platformtest::FakePhone>();
  engine::NativeBridge::Install(phone);
  engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
  engine::Transform* canvas = go->transform()->parent();
  auto* bar = engine::GameObject::Create("Boosters", canvas, true);
  bar->rectTransform()->SetAnchoredPosition({0, 100});
  bar->AddComponent<SafeAreaUI>();
  auto* tall = engine::GameObject::Create("List", canvas, true);
  tall->rectTransform()->SetSizeDelta({500, 1000});
  auto* grow = tall->AddComponent<SafeAreaUI>();
  grow->isChangeWithHigh = true;
  auto* panels = engine::GameObject::Create("Panels", canvas, true);
  auto* down = engine::GameObject::Create("Down", panels->transform(), true)->rectTransform();
  down->SetSizeDelta({300, 0});
  panels->AddComponent<PanelsSafeArea>()->Down = down;

  Step();
  EXPECT_FLOAT_EQ(bar->rectTransform()->anchoredPosition().y, 100) << "no banner yet";
  struct Phase {
    int bannerPixels;
    float barY, listHeight, panel;
  } phases[] = {{150, 250, 1150, 150}, {150, 250, 1150, 150}, {0, 100, 1000, 0}, {75, 175, 1075, 75}};
  for (const Phase& p : phases) {
    phone->bannerHeight = p.bannerPixels;
    Step();
    Step();
    SCOPED_TRACE(p.bannerPixels);
    EXPECT_FLOAT_EQ(bar->rectTransform()->anchoredPosition().y, p.barY);
    EXPECT_FLOAT_EQ(tall->rectTransform()->sizeDelta().y, p.listHeight);
    EXPECT_FLOAT_EQ(down->rect().height, p.panel);
  }
  // Half the pixels per unit: the same 75-pixel banner is 150 units.
  engine::Device::SetScreenSize(540, 960);
  Step();
  Step();
  EXPECT_FLOAT_EQ(bar->rectTransform()->anchoredPosition().y, 250);
  EXPECT_FLOAT_EQ(down->rect().height, 150);
  engine::NativeBridge::Install(nullptr);
}

}  // namespace
