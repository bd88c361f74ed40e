// The skin tab's screen on the right of the main frame: four sub-shops (screw characters,
// backgrounds, boards, screws), each a scrolled grid of cards built once from the skin
// catalogue. A card shows its item locked, owned or in use; tapping an owned card puts it in
// use, and a locked card's unlock button opens PopUpBuySkin (gold or advertisements).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Events.h"
#include "game/data/DataShop.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

class DataPlayer;
class PopUpFeatureGame;

// One catalogue item on a card: three state faces of which exactly one shows, and the unlock
// button that opens the buy popup. A tap on the card runs actionClick: released over the card,
// as buttons are, so a drag that scrolls the list past the drag threshold selects nothing.
class ItemShop : public engine::Component, public engine::IPointerClickHandler {
 public:
  void Fields(engine::FieldIO& f) override;
  void OnPointerClick(engine::PointerEventData& e) override;
  virtual void OpenLock();
  virtual void OpenUnlock();
  virtual void OpenSelect();
  // Activates the card, writes the item's price and shows the face of the item's status.
  virtual void Load(const ItemGame& item);
  void OpenStatus(TypeStatusItemGame status);

  int id = 0;
  engine::Ref<engine::Transform> transLock, transUnlock, transSelect;
  engine::Ref<engine::Button> btnUnlock;
  engine::Ref<engine::Text> txtCost;  // the price on the unlock button
  engine::Action<> actionClick;

 protected:
  void Faces(bool lock, bool unlock, bool select);
  // The authored sizes of the card's pictures, which a picture's own size never exceeds.
  std::optional<engine::Vec2> box_[3];
};

class ItemShopScewCharacter : public ItemShop {
  PW_COMPONENT(ItemShopScewCharacter)
 public:
  void Fields(engine::FieldIO& f) override;
  void Load(const ItemGame& item) override;
  void OpenLock() override;
  void OpenUnlock() override;
  void OpenSelect() override;

  engine::Ref<engine::Image> imgIcon, skinOff;
};

class ItemShopBG : public ItemShop {
  PW_COMPONENT(ItemShopBG)
 public:
  void Fields(engine::FieldIO& f) override;
  void Load(const ItemGame& item) override;

  engine::Ref<engine::Image> imgBg;
};

class ItemShopBoard : public ItemShop {
  PW_COMPONENT(ItemShopBoard)
 public:
  void Fields(engine::FieldIO& f) override;
  void Load(const ItemGame& item) override;
  void OpenLock() override;
  void OpenUnlock() override;
  void OpenSelect() override;

  engine::Ref<engine::Image> imgBg;
  engine::Ref<engine::Transform> shadow;
};

class ItemShopScew : public ItemShop {
  PW_COMPONENT(ItemShopScew)
 public:
  void Fields(engine::FieldIO& f) override;
  void Load(const ItemGame& item) override;
  void OpenLock() override;
  void OpenUnlock() override;
  void OpenSelect() override;

  engine::Ref<engine::Image> img1, img2, screwOff;
};

class ScreenShopSkin : public Panel {
  PW_COMPONENT(ScreenShopSkin)
 public:
  void Fields(engine::FieldIO& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Called at every slide of the main frame: the screw-character sub-shop shows first, its
  // tab already selected.
  void Init();
  // Shows one sub-shop (building its cards the first time), pops its cards in, selects its tab
  // and reloads every card.
  void OpenScroll(TypeShop type);
  void OpenTabScroll(TypeShop type);
  void OpenTab(TypeShop type);
  // Child 0 of a tab is its selected look (playing "AnimTab" when turned on), child 1 the other.
  void OnOffTab(engine::Transform* tab, bool on);
  void RefreshUI();
  void UpdateData(DataPlayer& player);
  void InitShopScewCharacter();
  void InitShopBG();
  void InitShopBoard();
  void InitShopScew();
  // Staggered pop-in: card k waits 0.1 k s, then fades and scales in over 0.25 s.
  void PlayAnim(const std::vector<ItemShop*>& cards);

  // Fits `body` between the main frame's bars at the frame's scale, keeping at least
  // minBodyHeight units (PopUpFeatureGame::FitBetweenBars). Without a frame the authored layout
  // stays.
  void FitBody();

  // The cards of a sub-shop (built or not), in catalogue order.
  std::vector<ItemShop*> Cards(TypeShop type) const;
  engine::Transform* Scroll(TypeShop type) const;
  engine::Transform* Tab(TypeShop type) const;

  engine::Ref<engine::Button> btnX;
  engine::Ref<engine::Text> txtTitle, txtGold;
  // The screen's content between the main frame's top bar and its tab bar (see FitBody).
  engine::Ref<engine::RectTransform> body;
  TypeShop typeShopCurr = TypeShop::Shop1;
  engine::Ref<engine::Transform> tab1, tab2, tab3, tab4;
  engine::Ref<engine::Transform> scroll1, scroll2, scroll3, scroll4;
  std::vector<engine::Vec2> animKeys;  // (time, scale) points of `anim`
  engine::AnimationCurve anim;
  // Grid of the cards inside a scroll view's content.
  int columns = 3;
  engine::Vec2 cellSize{300, 360};
  float padding = 30;
  float minBodyHeight = 1188;  // title, tabs and two whole rows of cards
  bool initShop1 = false, initShop2 = false, initShop3 = false, initShop4 = false;
  engine::Action<> actionUpdateUI;
  engine::Action<> actionUpdate;
  bool init = false;

 private:
  // Clones the card template under the sub-shop's content for every item of `list`.
  void BuildCards(TypeShop type, const char* templateName, std::vector<ItemGame>& list);
  void OnSelect(TypeShop type, int itemId, ItemShop* card);
  void OnBuy(TypeShop type, int itemId);
  engine::Subscription subData_;
};

// Runs the select operation of a sub-shop's catalogue.
void SelectSkin(TypeShop type, int id);
// The catalogue item of a sub-shop by id, or null.
ItemGame* SkinItem(TypeShop type, int id);
// After a skin of `type` was bought or unlocked with the buy popup open: closes the popup and,
// for characters and backgrounds, raises the skin hook (characters with the home screen's object
// briefly active so its map re-skins).
void FinishSkinPurchase(TypeShop type);
// Raises GameAction::ActionUpdateSkin with the home screen's object active.
void UpdateSkinWithHomeActive();
// Puts the picture `prefix` + id on `img`; a missing picture keeps the image's own (the loader
// logs it). With `native` the image takes the picture's size, shrunk to fit `box` (the size
// the image was authored with, recorded on the first call) so a large picture never spills.
void SetSkinPicture(engine::Image* img, const std::string& prefix, int id, bool native,
                    std::optional<engine::Vec2>& box);

}  // namespace game
