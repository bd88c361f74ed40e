/*
 * Runs the frame over the three tab screens: a tap changes the tab looks, then Translation records
 * where the screens stand, and Update moves them sideways step by step until the target tab rests
 * at the centre. The running slide lives in actionUpdate, a tap made meanwhile waits in
 * pendingTap_, and typeTab already names the target while the slide runs. Init must come first: it
 * binds the buttons, subscribes the counters, shows home and leaves the placing of the side
 * screens in actionStart for the first slide. FitBetweenBars separately fits a body between the
 * bars.
 */
#include "game/screens/PopUpFeatureGame.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/screens/HomePopups.h"
#include "game/screens/ScreenHome.h"
#include "game/screens/ScreenShopIAP.h"
#include "game/screens/ScreenShopSkin.h"
#include "game/screens/ShopPacks.h"

namespace game {

PW_REGISTER_COMPONENT(PopUpFeatureGame)

namespace {

DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

// Returns nullptr for None or an unknown value; GetPanels and ActivePanels then do nothing.
const char* ScreenName(TypeTabMain type) {
  switch (type) {
    case TypeTabMain::TabIAP:
      return ScreenShopIAP::kTypeName;
    case TypeTabMain::TabHome:
      return ScreenHome::kTypeName;
    case TypeTabMain::TabShopSkin:
      return ScreenShopSkin::kTypeName;
    default:
      return nullptr;
  }
}

constexpr TypeTabMain kTabs[] = {TypeTabMain::TabIAP, TypeTabMain::TabHome, TypeTabMain::TabShopSkin};

// Element 0 is the unselected look and element 1 the selected one; a missing element is skipped.
void Looks(std::array<engine::Ref<engine::Transform>, 2>& looks, bool selected) {
  if (looks[0]) looks[0]->gameObject()->SetActive(!selected);
  if (looks[1]) looks[1]->gameObject()->SetActive(selected);
}

}  // namespace

void PopUpFeatureGame::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnShopIAP", btnShopIAP);
  f("btnHome", btnHome);
  f("btnShopSkin", btnShopSkin);
  f("btnSetting", btnSetting);
  f("btnPackTicket", btnPackTicket);
  f("tabShopIAP", tabShopIAP);
  f("tabHome", tabHome);
  f("tabSkin", tabSkin);
  f("txtGold", txtGold);
  f("txtTickets", txtTickets);
  f("iconCoins", iconCoins);
  f("iconTicket", iconTicket);
  f("topBar", topBar);
  f("tabBar", tabBar);
  f("speedTranslation", speedTranslation);
}

// Measures the grandparent's rectangle, and falls back to 1080 when there is no grandparent or it
// is not a RectTransform.
float PopUpFeatureGame::width() const {
  engine::Transform* p = transform()->parent();
  engine::Transform* gp = p ? p->parent() : nullptr;
  auto* rt = gp ? dynamic_cast<engine::RectTransform*>(gp) : nullptr;
  return rt ? rt->rect().width : 1080.0f;
}

void PopUpFeatureGame::FitBetweenBars(engine::RectTransform* body, float minBodyHeight) const {
  auto* parent = body ? dynamic_cast<engine::RectTransform*>(body->parent()) : nullptr;
  engine::RectTransform* top = topBar.Get();
  engine::RectTransform* bar = tabBar.Get();
  if (!parent || !top || !bar || !gameObject()->activeInHierarchy()) return;
  engine::Canvas* frameCanvas = gameObject()->GetComponentInParent<engine::Canvas>();
  engine::Canvas* canvas = body->gameObject()->GetComponentInParent<engine::Canvas>();
  if (!frameCanvas || !canvas) return;
  // Screen edges (y up) and screen pixels per unit of a rectangle.
  auto edges = [](engine::RectTransform* rt, engine::Canvas* c, float& lo, float& hi, float& ppu) {
    // Corner 0 gives the lower edge and corner 1 the upper one. A rectangle without height yields
    // a ppu of 0, which the caller rejects before dividing.
    engine::Vec2 k[4];
    rt->GetWorldCorners(k);
    lo = c->WorldToScreenPoint(k[0]).y;
    hi = c->WorldToScreenPoint(k[1]).y;
    float h = rt->rect().height;
    ppu = h > 0 ? (hi - lo) / h : 0;
  };
  float topLo, topHi, topPpu, barLo, barHi, barPpu, parLo, parHi, parPpu;
  edges(top, frameCanvas, topLo, topHi, topPpu);
  edges(bar, frameCanvas, barLo, barHi, barPpu);
  edges(parent, canvas, parLo, parHi, parPpu);
  // Without a positive scale the divisions below would fail, and with the bars touching or
  // overlapping there is no room to fill.
  if (topPpu <= 0 || parPpu <= 0 || topLo <= barHi) return;
  // The body spans from the tab bar's top to the top bar's bottom across the whole width, drawn
  // at the frame's scale, or smaller where that would leave it less than minBodyHeight units.
  const float room = (topLo - barHi) / parPpu;
  // For example, with 1 pixel per unit in the frame, 1.25 in the parent and 1500 free pixels, room
  // is 1200 and k is 0.8, so the body gets 1200 / 0.8 = 1500 units of height. A minBodyHeight of
  // 1600 lowers k to 1200 / 1600 = 0.75, and the height becomes 1600.
  const float k = std::min(topPpu / parPpu, minBodyHeight > 0 ? room / minBodyHeight : topPpu / parPpu);
  const engine::Rect r = parent->rect();
  const engine::Vec2 pos{0, (barHi - parLo) / parPpu};
  const engine::Vec2 size{r.width / k, room / k};
  auto near = [](engine::Vec2 a, engine::Vec2 c) { return std::abs(a.x - c.x) < 0.5f && std::abs(a.y - c.y) < 0.5f; };
  // Position and size are relative to the anchors, so the anchors go to the parent's bottom centre
  // first. The writes here and below are skipped when the values already match within a tolerance,
  // so a repeated call leaves a settled layout untouched.
  if (body->anchorMin().x != 0.5f || body->anchorMin().y != 0 || body->anchorMax().x != 0.5f ||
      body->anchorMax().y != 0) {
    body->SetAnchors({0.5f, 0}, {0.5f, 0});
    body->SetPivot({0.5f, 0});
  }
  if (std::abs(body->localScale().x - k) > 1e-4f) body->SetLocalScale({k, k, 1});
  if (!near(body->anchoredPosition(), pos)) body->SetAnchoredPosition(pos);
  if (!near(body->sizeDelta(), size)) body->SetSizeDelta(size);
}

void PopUpFeatureGame::TabTap(TypeTabMain type) {
  OpenTab(type);
  // typeTab already holds the running slide's target, so the replayed tap starts from the right
  // tab. A newer tap overwrites the stored one.
  if (sliding()) {
    pendingTap_ = [this, type] { TabTap(type); };
    return;
  }
  Translation(typeTab, type);
}

void PopUpFeatureGame::TicketTap() {
  OpenTab(TypeTabMain::TabIAP);
  if (sliding()) {
    pendingTap_ = [this] { TicketTap(); };
    return;
  }
  // This returns at once when the shop is already the current tab, and the ticket pack is opened
  // all the same. Otherwise the slide's ShowAll has shown the shop before the panel is looked up.
  Translation(typeTab, TypeTabMain::TabIAP);
  if (ScreenUI* screens = ScreenUI::Instance())
    if (auto* shop = screens->GetPanel<ScreenShopIAP>()) shop->OpenTicketPack();
}

void PopUpFeatureGame::Init() {
  if (init) return;
  init = true;
  engine::Ref<PopUpFeatureGame> self(this);
  // The handlers hold a Ref and check it at each click, so a click that comes after the frame is
  // gone does nothing.
  auto bind = [&](engine::Ref<engine::Button>& b, std::function<void(PopUpFeatureGame&)> fn) {
    if (b)
      b->onClick.Add([self, fn] {
        if (PopUpFeatureGame* s = self.Get()) fn(*s);
      });
  };
  bind(btnShopSkin, [](PopUpFeatureGame& s) { s.TabTap(TypeTabMain::TabShopSkin); });
  bind(btnShopIAP, [](PopUpFeatureGame& s) { s.TabTap(TypeTabMain::TabIAP); });
  bind(btnHome, [](PopUpFeatureGame& s) { s.TabTap(TypeTabMain::TabHome); });
  bind(btnSetting, [](PopUpFeatureGame&) {
    if (PopupUI* menu = PopupUI::Instance()) {
      PopupSetting* popup = nullptr;
      menu->Show(popup, {}, ShowType::NotHide);
      if (popup) popup->Init();
    }
  });
  bind(btnPackTicket, [](PopUpFeatureGame& s) { s.TicketTap(); });

  subData_ = GameAction::ActionUpdateDataPlayer.Subscribe([self](DataPlayer& p) {
    if (PopUpFeatureGame* s = self.Get()) s->UpdateData(p);
  });
  // Fills the counters with the present values now instead of at the next change, so it has to
  // follow the subscription.
  GameAction::ActionUpdateDataPlayer.Invoke(Player());

  engine::Log::Info("[PopUpFeatureGame] width " + std::to_string(width()));

  // Puts the shop one width to the left and the skins one width to the right. Translation runs
  // this before it reads the start positions. It clears itself on success, and without a ScreenUI
  // it stays set for the next slide to try again.
  actionStart = [self] {
    PopUpFeatureGame* s = self.Get();
    ScreenUI* screens = ScreenUI::Instance();
    if (!s || !screens) return;
    float w = s->width();
    screens->Show<ScreenShopIAP>({}, ShowType::NotHide);
    screens->Show<ScreenShopSkin>({}, ShowType::NotHide);
    if (auto* shop = screens->GetPanelByName<ScreenShopIAP>()) shop->transform()->SetLocalPosition({-w, 0, 0});
    if (auto* skin = screens->GetPanelByName<ScreenShopSkin>()) skin->transform()->SetLocalPosition({w, 0, 0});
    s->actionStart = nullptr;
  };

  // Matches the constructor's typeTab, so the first slide is counted from the home tab.
  OpenTab(TypeTabMain::TabHome);
  if (ScreenUI* screens = ScreenUI::Instance()) {
    ScreenHome* home = nullptr;
    screens->Show(home, {}, ShowType::NotHide);
    if (home) home->Init();
  }
}

void PopUpFeatureGame::OpenTab(TypeTabMain type) {
  Looks(tabShopIAP, type == TypeTabMain::TabIAP);
  Looks(tabHome, type == TypeTabMain::TabHome);
  Looks(tabSkin, type == TypeTabMain::TabShopSkin);
}

void PopUpFeatureGame::ShowAll() {
  ScreenUI* screens = ScreenUI::Instance();
  if (!screens) return;
  ScreenShopIAP* shop = nullptr;
  screens->Show(shop, {}, ShowType::NotHide);
  // This runs at every slide, so the screens' Init methods must bear repeated calls.
  if (shop) shop->Init();
  ScreenHome* home = nullptr;
  screens->Show(home, {}, ShowType::NotHide);
  if (home) home->Init();
  ScreenShopSkin* skin = nullptr;
  screens->Show(skin, {}, ShowType::NotHide);
  if (skin) skin->Init();
}

void PopUpFeatureGame::InitPanel(TypeTabMain type) {
  ScreenUI* screens = ScreenUI::Instance();
  if (!screens) return;
  if (type == TypeTabMain::TabHome) {
    if (auto* home = screens->GetPanelByName<ScreenHome>()) home->Init();
  } else if (type == TypeTabMain::TabShopSkin) {
    if (auto* skin = screens->GetPanelByName<ScreenShopSkin>()) skin->Init();
  }
}

engine::Transform* PopUpFeatureGame::GetPanels(TypeTabMain type) {
  ScreenUI* screens = ScreenUI::Instance();
  const char* name = ScreenName(type);
  if (!screens || !name) return nullptr;
  Panel* p = screens->GetPanel(std::string(name));
  return p ? p->transform() : nullptr;
}

void PopUpFeatureGame::ActivePanels(TypeTabMain type) {
  ScreenUI* screens = ScreenUI::Instance();
  const char* name = ScreenName(type);
  if (!screens || !name) return;
  // The hiding has to come before the showing, or the target would be hidden as well.
  screens->HideAll();
  screens->Show(std::string(name), {}, ShowType::DissmissCurrent);
}

void PopUpFeatureGame::Translation(TypeTabMain typeStart, TypeTabMain typeTo) {
  if (typeStart == typeTo) return;
  if (actionStart) {
    // actionStart sets itself to nullptr while it runs; calling a copy keeps the executing
    // function alive.
    auto start = actionStart;
    start();
  }
  ShowAll();
  InitPanel(typeTo);
  typeTab = typeTo;

  // Home (1) to skins (2) gives d = 1: at a width of 1080 the screens move by -1080, so the skins
  // go from 1080 to 0 and home from 0 to -1080. From the shop (0) to the skins d is 2, and they
  // move two widths.
  int d = static_cast<int>(typeTo) - static_cast<int>(typeStart);
  float w = width();
  struct Slide {
    engine::Ref<engine::Transform> screen;
    engine::Vec3 start, end;
  };
  auto slides = std::make_shared<std::vector<Slide>>();
  for (TypeTabMain tab : kTabs)
    if (engine::Transform* t = GetPanels(tab)) {
      // Start positions are read after actionStart and ShowAll, so the first slide sees the side
      // screens already set out.
      engine::Vec3 s = t->localPosition();
      slides->push_back({engine::Ref<engine::Transform>(t), s, s - engine::Vec3{static_cast<float>(d) * w, 0, 0}});
    }
  auto t = std::make_shared<float>(0.0f);
  engine::Ref<PopUpFeatureGame> self(this);
  actionUpdate = [self, slides, t, typeTo] {
    PopUpFeatureGame* s = self.Get();
    if (!s) return;
    // The test precedes the increment: the step that carries t past 1 draws the screens at their
    // end positions, and the next one finishes the slide.
    if (*t > 1) {
      engine::Log::Info("Done");
      // The rest of this step still uses t and slides. They outlive the clearing because Update
      // runs a copy of the function.
      s->actionUpdate = nullptr;
      s->ActivePanels(typeTo);
    }
    *t += engine::Time::deltaTime * s->speedTranslation;
    float k = engine::mathf::Clamp01(*t);
    for (auto& sl : *slides)
      if (engine::Transform* tr = sl.screen.Get()) tr->SetLocalPosition(sl.start + (sl.end - sl.start) * k);
  };
}

void PopUpFeatureGame::UpdateData(DataPlayer& player) {
  if (txtGold) txtGold->SetText(std::to_string(player.gold));
  if (txtTickets) txtTickets->SetText(std::to_string(player.tickets));
}

void PopUpFeatureGame::Update() {
  if (actionUpdate) {
    auto step = actionUpdate;  // the step may clear itself
    step();
    // The slide has come to rest: a tap made during it starts its own slide now.
    if (!actionUpdate && pendingTap_) {
      // The stored tap is taken out before it runs, so tapPending is already false when its own
      // slide starts.
      auto tap = std::move(pendingTap_);
      pendingTap_ = nullptr;
      tap();
    }
  }
  // Development aid: 100 gold and 100 tickets.
  if (engine::Input::GetKeyDown(engine::Key::S)) {
    FlyGold(100, engine::Vec3{0, 0, 0});
    FlyTickets(100, engine::Vec3{0, 0, 0});
  }
}

}  // namespace game
