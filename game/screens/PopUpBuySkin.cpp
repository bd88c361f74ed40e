/*
 * Presents one locked skin item and forwards the buy and advertisement presses to callbacks set
 * from outside, so no purchase logic lives here. Init binds the handlers once, remembers the item
 * and calls UpdateUI, which draws the price, caption, picture and advertisement count. The gold
 * balance takes another path: UpdateUI raises the player-data event, and the popup's own
 * subscription answers it through UpdateItem.
 */
#include "game/screens/PopUpBuySkin.h"

#include <string>

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/screens/ScreenShopSkin.h"

namespace game {

PW_REGISTER_COMPONENT(PopUpBuySkin)

void PopUpBuySkin::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("txtUnlock", txtUnlock);
  f("txtRemainAds", txtRemainAds);
  f("txtGold", txtGold);
  f("txtCostGold", txtCostGold);
  f("btnBuy", btnBuy);
  f("btnAds", btnAds);
  f("btnX", btnX);
  f("imgSkin", imgSkin);
  f("img1", img1);
  f("img2", img2);
}

void PopUpBuySkin::OnDestroy() { subData_.Reset(); }

TypeText PopUpBuySkin::Caption(TypeShop type) {
  switch (type) {
    case TypeShop::Shop1:
      return TypeText::SKIN_POPUP_CHARACTER;
    case TypeShop::Shop2:
      return TypeText::SKIN_POPUP_BACKGROUND;
    case TypeShop::Shop3:
      return TypeText::SKIN_POPUP_BOARD;
    // Leaves the switch for the final return, so the screw caption also serves a value outside the
    // enum.
    case TypeShop::Shop4:
      break;
  }
  return TypeText::SKIN_POPUP_SCREW;
}

const char* PopUpBuySkin::AnalyticsPosition(TypeShop type) {
  switch (type) {
    case TypeShop::Shop1:
      return "UnlockScrewChr";
    case TypeShop::Shop2:
      return "UnlockBG";
    case TypeShop::Shop3:
      return "UnlockBoard";
    case TypeShop::Shop4:
      break;
  }
  return "SUnlockScrew";
}

void PopUpBuySkin::Init(int itemId, TypeShop itemType) {
  if (!init) {
    init = true;
    engine::Ref<PopUpBuySkin> self(this);
    if (btnX)
      btnX->onClick.Add([] {
        if (PopupUI* popups = PopupUI::Instance()) popups->Hide<PopUpBuySkin>();
      });
    if (btnBuy)
      btnBuy->onClick.Add([self] {
        PopUpBuySkin* s = self.Get();
        // With no callback set, the press does nothing.
        if (!s || !s->actionBuy) return;
        auto buy = s->actionBuy;  // the purchase may close the popup
        buy();
      });
    if (btnAds)
      btnAds->onClick.Add([self] {
        PopUpBuySkin* s = self.Get();
        if (!s) return;
        if (s->actionBuyAds) {
          auto ads = s->actionBuyAds;
          ads();
        }
        // The reference is resolved again because the callback may have destroyed the popup. If it
        // is still there, the redraw picks up a changed advertisement count.
        if (PopUpBuySkin* again = self.Get()) again->UpdateUI(again->type, again->id);
      });
    // Has to exist before the UpdateUI call below, whose event fills the gold text.
    subData_ = GameAction::ActionUpdateDataPlayer.Subscribe([self](DataPlayer& p) {
      if (PopUpBuySkin* s = self.Get()) s->UpdateItem(p);
    });
  }
  // UpdateUI switches on just the images its sub-shop uses. Without this reset, opening a
  // character after a screw would leave both screw images on display.
  for (engine::Image* img : {img1.Get(), img2.Get(), imgSkin.Get()})
    if (img) img->gameObject()->SetActive(false);
  id = itemId;
  type = itemType;
  UpdateUI(type, id);
}

void PopUpBuySkin::UpdateUI(TypeShop shopType, int itemId) {
  GameAction::ActionUpdateDataPlayer.Invoke(GameData::GetData<DataPlayer>());
  // The lookup can yield null, in which case the price is left blank.
  ItemGame* item = SkinItem(shopType, itemId);
  if (txtCostGold) txtCostGold->SetText(item ? std::to_string(item->cost) : std::string());
  if (txtUnlock) txtUnlock->SetText(GameText::GetText(Caption(shopType)));
  auto show = [](engine::Image* img) {
    if (img) img->gameObject()->SetActive(true);
    return img;
  };
  switch (shopType) {
    case TypeShop::Shop1:
      // The box_ slots belong to image objects, not sub-shops: slot 0 goes with imgSkin for the
      // first three, and slots 1 and 2 with the two halves of a screw. A new picture on an
      // existing image must reuse its slot.
      SetSkinPicture(show(imgSkin.Get()), "Skin/ScewCharacter/hero/", itemId, true, box_[0]);
      break;
    case TypeShop::Shop2:
      SetSkinPicture(show(imgSkin.Get()), "Skin/BG/BgUI/bgr_", itemId, false, box_[0]);
      break;
    case TypeShop::Shop3:
      SetSkinPicture(show(imgSkin.Get()), "Skin/Board/broad_", itemId, false, box_[0]);
      break;
    case TypeShop::Shop4:
      SetSkinPicture(show(img1.Get()), "Skin/Screw/Scew/screw_", itemId, true, box_[1]);
      SetSkinPicture(show(img2.Get()), "Skin/Screw/TailScew/screw_", itemId, true, box_[2]);
      break;
  }
  const DataShop& shop = GameData::GetData<DataShop>();
  if (txtRemainAds) txtRemainAds->SetText(std::to_string(shop.adsRemain) + "/" + std::to_string(shop.ads));
}

void PopUpBuySkin::UpdateItem(DataPlayer& player) {
  if (txtGold) txtGold->SetText(std::to_string(player.gold));
}

}  // namespace game
