/*
 * Draws the home tab: the level map, the play button and the leaderboard. ScreenHome::Init binds
 * the controls once and loads the map, which paints its nodes from the saved levelUI and level.
 * When the two differ, the map queues a walk that Update drives through actionUpdate; its end
 * repaints both nodes and lets the queue go on. Scrolling is asked for with Reveal and carried out
 * in LateUpdate, where the drawn nodes are measured in screen pixels against the bars. While
 * actionUpdate is set, OnPlay ignores the play button.
 */
#include "game/screens/ScreenHome.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardShell.h"
#include "game/board/BoardTypes.h"
#include "game/core/GameAction.h"
#include "game/core/QueueAction.h"
#include "game/data/Data.h"
#include "game/data/DataLeaderBoard.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataRewad.h"
#include "game/data/DataShop.h"
#include "game/platform/GameHelper.h"
#include "game/screens/HomePopups.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/ui/GameText.h"

namespace game {

PW_REGISTER_COMPONENT(NodeLevel)
PW_REGISTER_COMPONENT(Island)
PW_REGISTER_COMPONENT(TreeLevel)
PW_REGISTER_COMPONENT(UILeaderBoard)
PW_REGISTER_COMPONENT(ScreenHome)

namespace {

DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

void SetShown(const engine::Ref<engine::Transform>& t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}

constexpr int kLands = 10;

// A vertical extent on the screen, in pixels (y up).
struct Span {
  // The limits start inverted, which marks the span as empty; the first Add then sets both of them
  // to its value.
  float lo = 1e30f, hi = -1e30f;
  bool empty() const { return lo > hi; }
  void Add(float y) { lo = std::min(lo, y), hi = std::max(hi, y); }
  void Add(const Span& s) {
    // Adding an empty span's limits would stretch this one to 1e30, so it is skipped.
    if (!s.empty()) Add(s.lo), Add(s.hi);
  }
  Span Shifted(float dy) const { return empty() ? *this : Span{lo + dy, hi + dy}; }
};

float ScreenY(const engine::Transform* t, engine::Vec2 world) {
  engine::Canvas* canvas = t->gameObject()->GetComponentInParent<engine::Canvas>();
  // Without a canvas the world height is taken as it is.
  return canvas ? canvas->WorldToScreenPoint(world).y : world.y;
}

Span RectSpan(const engine::RectTransform* rt) {
  Span s;
  engine::Vec2 k[4];
  rt->GetWorldCorners(k);
  for (auto& p : k) s.Add(ScreenY(rt, p));
  return s;
}

// What is drawn of an object and its children: the shown pictures.
Span DrawnSpan(const engine::Transform* root) {
  Span s;
  // Hidden pictures do not count, so a node's span depends on the state it was last loaded with.
  // With no picture showing, the result stays empty.
  for (engine::Image* img : root->gameObject()->GetComponentsInChildren<engine::Image>())
    if (img->enabled() && img->gameObject()->activeInHierarchy()) s.Add(RectSpan(img->rectTransform()));
  return s;
}

// A level's node with the character standing on it (the character where it stands now, moved
// onto the node).
Span LevelSpan(const TreeLevel& map, int lv) {
  Span s;
  NodeLevel* node = map.NodeOf(lv);
  if (!node) return s;
  s.Add(DrawnSpan(node->transform()));
  if (engine::Transform* ch = map.character.Get()) {
    // A node at height 900 and a character at 400 give dy = 500, so a character drawn from 380 to
    // 520 counts as 880 to 1020.
    float dy = ScreenY(node->transform(), node->transform()->position().xy()) - ScreenY(ch, ch->position().xy());
    s.Add(DrawnSpan(ch).Shifted(dy));
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- NodeLevel

void NodeLevel::Fields(engine::FieldIO& f) {
  f("transReward", transReward);
  f("transLock", transLock);
  f("transDone", transDone);
  f("transCurr", transCurr);
  f("txtLevel", txtLevel);
}

void NodeLevel::Load(int level, TypeNode s) {
  lv = level;
  state = s;
  if (txtLevel) txtLevel->SetText(std::to_string(lv));
  // Levels 5, 10, 15 and so on carry a chest, which disappears once the level is done.
  bool chest = lv % 5 == 0;
  SetShown(transReward, s != TypeNode::Done && chest);
  SetShown(transLock, s == TypeNode::Lock);
  SetShown(transDone, s == TypeNode::Done);
  SetShown(transCurr, s == TypeNode::Curr);
  // A locked node hides its number. The text is set anyway, and a later Load in another state
  // shows it.
  if (txtLevel) txtLevel->gameObject()->SetActive(s != TypeNode::Lock);
}

// ---------------------------------------------------------------- Island

int Island::Id() const {
  const std::string& n = gameObject()->name();
  int v = -1;
  // The whole name must be a number: "7" gives 7, while "7a", "Land7" and an empty name give -1.
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
  return ec == std::errc() && end == n.data() + n.size() ? v : -1;
}

// ---------------------------------------------------------------- TreeLevel

void TreeLevel::Fields(engine::FieldIO& f) {
  f("character", character);
  f("anim", anim);
  // The key "animCurve" fills the raw points; the curve used by the walk is built from them in
  // Awake.
  f("animCurve", animCurveKeys);
  f("scrollRect", scrollRect);
  f("contentPanel", contentPanel);
  f("covers", covers);
}

void TreeLevel::Awake() {
  std::vector<std::pair<float, float>> pts;
  for (auto& k : animCurveKeys) pts.emplace_back(k.x, k.y);
  // A curve needs two points; with fewer, a plain ease from (0, 0) to (1, 1) is used.
  animCurve = pts.size() >= 2 ? engine::AnimationCurve::FromPoints(pts, engine::TangentMode::Smooth)
                              : engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Clear of the phone's bottom edge (home bar, rounded corners).
  if (auto* rt = gameObject()->rectTransform())
    rt->SetAnchoredPosition(rt->anchoredPosition() + engine::Vec2{0, GameHelper::GetBottomSafeArea()});
}

void TreeLevel::OnDestroy() { subSkin_.Reset(); }

// Just stores the request, and a later call replaces it. LateUpdate measures after the frame's
// Update calls have moved things.
void TreeLevel::Reveal(int a, int b) { reveal_ = {a, b}; }

void TreeLevel::LateUpdate() {
  if (!reveal_.empty()) ApplyReveal();
}

void TreeLevel::ApplyReveal() {
  // The request is taken out before the checks, so it is tried once; if the map has no view or
  // nodes yet, it is dropped and not kept for the next frame.
  std::vector<int> levels = std::move(reveal_);
  reveal_.clear();
  auto* view = gameObject()->rectTransform();
  if (!view || !scrollRect || !contentPanel || AllNodeLevel.empty()) return;
  engine::Canvas::ForceUpdateCanvases();

  // Screen pixels per map unit, up the view.
  float k = ScreenY(view, view->TransformPoint({0, 100})) - ScreenY(view, view->TransformPoint({0, 0}));
  k /= 100;
  if (k <= 0) return;

  // The free band: the view within the screen, less the covers on either side and the spare.
  Span viewSpan = RectSpan(view);
  Span band{std::max(viewSpan.lo, 0.0f), std::min(viewSpan.hi, static_cast<float>(engine::Device::screenHeight()))};
  // Taken before any cover is applied, so the order of the covers does not change which side they
  // count for.
  float middle = (band.lo + band.hi) / 2;
  for (auto& cover : covers) {
    engine::RectTransform* c = cover.Get();
    if (!c || !c->gameObject()->activeInHierarchy()) continue;
    Span cs = RectSpan(c);
    // A cover whose centre lies below the middle raises the lower limit, and another lowers the
    // upper one. In a view from 0 to 1920, bars at 0 to 200 and 1770 to 1920 leave 200 to 1770,
    // before kClearance is taken off both ends.
    if ((cs.lo + cs.hi) / 2 < middle)
      band.lo = std::max(band.lo, cs.hi);
    else
      band.hi = std::min(band.hi, cs.lo);
  }
  band.lo += kClearance * k;
  band.hi -= kClearance * k;

  // Scroll limits: the content's ends may come off the view's edges by as much as the first
  // and the last level need to clear the band.
  if (engine::RectTransform* port = scrollRect->viewport.Get()) {
    Span content = RectSpan(contentPanel.Get());
    Span first = LevelSpan(*this, 1), last = LevelSpan(*this, static_cast<int>(AllNodeLevel.size()));
    // The bracket is where the first level would start with the content's bottom on the view's
    // bottom. If that is 120 pixels and the band starts at 240, below is 120, or 80 units at k =
    // 1.5. The line after it does the same for the last level at the top.
    float below = first.empty() ? 0 : std::max(0.0f, band.lo - (viewSpan.lo + first.lo - content.lo));
    float above = last.empty() ? 0 : std::max(0.0f, (viewSpan.hi - (content.hi - last.hi)) - band.hi);
    port->SetAnchors({0, 0}, {1, 1});
    // Offsets are in map units, hence the division by k; the upper one is negative because it
    // pulls the viewport's top edge down.
    port->SetOffsetMin({0, below / k});
    port->SetOffsetMax({0, -above / k});
  }

  Span want;
  // The levels are measured after the viewport has changed, since that may have moved the content.
  // A level without a node adds nothing.
  for (int lv : levels) want.Add(LevelSpan(*this, lv));
  float dy = 0;  // screen pixels
  if (!want.empty()) {
    if (want.lo < band.lo)
      dy = band.lo - want.lo;
    else if (want.hi > band.hi)
      dy = std::max(band.hi - want.hi, band.lo - want.lo);
  }
  engine::Vec2 pos = contentPanel->anchoredPosition() + engine::Vec2{0, dy / k};
  contentPanel->SetAnchoredPosition(pos);
  engine::Canvas::ForceUpdateCanvases();
  // After the rebuild, the scroll view's own correction for zero movement is added, which brings
  // the content back within its limits. Stopping the movement then keeps leftover scroll speed
  // from carrying the map away.
  contentPanel->SetAnchoredPosition(pos + scrollRect->CalculateOffset({}));
  scrollRect->StopMovement();
}

// Integer division: levels 1 and 2 give land 0, 3 to 5 give land 1, and from 27 on the result
// stays at 9. Callers also limit it to the number of lands found.
int TreeLevel::GetLevelToLand(int lv) { return std::clamp(lv / 3, 0, kLands - 1); }

NodeLevel* TreeLevel::NodeOf(int lv) const {
  // Levels count from 1 and the list from 0, so level 1 is entry 0. Out of range gives nullptr,
  // which callers must check.
  int i = lv - 1;
  if (i < 0 || i >= static_cast<int>(AllNodeLevel.size())) return nullptr;
  return AllNodeLevel[static_cast<size_t>(i)].Get();
}

void TreeLevel::ApplySkin() {
  if (engine::SkeletonAnimation* a = anim.Get()) {
    a->SetSkin(std::to_string(GameData::GetData<DataShop>().GetSkin()));
    // The slots keep attachments of the former skin until they are reset to the setup pose.
    a->SetSlotsToSetupPose();
  }
}

void TreeLevel::Load() {
  if (!init) {
    init = true;
    allLand.clear();
    for (Island* land : gameObject()->GetComponentsInChildren<Island>(true)) allLand.emplace_back(land);
  }
  DataPlayer& p = Player();
  // levelUI is the level the map last showed and level the one reached. Both are clamped, so a
  // player past MAXLEVEL stands on the last node.
  int lvCurr = std::clamp(p.levelUI, 1, GameCfg::MAXLEVEL);
  int lvNext = std::clamp(p.level, 1, GameCfg::MAXLEVEL);

  // A run-long hook: the subscription ends with the map.
  subSkin_ = GameAction::ActionUpdateSkin.Subscribe([this] { ApplySkin(); });

  AllNodeLevel.clear();
  // A node's level comes from its place in this search order, so reordering the nodes in the scene
  // renumbers them.
  for (NodeLevel* node : gameObject()->GetComponentsInChildren<NodeLevel>(true)) AllNodeLevel.emplace_back(node);
  for (size_t i = 0; i < AllNodeLevel.size(); ++i) {
    int lv = static_cast<int>(i) + 1;
    // With levelUI at 7, nodes 1 to 6 are done, 7 is current and the rest are locked, even if
    // level is already 8: the walk's end unlocks that one.
    TypeNode state = lv > GameCfg::MAXLEVEL ? TypeNode::Lock
                     : lv == lvCurr         ? TypeNode::Curr
                     : lv < lvCurr          ? TypeNode::Done
                                            : TypeNode::Lock;
    AllNodeLevel[i]->Load(lv, state);
  }

  if (p.levelUI != p.level) {
    engine::Ref<TreeLevel> self(this);
    auto move = std::make_shared<ActionAnimMoveTo>([self, lvCurr, lvNext] {
      TreeLevel* map = self.Get();
      if (!map) {
        // The map went before its turn came: let the queue go on.
        if (QueueAction* q = QueueAction::Installed()) q->PlayNext();
        return;
      }
      // The walk starts once the player can see the map, not under the loading overlay's
      // fade; until then it counts as running (the play button waits for it).
      map->actionUpdate = [self, lvCurr, lvNext] {
        TreeLevel* m = self.Get();
        if (!m || BoardShell::Installed().LoadingOverlayShown()) return;
        m->Translation(lvCurr, lvNext, [self, lvCurr, lvNext] {
          if (TreeLevel* done = self.Get()) done->MoveDone(lvCurr, lvNext);
        });
      };
      DataPlayer& pl = Player();
      // Saved when the walk's turn comes, not when it ends, so a walk cut short is not played
      // again. If there is no queue, levelUI stays behind here and the next Load meets the same
      // difference.
      pl.levelUI = pl.level;
      pl.Save();
    });
    if (QueueAction* q = QueueAction::Installed())
      q->AddAction(move);
    else
      engine::Log::Warning("[TreeLevel] no action queue: the move to level " + std::to_string(lvNext) +
                           " is not queued");
  }

  // Node positions are read next, so the layout has to be settled first.
  engine::Canvas::ForceUpdateCanvases();
  if (NodeLevel* from = NodeOf(lvCurr); from && character) character->SetPosition(from->transform()->position());
  if (!allLand.empty()) {
    // A rough jump to the land of the next level; the Reveal below then shifts the map so that
    // both ends of the walk are in view, as far as they fit.
    size_t land = std::min(static_cast<size_t>(GetLevelToLand(lvNext)), allLand.size() - 1);
    if (Island* target = allLand[land].Get()) SnapTo(target->transform());
  }
  Reveal(lvCurr, lvNext);
}

void TreeLevel::MoveDone(int lvCurr, int lvNext) {
  // The queue waits for this call after a walk; leaving it out would hold back the actions behind
  // it.
  if (QueueAction* q = QueueAction::Installed()) q->PlayNext();
  if (lvNext % 5 == 0) {
    if (PopupUI* menu = PopupUI::Instance()) {
      PopupReward* reward = nullptr;
      menu->Show(reward, {}, ShowType::NotHide);
      if (reward) reward->Init(DataRewad::GetReward(lvCurr));
    }
  }
  if (NodeLevel* n = NodeOf(lvCurr)) n->Load(lvCurr, TypeNode::Done);
  // Must follow the repaint of lvCurr: at the top of the map both numbers can be MAXLEVEL, and
  // then the node has to end as current, not done.
  if (NodeLevel* n = NodeOf(lvNext)) n->Load(lvNext, TypeNode::Curr);
  Reveal(lvNext);
}

void TreeLevel::Translation(int lvCurr, int lvNext, std::function<void()> actionDone) {
  engine::Ref<NodeLevel> from(NodeOf(lvCurr)), to(NodeOf(lvNext));
  auto t = std::make_shared<float>(0.0f);
  actionUpdate = [this, from, to, t, actionDone] {
    *t += engine::Time::deltaTime * kSpeed;
    engine::SkeletonAnimation* a = anim.Get();
    // The jump is set anew at each step and its time is placed by hand, so the pose follows the
    // walk's progress: t from 0 to 1 runs through the first two seconds of the animation.
    if (a)
      if (engine::TrackEntry* e = a->SetAnimation(0, "jump", false)) e->trackTime = 2 * *t;
    // If a node or the character is missing, nothing moves, but the time still runs out and the
    // completion is called, so the queue is not held up.
    if (character && from && to) {
      engine::Vec3 p0 = from->transform()->position(), p1 = to->transform()->position();
      float k = engine::mathf::Clamp01(animCurve.Evaluate(*t));
      character->SetPosition(p0 + (p1 - p0) * k);
    }
    if (*t > 1) {
      if (a) a->SetAnimation(0, "idle", true);
      auto done = actionDone;  // this step is cleared before it runs the completion
      actionUpdate = nullptr;
      if (done) done();
    }
  };
}

void TreeLevel::SnapTo(engine::Transform* target) {
  if (!target || !scrollRect || !contentPanel) return;
  engine::Canvas::ForceUpdateCanvases();
  engine::Transform* view = scrollRect->transform();
  // A target with children is represented by its first child, otherwise by itself.
  engine::Transform* mark = target->childCount() > 0 ? target->GetChild(0) : target;
  engine::Vec2 a = view->InverseTransformPoint(contentPanel->position().xy());
  engine::Vec2 b = view->InverseTransformPoint(mark->position().xy());
  // Both points are in the view's space, so their difference is the content position relative to
  // the mark. If the mark lies 2000 above the content's origin, y becomes -2000, then -2525 after
  // the fixed shift; x is put back to 0.
  contentPanel->SetAnchoredPosition(a - b);
  engine::Vec2 pos = contentPanel->anchoredPosition();
  contentPanel->SetAnchoredPosition({0, pos.y - 525});
  scrollRect->StopMovement();
}

void TreeLevel::SnapTo(int land) {
  if (!contentPanel) return;
  contentPanel->SetAnchoredPosition({0, -450.0f * static_cast<float>(land) - 1050});
  engine::Canvas::ForceUpdateCanvases();
}

void TreeLevel::Update() {
  if (actionUpdate) {
    auto step = actionUpdate;  // the step may clear itself
    step();
  }
  // The R key moves the character and the view to a random level from 1 to 29. Node states and the
  // saved levels stay as they are.
  if (engine::Input::GetKeyDown(engine::Key::R) && !allLand.empty()) {
    static std::mt19937 rng{std::random_device{}()};
    int lv = std::uniform_int_distribution<int>(1, 29)(rng);
    size_t land = std::min(static_cast<size_t>(GetLevelToLand(lv)), allLand.size() - 1);
    if (Island* target = allLand[land].Get()) {
      engine::Log::Info("Scroll To : " + target->gameObject()->name());
      SnapTo(target->transform());
    }
    if (NodeLevel* n = NodeOf(lv); n && character) character->SetPosition(n->transform()->position());
    Reveal(lv);
  }
}

// ---------------------------------------------------------------- UILeaderBoard

void UILeaderBoard::Fields(engine::FieldIO& f) {
  f("txtRank", txtRank);
  f("txtName", txtName);
  f("txtScore", txtScore);
  f("anim", anim);
}

void UILeaderBoard::Init() {
  if (anim) anim->SetAnimation(0, "idle", true);
}

void UILeaderBoard::SetItemData(const PlayerLeader& entry, int index) {
  if (anim) {
    // The skins are in reverse order of rank: first place takes skin[2], second skin[1], and the
    // others share skin[0].
    anim->SetSkin(index == 0 ? skin[2] : index == 1 ? skin[1] : skin[0]);
    anim->SetSlotsToSetupPose();
  }
  if (txtName) txtName->SetText(entry.name);
  if (txtRank) txtRank->SetText(std::to_string(index) + "st");
  if (txtScore) txtScore->SetText("Score : " + std::to_string(entry.score));
}

// ---------------------------------------------------------------- ScreenHome

void ScreenHome::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("leaderBoard", leaderBoard);
  f("leaderBoardPanel", leaderBoardPanel);
  f("btnPlay", btnPlay);
  f("btnLeaderBoard", btnLeaderBoard);
  f("btnCloseLeaderBoard", btnCloseLeaderBoard);
  f("treeLevel", treeLevel);
  f("txtLevel", txtLevel);
}

void ScreenHome::Init() {
  // Init is called again by the frame at each slide and by the text hook below, so the bindings
  // and the map's Load sit behind this flag. The lines after the block run every time and refresh
  // the label and the skin.
  if (!init) {
    init = true;
    auto* texts = gameObject()->AddComponent<TextMutilPanel>();
    engine::Ref<ScreenHome> self(this);
    texts->AddText([self] {
      if (ScreenHome* s = self.Get()) s->Init();
    });
    if (leaderBoard)
      leaderBoard->InitListView(DataLeaderBoard::MAX,
                                [this](engine::ListView& v, int index) { return OnGetItemByIndex(v, index); });
    if (btnPlay)
      btnPlay->onClick.Add([self] {
        if (ScreenHome* s = self.Get()) s->OnPlay();
      });
    if (btnLeaderBoard)
      btnLeaderBoard->onClick.Add([self] {
        if (ScreenHome* s = self.Get()) s->ShowLeaderBoard(true);
      });
    if (btnCloseLeaderBoard)
      btnCloseLeaderBoard->onClick.Add([self] {
        if (ScreenHome* s = self.Get()) s->ShowLeaderBoard(false);
      });
    GameAction::ActionUpdateDataPlayer.Invoke(Player());
    // The frame's bars lie over the map too.
    if (PopupUI* menu = PopupUI::Instance(); menu && treeLevel)
      if (auto* frame = menu->GetPanelByName<PopUpFeatureGame>()) {
        // The covers have to be in the list by the next LateUpdate, when the reveal requested by
        // Load measures them.
        treeLevel->covers.emplace_back(frame->topBar);
        treeLevel->covers.emplace_back(frame->tabBar);
      }
    if (treeLevel) treeLevel->Load();
  }
  if (txtLevel) txtLevel->SetText(GameText::GetText(TypeText::HOME_LEVEL) + " " + std::to_string(Player().level));
  if (treeLevel) treeLevel->ApplySkin();
}

void ScreenHome::OnPlay() {
  // Set from the moment a queued walk gets its turn, including the wait for the overlay, until the
  // character arrives.
  if (treeLevel && treeLevel->actionUpdate) return;
  int level = Player().level;
  // The unclamped level is tested, so a player who has finished MAXLEVEL gets a notice and no
  // level is loaded.
  if (level > GameCfg::MAXLEVEL)
    BoardShell::Installed().Notif(GameText::MAXLEVEL);
  else
    BoardShell::Installed().LoadLevel(level, 1);
}

void ScreenHome::ShowLeaderBoard(bool show) {
  if (!leaderBoardPanel) return;
  leaderBoardPanel->gameObject()->SetActive(show);
  // The rows are refreshed after the panel is active, so they show the current entries each time
  // it opens.
  if (show && leaderBoard) leaderBoard->RefreshAllShownItem();
}

engine::ListViewItem* ScreenHome::OnGetItemByIndex(engine::ListView& view, int index) {
  auto& all = GameData::GetData<DataLeaderBoard>().AllPlayerLeader;
  // The list is set up for MAX rows, but there may be fewer entries; nullptr tells it that there
  // is no row at this index.
  if (index < 0 || index >= DataLeaderBoard::MAX || index >= static_cast<int>(all.size())) return nullptr;
  engine::ListViewItem* item = view.NewListViewItem("UILeaderBoard");
  if (!item) return nullptr;
  auto* row = item->gameObject()->GetComponent<UILeaderBoard>();
  // The flag stays with the list item, so an item that is used again for another index skips Init
  // and just gets new data.
  if (!item->isInitHandlerCalled) {
    item->isInitHandlerCalled = true;
    if (row) row->Init();
  }
  if (row) row->SetItemData(all[static_cast<size_t>(index)], index);
  return item;
}

}  // namespace game
