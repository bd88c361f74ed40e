/*
 * Runs the skin shop: four sub-shops of cards that can be bought with gold or by watching ads, and
 * then selected. A sub-shop's cards are built the first time its tab opens, and each card adds its
 * own reload step to actionUpdateUI, so one refresh redraws all cards from the shop data. Clicks
 * and purchases change that data first, then refresh the cards, then raise the game-wide hooks.
 * The callbacks hold references and item ids, and check both when they run. The card entrance
 * animation is driven from Update through actionUpdate.
 */
#include "game/screens/ScreenShopSkin.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataShop.h"
#include "game/platform/GameHelper.h"
#include "game/screens/PopUpBuySkin.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/screens/ScreenHome.h"
#include "game/ui/GameText.h"

namespace game {

PW_REGISTER_COMPONENT(ItemShopScewCharacter)
PW_REGISTER_COMPONENT(ItemShopBG)
PW_REGISTER_COMPONENT(ItemShopBoard)
PW_REGISTER_COMPONENT(ItemShopScew)
PW_REGISTER_COMPONENT(ScreenShopSkin)

namespace {

// The loops that wire the tab buttons, switch the scroll views and set the tab looks run over this
// list. A new sub-shop has to be added here as well as to the switches on TypeShop.
constexpr TypeShop kShops[] = {TypeShop::Shop1, TypeShop::Shop2, TypeShop::Shop3, TypeShop::Shop4};

DataShop& Shop() { return GameData::GetData<DataShop>(); }
DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// The card's type name doubles as its template's name: BuildCards loads it from under "Preb/", so
// renaming a card class also means renaming that resource.
const char* TemplateName(TypeShop type) {
  switch (type) {
    case TypeShop::Shop1:
      return ItemShopScewCharacter::kTypeName;
    case TypeShop::Shop2:
      return ItemShopBG::kTypeName;
    case TypeShop::Shop3:
      return ItemShopBoard::kTypeName;
    case TypeShop::Shop4:
      return ItemShopScew::kTypeName;
  }
  return "";
}

// Text for the log line in OnSelect; a null item is allowed and gives "none".
const char* StatusName(const ItemGame* item) {
  if (!item) return "none";
  switch (item->typeStatusGame) {
    case TypeStatusItemGame::Lock:
      return "Lock";
    case TypeStatusItemGame::Unlock:
      return "Unlock";
    case TypeStatusItemGame::Select:
      return "Select";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------- shared steps

void SetSkinPicture(engine::Image* img, const std::string& prefix, int id, bool native,
                    std::optional<engine::Vec2>& box) {
  if (!img) return;
  engine::RectTransform* rt = img->rectTransform();
  // The size found on the first call is kept as the frame to fit into. Later calls must not
  // measure again, because by then the rectangle may already have been shrunk to an earlier
  // picture.
  if (rt && !box) box = rt->sizeDelta();
  // When no sprite is found for the id, the image keeps the one it had.
  if (auto sprite = engine::Sprite::LoadAsset(prefix + std::to_string(id))) img->sprite = sprite;
  if (!native || !img->sprite || !rt) return;
  img->SetNativeSize();
  engine::Vec2 s = rt->sizeDelta();
  // Keeps the divisions below away from a zero size.
  if (s.x <= 0 || s.y <= 0) return;
  // One factor for both sides keeps the proportions, and the 1 stops small pictures from being
  // enlarged. A 200 x 150 sprite in a 100 x 100 frame gives min(1, 0.5, 0.67) = 0.5, so it becomes
  // 100 x 75.
  float k = std::min({1.0f, box->x / s.x, box->y / s.y});
  rt->SetSizeDelta({s.x * k, s.y * k});
}

void SelectSkin(TypeShop type, int id) {
  DataShop& s = Shop();
  switch (type) {
    case TypeShop::Shop1:
      s.SetSelectScrewCharacter(id);
      break;
    case TypeShop::Shop2:
      s.SetSelectBG(id);
      break;
    case TypeShop::Shop3:
      s.SetSelectBoard(id);
      break;
    case TypeShop::Shop4:
      s.SetSelectScew(id);
      break;
  }
}

// Looks the item up afresh on each call, so the callbacks can keep just a type and an id. Callers
// test the result for null before using it.
ItemGame* SkinItem(TypeShop type, int id) {
  DataShop& s = Shop();
  switch (type) {
    case TypeShop::Shop1:
      return s.GetItemShopScewCharacter(id);
    case TypeShop::Shop2:
      return s.GetItemShopBG(id);
    case TypeShop::Shop3:
      return s.GetItemShopBoard(id);
    case TypeShop::Shop4:
      return s.GetItemScew(id);
  }
  return nullptr;
}

// Without a home screen the hook is still raised; only the switching on and off is left out.
void UpdateSkinWithHomeActive() {
  ScreenUI* screens = ScreenUI::Instance();
  ScreenHome* home = screens ? screens->GetPanelByName<ScreenHome>() : nullptr;
  // The map re-skins its character on the hook; the home screen's object is active while it
  // runs and then goes back to how it was (hidden while the skin tab shows).
  bool was = home && home->gameObject()->activeSelf();
  if (home) home->gameObject()->SetActive(true);
  GameAction::ActionUpdateSkin.Invoke();
  if (home && !was) home->gameObject()->SetActive(false);
}

// Closes the purchase popup and tells the game about the new skin where that is needed. A
// character goes through the home screen, a background raises the skin hook directly, and boards
// and screws raise no hook here.
void FinishSkinPurchase(TypeShop type) {
  PopupUI* popups = PopupUI::Instance();
  switch (type) {
    case TypeShop::Shop1:
      if (popups) popups->Hide<PopUpBuySkin>();
      UpdateSkinWithHomeActive();
      break;
    case TypeShop::Shop2:
      GameAction::ActionUpdateSkin.Invoke();
      if (popups) popups->Hide<PopUpBuySkin>();
      break;
    case TypeShop::Shop3:
    case TypeShop::Shop4:
      if (popups) popups->Hide<PopUpBuySkin>();
      break;
  }
}

// ---------------------------------------------------------------- cards

void ItemShop::Fields(engine::FieldIO& f) {
  f("id", id);
  f("transLock", transLock);
  f("transUnlock", transUnlock);
  f("transSelect", transSelect);
  f("btnUnlock", btnUnlock);
  f("txtCost", txtCost);
}

// The card does not know what a click means; BuildCards adds the listener that leads to OnSelect.
void ItemShop::OnPointerClick(engine::PointerEventData&) {
  if (!actionClick.Empty()) actionClick.Invoke();
}

// The three callers below each pass exactly one true, so one face replaces the others.
void ItemShop::Faces(bool lock, bool unlock, bool select) {
  Show(transLock.Get(), lock);
  Show(transUnlock.Get(), unlock);
  Show(transSelect.Get(), select);
}

void ItemShop::OpenLock() { Faces(true, false, false); }
void ItemShop::OpenUnlock() { Faces(false, true, false); }
void ItemShop::OpenSelect() { Faces(false, false, true); }

// Shared first step of the derived cards' Load functions: it shows the card, its price and the
// face of its status. They add the id and the pictures afterwards.
void ItemShop::Load(const ItemGame& item) {
  gameObject()->SetActive(true);
  if (txtCost) txtCost->SetText(std::to_string(item.cost));
  OpenStatus(item.typeStatusGame);
}

void ItemShop::OpenStatus(TypeStatusItemGame status) {
  switch (status) {
    case TypeStatusItemGame::Lock:
      OpenLock();
      break;
    case TypeStatusItemGame::Unlock:
      OpenUnlock();
      break;
    case TypeStatusItemGame::Select:
      OpenSelect();
      break;
  }
}

void ItemShopScewCharacter::Fields(engine::FieldIO& f) {
  ItemShop::Fields(f);
  f("imgIcon", imgIcon);
  f("skinOff", skinOff);
}

// The pictures are found by appending the id to a path, so id 3 loads "Skin/ScewCharacter/hero/3".
// Each image has its own slot in box_ because the frames can differ in size; sharing a slot would
// fit one picture to the other's frame.
void ItemShopScewCharacter::Load(const ItemGame& item) {
  ItemShop::Load(item);
  id = item.id;
  SetSkinPicture(imgIcon.Get(), "Skin/ScewCharacter/hero/", id, true, box_[0]);
  SetSkinPicture(skinOff.Get(), "Skin/ScewCharacter/Skin_off/hero_", id, true, box_[1]);
}

// A locked character hides its icon, and the other two states bring it back. The base call comes
// first in all three and sets the common faces.
void ItemShopScewCharacter::OpenLock() {
  ItemShop::OpenLock();
  Show(imgIcon.Get(), false);
}
void ItemShopScewCharacter::OpenUnlock() {
  ItemShop::OpenUnlock();
  Show(imgIcon.Get(), true);
}
void ItemShopScewCharacter::OpenSelect() {
  ItemShop::OpenSelect();
  Show(imgIcon.Get(), true);
}

void ItemShopBG::Fields(engine::FieldIO& f) {
  ItemShop::Fields(f);
  f("imgBg", imgBg);
}

void ItemShopBG::Load(const ItemGame& item) {
  ItemShop::Load(item);
  id = item.id;
  SetSkinPicture(imgBg.Get(), "Skin/BG/BgUI/bgr_", id, true, box_[0]);
}

void ItemShopBoard::Fields(engine::FieldIO& f) {
  ItemShop::Fields(f);
  f("imgBg", imgBg);
  f("shadow", shadow);
}

void ItemShopBoard::Load(const ItemGame& item) {
  ItemShop::Load(item);
  id = item.id;
  // Passing false leaves the rectangle as laid out, so a board picture is stretched to the card's
  // size and is not fitted by its own.
  SetSkinPicture(imgBg.Get(), "Skin/Board/broad_", id, false, box_[0]);
}

// Unlike the character and screw cards, a locked board keeps its picture and gets the shadow
// switched on.
void ItemShopBoard::OpenLock() {
  ItemShop::OpenLock();
  Show(shadow.Get(), true);
}
void ItemShopBoard::OpenUnlock() {
  ItemShop::OpenUnlock();
  Show(shadow.Get(), false);
}
void ItemShopBoard::OpenSelect() {
  ItemShop::OpenSelect();
  Show(shadow.Get(), false);
}

void ItemShopScew::Fields(engine::FieldIO& f) {
  ItemShop::Fields(f);
  f("img1", img1);
  f("img2", img2);
  f("screwOff", screwOff);
}

void ItemShopScew::Load(const ItemGame& item) {
  ItemShop::Load(item);
  id = item.id;
  // The two screw pictures are fitted to their frames, while the locked one keeps its laid-out
  // size. Both fitted images are hidden again by OpenLock below.
  SetSkinPicture(img1.Get(), "Skin/Screw/Scew/screw_", id, true, box_[0]);
  SetSkinPicture(img2.Get(), "Skin/Screw/TailScew/screw_", id, true, box_[1]);
  SetSkinPicture(screwOff.Get(), "Skin/Screw/ScewOff/screw_lock_", id, false, box_[2]);
}

void ItemShopScew::OpenLock() {
  ItemShop::OpenLock();
  Show(img1.Get(), false);
  Show(img2.Get(), false);
}
void ItemShopScew::OpenUnlock() {
  ItemShop::OpenUnlock();
  Show(img1.Get(), true);
  Show(img2.Get(), true);
}
void ItemShopScew::OpenSelect() {
  ItemShop::OpenSelect();
  Show(img1.Get(), true);
  Show(img2.Get(), true);
}

// ---------------------------------------------------------------- ScreenShopSkin

void ScreenShopSkin::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnX", btnX);
  f("txtTitle", txtTitle);
  f("txtGold", txtGold);
  f("body", body);
  f("tab1", tab1);
  f("tab2", tab2);
  f("tab3", tab3);
  f("tab4", tab4);
  f("scroll1", scroll1);
  f("scroll2", scroll2);
  f("scroll3", scroll3);
  f("scroll4", scroll4);
  // The field called "anim" fills the raw keys; the curve itself is made from them in Awake, so
  // the fields have to be read before that.
  f("anim", animKeys);
  f("columns", columns);
  f("cellSize", cellSize);
  f("padding", padding);
  f("minBodyHeight", minBodyHeight);
}

void ScreenShopSkin::Awake() {
  std::vector<std::pair<float, float>> pts;
  for (auto& k : animKeys) pts.emplace_back(k.x, k.y);
  // A curve needs two points at least. With fewer keys the cards use a plain ease from 0 to 1 over
  // the same range.
  anim = pts.size() >= 2 ? engine::AnimationCurve::FromPoints(pts, engine::TangentMode::Smooth)
                         : engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
}

void ScreenShopSkin::OnDestroy() { subData_.Reset(); }

void ScreenShopSkin::Update() {
  FitBody();
  // Advances the card entrance steps that PlayAnim queued; without this call the cards would stay
  // at scale zero.
  if (!actionUpdate.Empty()) actionUpdate.Invoke();
}

void ScreenShopSkin::FitBody() {
  PopupUI* popups = PopupUI::Instance();
  if (auto* frame = popups ? popups->GetPanelByName<PopUpFeatureGame>() : nullptr)
    frame->FitBetweenBars(body.Get(), minBodyHeight);
}

engine::Transform* ScreenShopSkin::Scroll(TypeShop type) const {
  switch (type) {
    case TypeShop::Shop1:
      return scroll1.Get();
    case TypeShop::Shop2:
      return scroll2.Get();
    case TypeShop::Shop3:
      return scroll3.Get();
    case TypeShop::Shop4:
      return scroll4.Get();
  }
  return nullptr;
}

engine::Transform* ScreenShopSkin::Tab(TypeShop type) const {
  switch (type) {
    case TypeShop::Shop1:
      return tab1.Get();
    case TypeShop::Shop2:
      return tab2.Get();
    case TypeShop::Shop3:
      return tab3.Get();
    case TypeShop::Shop4:
      return tab4.Get();
  }
  return nullptr;
}

// Gives an empty list when the sub-shop has no scroll view, so PlayAnim then has nothing to do.
std::vector<ItemShop*> ScreenShopSkin::Cards(TypeShop type) const {
  engine::Transform* s = Scroll(type);
  if (!s) return {};
  return s->gameObject()->GetComponentsInChildren<ItemShop>(true);
}

// Wires the buttons and the data hook on the first call only, since repeating that would make
// every click act twice. The title, the layout and the return to the first sub-shop are done on
// each call.
void ScreenShopSkin::Init() {
  if (!init) {
    init = true;
    if (btnX)
      btnX->onClick.Add([] {
        if (ScreenUI* screens = ScreenUI::Instance()) screens->Hide<ScreenShopSkin>();
      });
    engine::Ref<ScreenShopSkin> self(this);
    for (TypeShop type : kShops) {
      engine::Transform* tab = Tab(type);
      auto* button = tab ? tab->gameObject()->GetComponent<engine::Button>() : nullptr;
      if (!button) {
        engine::Log::Warning("[ScreenShopSkin] the tab of sub-shop " + std::to_string(static_cast<int>(type)) +
                             " has no button");
        // A tab without a button is skipped, and the remaining tabs still get their listeners.
        continue;
      }
      button->onClick.Add([self, type] {
        if (ScreenShopSkin* s = self.Get()) s->OpenScroll(type);
      });
    }
    subData_ = GameAction::ActionUpdateDataPlayer.Subscribe([self](DataPlayer& p) {
      if (ScreenShopSkin* s = self.Get()) s->UpdateData(p);
    });
    // Raised right after subscribing so the gold label is filled at once and does not wait for the
    // next change. Other subscribers of the hook are called too.
    GameAction::ActionUpdateDataPlayer.Invoke(Player());
  }
  if (txtTitle) txtTitle->SetText(GameText::GetText(TypeText::SKIN_TITLE));
  engine::Canvas::ForceUpdateCanvases();
  FitBody();
  typeShopCurr = TypeShop::Shop1;
  OpenScroll(TypeShop::Shop1);
  // OpenScroll has just started this tab's animation with a last argument of 0. Playing it again
  // with 1 replaces that start, so this has to stay after OpenScroll.
  if (engine::Transform* tab = tab1.Get(); tab && tab->childCount() > 0)
    if (auto* a = tab->GetChild(0)->gameObject()->GetComponent<engine::Animator>()) a->Play("AnimTab", 0, 1);
}

void ScreenShopSkin::OpenTabScroll(TypeShop type) {
  typeShopCurr = type;
  OpenScroll(type);
}

// The order matters. The cards must exist before PlayAnim collects them, and RefreshUI must follow
// the build because new cards hold no item data until their reload step runs.
void ScreenShopSkin::OpenScroll(TypeShop type) {
  for (TypeShop t : kShops)
    if (engine::Transform* s = Scroll(t)) s->gameObject()->SetActive(t == type);
  switch (type) {
    case TypeShop::Shop1:
      InitShopScewCharacter();
      break;
    case TypeShop::Shop2:
      InitShopBG();
      break;
    case TypeShop::Shop3:
      InitShopBoard();
      break;
    case TypeShop::Shop4:
      InitShopScew();
      break;
  }
  PlayAnim(Cards(type));
  OpenTab(type);
  RefreshUI();
}

void ScreenShopSkin::OpenTab(TypeShop type) {
  for (TypeShop t : kShops) OnOffTab(Tab(t), t == type);
}

// Child 0 is the look of the open tab and child 1 that of a closed one. Tabs with fewer children
// are accepted, and the animation restarts whenever the tab is opened.
void ScreenShopSkin::OnOffTab(engine::Transform* tab, bool on) {
  if (!tab) return;
  if (tab->childCount() > 0) tab->GetChild(0)->gameObject()->SetActive(on);
  if (tab->childCount() > 1) tab->GetChild(1)->gameObject()->SetActive(!on);
  if (on && tab->childCount() > 0)
    if (auto* a = tab->GetChild(0)->gameObject()->GetComponent<engine::Animator>()) a->Play("AnimTab", 0, 0);
}

// Reloads the cards of every sub-shop built so far, not just the visible one, so a hidden tab is
// up to date when it is opened again.
void ScreenShopSkin::RefreshUI() { actionUpdateUI.Invoke(); }

void ScreenShopSkin::UpdateData(DataPlayer& player) {
  if (txtGold) txtGold->SetText(std::to_string(player.gold));
}

// The four functions from here on build their sub-shop at most once. Later openings reuse the
// cards, whose number is fixed by the list at the time of the build; only their contents are
// refreshed.
void ScreenShopSkin::InitShopScewCharacter() {
  if (initShop1) return;
  initShop1 = true;
  BuildCards(TypeShop::Shop1, TemplateName(TypeShop::Shop1), Shop().shopScewCharacter);
}
void ScreenShopSkin::InitShopBG() {
  if (initShop2) return;
  initShop2 = true;
  BuildCards(TypeShop::Shop2, TemplateName(TypeShop::Shop2), Shop().shopBG);
}
void ScreenShopSkin::InitShopBoard() {
  if (initShop3) return;
  initShop3 = true;
  BuildCards(TypeShop::Shop3, TemplateName(TypeShop::Shop3), Shop().shopBoard);
}
void ScreenShopSkin::InitShopScew() {
  if (initShop4) return;
  initShop4 = true;
  BuildCards(TypeShop::Shop4, TemplateName(TypeShop::Shop4), Shop().shopScew);
}

// Expects the card container to be the first child of the scroll view's first child. It must run
// once per sub-shop, because each run adds cards and reload steps without removing earlier ones.
void ScreenShopSkin::BuildCards(TypeShop type, const char* templateName, std::vector<ItemGame>& list) {
  engine::Transform* scroll = Scroll(type);
  engine::Transform* content = scroll && scroll->childCount() > 0 && scroll->GetChild(0)->childCount() > 0
                                   ? scroll->GetChild(0)->GetChild(0)
                                   : nullptr;
  if (!content) {
    engine::Log::Error(std::string("[ScreenShopSkin] the scroll view of ") + templateName + " has no content");
    return;
  }
  engine::GameObject* proto = engine::Resources::Load(std::string("Preb/") + templateName);
  if (!proto || !proto->GetComponent<ItemShop>()) {
    engine::Log::Error(std::string("[ScreenShopSkin] no card template Preb/") + templateName);
    return;
  }
  // At least one column, since the count is used as a divisor below.
  const int cols = std::max(1, columns);
  // Rounds up so a partly filled last row counts: 10 items in 3 columns give (10 + 2) / 3 = 4
  // rows.
  const int rows = (static_cast<int>(list.size()) + cols - 1) / cols;
  // The height follows the rows so that all of them can be scrolled to. With padding 20, cells 300
  // high and 4 rows it is 40 + 1200 = 1240.
  if (auto* crt = dynamic_cast<engine::RectTransform*>(content))
    crt->SetSizeDelta({crt->sizeDelta().x, padding * 2 + cellSize.y * static_cast<float>(rows)});

  engine::Ref<ScreenShopSkin> self(this);
  for (size_t k = 0; k < list.size(); ++k) {
    // The id is copied so the callbacks never hold a pointer into the list.
    const int itemId = list[k].id;
    engine::GameObject* copy = engine::GameObject::Instantiate(proto, content);
    ItemShop* card = copy->GetComponent<ItemShop>();
    // Grid from the content's top centre, row by row.
    if (auto* rt = copy->rectTransform()) {
      rt->SetAnchorMin({0.5f, 1});
      rt->SetAnchorMax({0.5f, 1});
      // With 3 columns, k = 3 gives c = 0 and r = 1. For cells of 200 x 300 and padding 20 that is
      // x = (0 - 1) * 200 = -200 and y = -20 - 300 * 1.5 = -470. Subtracting half of (cols - 1)
      // centres the row.
      const int c = static_cast<int>(k) % cols, r = static_cast<int>(k) / cols;
      rt->SetAnchoredPosition({(static_cast<float>(c) - (static_cast<float>(cols) - 1) / 2) * cellSize.x,
                               -padding - cellSize.y * (static_cast<float>(r) + 0.5f)});
    }
    engine::Ref<ItemShop> cardRef(card);
    card->actionClick.Add([self, type, itemId, cardRef] {
      if (ScreenShopSkin* s = self.Get()) s->OnSelect(type, itemId, cardRef.Get());
    });
    if (engine::Button* b = card->btnUnlock.Get())
      b->onClick.Add([self, type, itemId] {
        if (ScreenShopSkin* s = self.Get()) s->OnBuy(type, itemId);
      });
    // This is the step RefreshUI runs. It also gives the card its first contents, as nothing is
    // loaded into it during the build.
    actionUpdateUI.Add([type, itemId, cardRef] {
      ItemShop* c = cardRef.Get();
      ItemGame* item = SkinItem(type, itemId);
      if (c && item) c->Load(*item);
    });
  }
}

void ScreenShopSkin::OnSelect(TypeShop type, int itemId, ItemShop* card) {
  ItemGame* item = SkinItem(type, itemId);
  if (type == TypeShop::Shop3) {
    engine::Log::Info(std::string("add Smt 0 : ") + StatusName(item) + "   " + std::to_string(itemId) + "  " +
                      (card ? card->gameObject()->name() : std::string()));
  }
  // Only an owned skin that is not in use can be selected; clicks on locked or already selected
  // cards change nothing.
  if (!item || item->typeStatusGame != TypeStatusItemGame::Unlock) return;
  SelectSkin(type, itemId);
  // Runs after the selection is stored, so the old card and the new one both redraw with their new
  // status.
  RefreshUI();
  switch (type) {
    case TypeShop::Shop1:
      UpdateSkinWithHomeActive();
      break;
    case TypeShop::Shop2:
      GameAction::ActionUpdateDataPlayer.Invoke(Player());
      GameAction::ActionUpdateSkin.Invoke();
      break;
    case TypeShop::Shop3:
      engine::Log::Info("Select : " + std::to_string(itemId));
      break;
    case TypeShop::Shop4:
      break;
  }
}

// Opens the purchase popup and hands it the two ways to pay. Both callbacks may run much later, so
// they look up the item or shop data again and refresh the cards only if this screen still exists.
void ScreenShopSkin::OnBuy(TypeShop type, int itemId) {
  PopupUI* popups = PopupUI::Instance();
  if (!popups) return;
  PopUpBuySkin* popup = nullptr;
  popups->Show(popup, {}, ShowType::NotHide);
  if (!popup) return;
  popup->Init(itemId, type);
  engine::Ref<ScreenShopSkin> self(this);
  popup->actionBuy = [self, type, itemId] {
    ItemGame* item = SkinItem(type, itemId);
    if (!item) return;
    DataPlayer& p = Player();
    engine::Log::Info("COst : " + std::to_string(item->cost) + " " + std::to_string(p.gold));
    // Gold equal to the cost is enough: 500 gold buys an item for 500. On a shortfall the player
    // gets a notice, nothing is charged and the popup is not closed here.
    if (p.gold < item->cost) {
      BoardShell::Installed().Notif(GameText::GetText(TypeText::NOTI_NOT_ENOUGH_RESOURCES));
      return;
    }
    p.MinusCoins(item->cost);
    SelectSkin(type, itemId);
    if (ScreenShopSkin* s = self.Get()) s->RefreshUI();
    // Comes after the charge so that UpdateData writes the reduced gold to the label.
    GameAction::ActionUpdateDataPlayer.Invoke(p);
    FinishSkinPurchase(type);
  };
  popup->actionBuyAds = [self, type, itemId] {
    BoardShell::Installed().ShowAds(
        [self, type, itemId] {
          DataShop& shop = Shop();
          shop.adsRemain += 1;
          // Despite its name, adsRemain counts views upwards. With ads at 3, the first two views
          // leave it at 1 and 2; the third resets it to 0 and grants the skin.
          if (shop.adsRemain >= shop.ads) {
            shop.adsRemain = 0;
            SelectSkin(type, itemId);
            if (ScreenShopSkin* s = self.Get()) s->RefreshUI();
            GameAction::ActionUpdateDataPlayer.Invoke(Player());
            FinishSkinPurchase(type);
          }
          // Outside the branch, so progress that has not yet earned the skin is saved as well.
          shop.Save();
          GameHelper::LogViewAds("Reward", "Shop", PopUpBuySkin::AnalyticsPosition(type));
        },
        1);
  };
}

// Makes the cards appear one after another. Clearing actionUpdate drops the steps of the tab shown
// before, along with anything else queued there, so this list should hold nothing but card
// animations.
void ScreenShopSkin::PlayAnim(const std::vector<ItemShop*>& cards) {
  actionUpdate.Clear();
  for (size_t k = 0; k < cards.size(); ++k) {
    ItemShop* card = cards[k];
    engine::GameObject* go = card->gameObject();
    // Scale and alpha are zeroed here and not in the first step, otherwise cards waiting for their
    // turn would be visible at full size.
    go->transform()->SetLocalScale({0, 0, 1});
    auto* group = go->GetComponent<engine::CanvasGroup>();
    if (!group) group = go->AddComponent<engine::CanvasGroup>();
    group->alpha = 0;
    struct Step {
      float delay, t;
    };
    // Card k waits k * 0.1 s, and its progress then grows by 4 per second. Card 3 thus starts
    // after about 0.3 s and is done about 0.25 s later. The state is shared through a pointer so
    // that it persists from one call of the step to the next.
    auto step = std::make_shared<Step>(Step{0.1f * static_cast<float>(k), 0});
    engine::Ref<ItemShop> ref(card);
    engine::Ref<ScreenShopSkin> self(this);
    actionUpdate.AddWhile([ref, self, step] {
      ItemShop* c = ref.Get();
      ScreenShopSkin* s = self.Get();
      // Returning false ends the step, here because the card or the screen is gone.
      if (!c || !s) return false;
      if (step->delay > 0) {
        step->delay -= engine::Time::deltaTime;
        return true;
      }
      // Tested before the advance so that the final values are still applied. With frames of 0.1
      // s, t runs 0.4, 0.8, 1.2; the call at 1.2 sets alpha to 1, and the next one ends the step.
      if (step->t > 1) return false;
      step->t += engine::Time::deltaTime * 4;
      if (auto* g = c->gameObject()->GetComponent<engine::CanvasGroup>()) g->alpha = engine::mathf::Clamp01(step->t);
      // Only alpha is clamped; the scale is taken from the curve as it is, so keys above 1 let a
      // card swell past its size before settling.
      float k = s->anim.Evaluate(step->t);
      c->transform()->SetLocalScale({k, k, 1});
      return true;
    });
  }
}

}  // namespace game
