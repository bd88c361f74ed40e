// Component lifecycle order, find order and template cloning.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Checks the order in which component callbacks run, the order in which objects are found, and
// what cloning and template files do to fields and references. Probe appends its callbacks to this
// shared list, which the fixture empties before a test and OrderOfCallbacks empties again before
// each case, so that a list can be compared whole. Linker, Nested and Varying carry data instead:
// their Fields methods name what is read from a file or carried over to a clone. The tests build
// small trees of these, run frames with Step or copy them with Instantiate, and compare the
// outcome.
std::vector<std::string> g_events;

// Records every lifecycle call as "object:Event".
class Probe : public Component {
  PW_COMPONENT(Probe)
 public:
  // Runs after Update has recorded its own event, so whatever it causes is listed behind that
  // Update.
  std::function<void(Probe*)> onUpdate;
  // Reads the name at the moment of the call, so the object must still be reachable in OnDestroy
  // too.
  std::string tag() const { return gameObject()->name(); }
  void Awake() override { g_events.push_back(tag() + ":Awake"); }
  void OnEnable() override { g_events.push_back(tag() + ":OnEnable"); }
  void Start() override { g_events.push_back(tag() + ":Start"); }
  void Update() override {
    g_events.push_back(tag() + ":Update");
    if (onUpdate) onUpdate(this);
  }
  void LateUpdate() override { g_events.push_back(tag() + ":LateUpdate"); }
  void OnDisable() override { g_events.push_back(tag() + ":OnDisable"); }
  void OnDestroy() override { g_events.push_back(tag() + ":OnDestroy"); }
};
PW_REGISTER_COMPONENT(Probe)

// A component with fields and references, for clone and file tests.
class Linker : public Component {
  PW_COMPONENT(Linker)
 public:
  int count = 0;
  std::string label;
  Ref<GameObject> target;
  Probe* probe = nullptr;
  std::vector<Transform*> list;
  // The names given here are the keys of the JSON file as well. The type of the member decides
  // what a reference becomes: in Preb/Thing.json the same "@kid" yields the object for target, its
  // Probe for probe and its Transform for list.
  void Fields(FieldIO& f) override {
    f("count", count);
    f("label", label);
    f("target", target);
    f("probe", probe);
    f("list", list);
  }
};
PW_REGISTER_COMPONENT(Linker)

// Nested field lists, lists of them, a fixed array of references, a float JSON cannot hold and
// a callback (not data).
struct Part {
  float weight = 0;
  Ref<GameObject> at;
  void Fields(FieldIO& f) {
    f("weight", weight);
    f("at", at);
  }
};
class Nested : public Component {
  PW_COMPONENT(Nested)
 public:
  Part main;
  std::vector<Part> parts;
  std::array<Transform*, 2> ends{};
  float odd = 0;
  std::function<void()> onHit;
  // onHit is listed among the data on purpose of coverage: a clone must get through it without a
  // diagnostic and leave the copy's callback empty.
  void Fields(FieldIO& f) override {
    f("main", main);
    f("parts", parts);
    f("ends", ends);
    f("odd", odd);
    f("onHit", onHit);
  }
};
PW_REGISTER_COMPONENT(Nested)

// Lists "b" only while `more` (not a field) is set, which a new copy never is.
class Varying : public Component {
  PW_COMPONENT(Varying)
 public:
  bool more = false;
  int a = 1, b = 2;
  void Fields(FieldIO& f) override {
    // b comes before a, so the lists of source and copy differ from the first place on. Matched by
    // position, the copy's a would receive the source's b (4); matched by name it receives 3.
    if (more) f("b", b);
    f("a", a);
  }
};
PW_REGISTER_COMPONENT(Varying)

class LifecycleTest : public testsupport::EngineTest {
 protected:
  // The list is global and outlives a test, so it is emptied here, after the base class has
  // finished its own set-up.
  void SetUp() override {
    EngineTest::SetUp();
    g_events.clear();
  }
};

// On an object active in its tree, adding the Probe records Awake and OnEnable straight away,
// without a frame. Below an inactive parent it records nothing yet.
GameObject* MakeProbe(const std::string& name, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<Probe>();
  return go;
}

struct LifecycleCase {
  const char* name;
  // Receives the fixture as its base class. The cases cast it back to LifecycleTest, which holds
  // because the loop passes the running test itself.
  std::function<void(testsupport::EngineTest&)> run;
  std::vector<std::string> expected;
};

}  // namespace

TEST_F(LifecycleTest, OrderOfCallbacks) {
  // Each case starts from an empty scene; its events are compared in full.
  std::vector<LifecycleCase> cases = {
      {"create active then one frame",
       [](auto& t) {
         MakeProbe("A");
         static_cast<LifecycleTest&>(t).Step(1);
       },
       {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}},
      {"created inactive: nothing until activated, Awake once",
       [](auto& t) {
         GameObject* go = GameObject::Create("A");
         // Must come before AddComponent, or Awake and OnEnable would be recorded at once. The
         // frame that follows then adds nothing, and there is no Start in the expected list
         // because no frame runs after the activation.
         go->SetActive(false);
         go->AddComponent<Probe>();
         static_cast<LifecycleTest&>(t).Step(1);
         go->SetActive(true);
         go->SetActive(false);
         go->SetActive(true);
       },
       {"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable"}},
      {"parent deactivation reaches children",
       [](auto&) {
         GameObject* p = MakeProbe("P");
         MakeProbe("C", p->transform());
         // No frame runs in this case, so neither Start nor Update appears. Both switches reach
         // the parent's components before the child's.
         p->SetActive(false);
         p->SetActive(true);
       },
       {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:OnDisable", "C:OnDisable", "P:OnEnable", "C:OnEnable"}},
      {"inactive child stays asleep when its parent wakes",
       [](auto&) {
         GameObject* p = GameObject::Create("P");
         p->SetActive(false);
         GameObject* c = MakeProbe("C", p->transform());
         c->SetActive(false);
         // Records nothing, as C's own flag is still off; the next call gives both events.
         p->SetActive(true);
         c->SetActive(true);
       },
       {"C:Awake", "C:OnEnable"}},
      {"destroy during update: later objects skip the frame, OnDisable before OnDestroy at the end",
       [](auto& t) {
         GameObject* a = MakeProbe("A");
         GameObject* b = MakeProbe("B");
         static_cast<LifecycleTest&>(t).Step(1);
         // Drops the events of creation and of the first frame, leaving those of the frame in
         // which B is destroyed.
         g_events.clear();
         // Destroy takes effect in two stages: B gets no Update or LateUpdate any more in this
         // frame, but its OnDisable and OnDestroy follow only after A's LateUpdate.
         a->GetComponent<Probe>()->onUpdate = [b](Probe*) { GameObject::Destroy(b); };
         static_cast<LifecycleTest&>(t).Step(1);
         // Adds the result of the lookup to the same list, which shows that B can no longer be
         // found once the frame has returned.
         g_events.push_back(GameObject::Find("B") ? "B still there" : "B gone");
       },
       {"A:Update", "A:LateUpdate", "B:OnDisable", "B:OnDestroy", "B gone"}},
      {"component added during update starts next frame",
       [](auto& t) {
         GameObject* a = MakeProbe("A");
         // N wakes inside A's Update, so its Awake and OnEnable fall between A's Update and
         // LateUpdate. It has no part in the rest of that frame.
         a->GetComponent<Probe>()->onUpdate = [](Probe* self) {
           if (!GameObject::Find("N")) MakeProbe("N");
           self->onUpdate = nullptr;
         };
         // The second frame is needed to see N start. Its Start comes before A's Update, since
         // pending Starts run ahead of the updates.
         static_cast<LifecycleTest&>(t).Step(2);
       },
       {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "N:Awake", "N:OnEnable", "A:LateUpdate", "N:Start", "A:Update",
        "N:Update", "A:LateUpdate", "N:LateUpdate"}},
      {"disabled component: Awake only; enabling starts it",
       [](auto& t) {
         GameObject* go = GameObject::Create("A");
         // Keeps the Probe asleep until it has been disabled. On an active object it would have
         // been enabled as soon as it was added.
         go->SetActive(false);
         auto* p = go->AddComponent<Probe>();
         p->SetEnabled(false);
         go->SetActive(true);
         static_cast<LifecycleTest&>(t).Step(1);
         // Gives OnEnable without a second Awake; Start waits for the next frame.
         p->SetEnabled(true);
         static_cast<LifecycleTest&>(t).Step(1);
       },
       {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}},
      {"surviving objects update before the scene's",
       [](auto& t) {
         MakeProbe("Scene1");
         GameObject* s = MakeProbe("Survivor");
         // Scene1 was created first and wakes first, but from here on Survivor goes ahead of it in
         // Start, Update and LateUpdate.
         GameObject::DontDestroyOnLoad(s);
         static_cast<LifecycleTest&>(t).Step(1);
       },
       {"Scene1:Awake", "Scene1:OnEnable", "Survivor:Awake", "Survivor:OnEnable", "Survivor:Start", "Scene1:Start",
        "Survivor:Update", "Scene1:Update", "Survivor:LateUpdate", "Scene1:LateUpdate"}},
  };
  for (auto& c : cases) {
    // Reset comes before the clearing, so that anything the previous case's objects record while
    // they go is not counted in the next case.
    engine::SceneManager::Reset();
    g_events.clear();
    c.run(*this);
    EXPECT_EQ(g_events, c.expected) << c.name;
  }
}

TEST_F(LifecycleTest, FindReturnsActiveObjectsDepthFirst) {
  // Root1 { A { A1 }, B(inactive) { B1 } }, Root2 { C }
  GameObject* r1 = GameObject::Create("Root1");
  GameObject* a = MakeProbe("A", r1->transform());
  MakeProbe("A1", a->transform());
  GameObject* b = MakeProbe("B", r1->transform());
  MakeProbe("B1", b->transform());
  // Hides B1 as well, though its own flag stays on: an object counts as active only if its parents
  // are.
  b->SetActive(false);
  GameObject* r2 = GameObject::Create("Root2");
  MakeProbe("C", r2->transform());
  std::vector<std::string> names;
  for (Probe* p : FindObjectsOfType<Probe>()) names.push_back(p->gameObject()->name());
  // Going level by level would give A, C, A1 instead.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "C"}));
  EXPECT_EQ(GameObject::Find("B1"), nullptr);
  EXPECT_EQ(GameObject::Find("A1"), a->transform()->GetChild(0)->gameObject());
  // A name with slashes is looked up as a path from a root object.
  EXPECT_EQ(GameObject::Find("Root1/A/A1"), a->transform()->GetChild(0)->gameObject());
  // Sibling order is the order of queries.
  r1->transform()->SetAsLastSibling();
  EXPECT_EQ(FindObjectsOfType<Probe>().front()->gameObject()->name(), "C");
}

TEST_F(LifecycleTest, CloneRedirectsInternalReferencesAndKeepsExternalOnes) {
  // A root of its own, hence not part of the tree that is copied below.
  GameObject* outside = GameObject::Create("Outside");
  GameObject* root = GameObject::Create("Root");
  GameObject* child = MakeProbe("Child", root->transform());
  auto* link = root->AddComponent<Linker>();
  link->count = 7;
  link->label = "hello";
  link->target = outside;
  link->probe = child->GetComponent<Probe>();
  link->list = {child->transform(), outside->transform()};
  root->transform()->SetLocalPosition({1, 2, 0});

  GameObject* copy = GameObject::Instantiate(root);
  auto* l2 = copy->GetComponent<Linker>();
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->count, 7);
  EXPECT_EQ(l2->label, "hello");
  EXPECT_EQ(l2->target.Get(), outside);  // outside the copied tree: unchanged
  EXPECT_EQ(l2->probe, copy->transform()->GetChild(0)->gameObject()->GetComponent<Probe>());  // inside: the copy's
  ASSERT_EQ(l2->list.size(), 2u);
  EXPECT_EQ(l2->list[0], copy->transform()->GetChild(0));
  EXPECT_EQ(l2->list[1], outside->transform());
  EXPECT_EQ(copy->transform()->localPosition(), (Vec3{1, 2, 0}));
  // A Ref empties when its object dies.
  GameObject::DestroyImmediate(outside);
  EXPECT_FALSE(l2->target);
}

// Every component of a cloned tree writes the same fields as its source, references pointing at
// the same places of their own tree: transforms, pictures, masks, colliders, UI images, animators
// (a list of nested states) and components holding references, nested objects and lists of them.
TEST_F(LifecycleTest, ClonedComponentsCarryEveryField) {
  GameObject* outside = GameObject::Create("Outside");
  GameObject* root = GameObject::Create("Root");
  // A field lost in cloning shows up only where the source differs from a newly made component. A
  // field added to one of these types therefore needs a value here other than its default.
  root->transform()->SetLocalPosition({1.25f, -2, 0.5f});
  root->transform()->SetLocalRotation(33);
  root->transform()->SetLocalScale({2, 0.5f, 1});
  auto* sr = root->AddComponent<SpriteRenderer>();
  sr->color = {0.1f, 0.2f, 0.3f, 0.4f};
  sr->flipY = true;
  sr->drawMode = SpriteDrawMode::Sliced;
  sr->size = {3, 4};
  sr->sortingLayerName = "Plates";
  sr->sortingOrder = 7;
  sr->maskByCollider = true;
  sr->outline = {{{0, 0}, {1, 0}, {0.3f, 1}}, {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.1f, 0.2f}}};
  auto* mask = root->AddComponent<SpriteMask>();
  mask->frontSortingLayerName = "Front";
  mask->backSortingOrder = -3;
  mask->isCustomRangeActive = true;
  auto* circle = root->AddComponent<CircleCollider2D>();
  circle->isTrigger = true;
  circle->density = 2.5f;
  circle->friction = 0.7f;
  circle->bounciness = 0.1f;
  circle->offset = {0.2f, -0.3f};
  circle->radius = 0.35f;
  auto* anim = root->AddComponent<Animator>();
  AnimatorState open;
  open.name = "Open";
  open.clip = {{"length", 0.5}, {"tracks", nlohmann::json::array()}};
  open.loop = true;
  open.speed = 2;
  open.next = "Idle";
  // Filled in by position, so a change in the order of AnimatorState's members changes what these
  // values mean.
  anim->states = {open, AnimatorState{"Idle", {{"tracks", nlohmann::json::array()}}, nullptr, 1, ""}};
  anim->defaultState = "Idle";
  anim->speed = 0.5f;
  // The last argument makes this a UI object, on which the unchecked cast of its transform to
  // RectTransform on the next line relies.
  GameObject* ui = GameObject::Create("Ui", root->transform(), true);
  auto* rt = static_cast<RectTransform*>(ui->transform());
  rt->SetAnchorMin({0.1f, 0.2f});
  rt->SetAnchorMax({0.9f, 0.8f});
  rt->SetLocalRotation(-12);
  auto* img = ui->AddComponent<Image>();
  img->color = {1, 0.5f, 0.25f, 0.75f};
  img->raycastTarget = false;
  img->type = ImageType::Filled;
  img->fillOrigin = 2;
  img->fillClockwise = false;
  img->SetFillAmount(0.4f);
  GameObject* kid = MakeProbe("Kid", ui->transform());
  auto* link = kid->AddComponent<Linker>();
  link->count = 4;
  link->label = "four";
  link->target = root;
  link->probe = kid->GetComponent<Probe>();
  // One entry inside the copied tree, one outside it and one null: the copy must redirect the
  // first, keep the second and leave the third empty in its place.
  link->list = {ui->transform(), outside->transform(), nullptr};
  auto* nest = root->AddComponent<Nested>();
  nest->main = {0.5f, ui};
  nest->parts = {{1.5f, kid}, {2.5f, outside}};
  nest->ends = {kid->transform(), outside->transform()};
  nest->odd = std::numeric_limits<float>::quiet_NaN();
  // Set to something, so that finding it empty in the copy means it was left out.
  nest->onHit = [] {};

  // Starts only now, so that the check below covers what Instantiate reports and not the building
  // of the tree.
  LogCapture log;
  GameObject* copy = GameObject::Instantiate(root);
  ASSERT_NE(copy, nullptr);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  // A std::function, so that it can call itself for the children. A failed ASSERT inside it leaves
  // only the current call, not the test, but the size checks still keep the indices below them in
  // range.
  std::function<void(GameObject*, GameObject*)> compare = [&](GameObject* a, GameObject* b) {
    ASSERT_EQ(a->components().size(), b->components().size()) << a->name();
    for (size_t i = 0; i < a->components().size(); ++i) {
      Component* ca = a->components()[i].get();
      Component* cb = b->components()[i].get();
      EXPECT_NE(ca, cb);
      EXPECT_STREQ(ca->TypeName(), cb->TypeName());
      // As text: a NaN is unequal to itself, and is checked below.
      EXPECT_EQ(testsupport::FieldsInTree(ca, root).dump(), testsupport::FieldsInTree(cb, copy).dump())
          << a->name() << "/" << ca->TypeName();
    }
    ASSERT_EQ(a->children().size(), b->children().size()) << a->name();
    for (size_t i = 0; i < a->children().size(); ++i) compare(a->children()[i].get(), b->children()[i].get());
  };
  compare(root, copy);
  GameObject* uiCopy = copy->transform()->GetChild(0)->gameObject();
  // World positions are compared as well as fields, since they depend on the parents' values and
  // not just on the object's own.
  EXPECT_EQ(copy->transform()->position(), root->transform()->position());
  EXPECT_EQ(uiCopy->transform()->position(), ui->transform()->position());
  auto* nestCopy = copy->GetComponent<Nested>();
  EXPECT_EQ(nestCopy->parts.at(0).at.Get(), uiCopy->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(nestCopy->parts.at(1).at.Get(), outside);
  EXPECT_TRUE(std::isnan(nestCopy->odd)) << "a value JSON cannot hold is copied as it is";
  EXPECT_FALSE(nestCopy->onHit) << "callbacks are not data";
}

// A type whose field list depends on more than its fields (here a flag set by code) cannot be
// matched value by value; it is still copied, by name.
TEST_F(LifecycleTest, FieldListsThatDifferAreCopiedByName) {
  for (bool more : {false, true}) {
    GameObject* root = GameObject::Create("Root");
    auto* v = root->AddComponent<Varying>();
    // With more unset, neither side lists b; with it set, only the source does. In both rounds the
    // copy's b therefore stays at 2.
    v->more = more;
    v->a = 3;
    v->b = 4;
    LogCapture log;
    auto* c = GameObject::Instantiate(root)->GetComponent<Varying>();
    EXPECT_EQ(c->a, 3) << more;
    EXPECT_EQ(c->b, 2) << "not listed by the copy: left as made" << more;
    EXPECT_TRUE(log.Lines().empty()) << more;
  }
}

TEST_F(LifecycleTest, TemplateFileWithReferencesLoadsAndClones) {
  WriteResource("Preb/Thing.json", R"({
    "name": "Thing", "components": [{"type": "Linker", "count": 3, "target": "@kid", "probe": "@kid", "list": ["@kid"]}],
    "children": [{"id": "kid", "name": "Kid", "position": [0.5, 0, 0], "components": [{"type": "Probe"}]}]
  })");
  GameObject* proto = Resources::Load("Preb/Thing");
  ASSERT_NE(proto, nullptr);
  EXPECT_TRUE(g_events.empty()) << "a template's objects are never live";
  // Two copies of one template, to show that each one's references lead to its own Kid and not to
  // the template's or the other copy's.
  GameObject* a = Resources::Instantiate("Preb/Thing");
  GameObject* b = Resources::Instantiate("Preb/Thing");
  ASSERT_TRUE(a && b);
  auto* la = a->GetComponent<Linker>();
  auto* lb = b->GetComponent<Linker>();
  EXPECT_EQ(la->count, 3);
  EXPECT_EQ(la->target.Get(), a->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(lb->probe, b->transform()->GetChild(0)->gameObject()->GetComponent<Probe>());
  EXPECT_EQ(la->list.at(0), a->transform()->GetChild(0));
  // Only Kid carries a Probe, so there is one pair for each copy, and no Start because no frame
  // has run.
  EXPECT_EQ((std::vector<std::string>{"Kid:Awake", "Kid:OnEnable", "Kid:Awake", "Kid:OnEnable"}), g_events);
}

TEST_F(LifecycleTest, BadFilesAreReportedWithTheirPlace) {
  WriteResource("Preb/Bad.json",
                R"({"name": "Bad", "components": [{"type": "Linker", "count": "three"}, {"type": "Nope"}]})");
  WriteResource("Preb/Broken.json", R"({"name": )");
  LogCapture log;
  GameObject* bad = Resources::Load("Preb/Bad");
  // A wrong field or an unknown component type does not fail the load: the object is still
  // returned, with the fault logged. Text that is not valid JSON gives null instead, as checked
  // further down.
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->GetComponent<Linker>()->count, 0) << "a wrong value leaves the default";
  // A diagnostic begins with the full path of the file, then "#" and the JSON pointer to the
  // value; components/0 is the Linker and components/1 the unknown type.
  EXPECT_TRUE(
      log.ContainsPrefix((content_.path() / "resources/Preb/Bad.json").string() + "#/components/0/count: expected"));
  EXPECT_TRUE(log.ContainsPrefix((content_.path() / "resources/Preb/Bad.json").string() +
                                 "#/components/1/type: unknown component type 'Nope'"));
  EXPECT_EQ(Resources::Load("Preb/Broken"), nullptr);
  EXPECT_TRUE(log.ContainsPrefix((content_.path() / "resources/Preb/Broken.json").string() + ": invalid JSON"));
  EXPECT_EQ(Resources::Load("Preb/Missing"), nullptr);
  // A path that climbs out of the resources directory gives null, like a file that does not exist.
  EXPECT_EQ(Resources::Load("../outside"), nullptr);
}
