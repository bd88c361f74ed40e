// The skin shop's buy popup for one locked item: its picture, the kind of item, its gold price
// with a buy button, and the advertisement button with the shared count of advertisements
// watched toward a free unlock ("3/5"). The shop sets what the two buttons do.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/data/DataShop.h"
#include "game/ui/GameText.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class DataPlayer;

class PopUpBuySkin : public Panel {
  PW_COMPONENT(PopUpBuySkin)
 public:
  PopUpBuySkin() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void OnDestroy() override;

  // Binds the buttons on the first call, then shows item `id` of sub-shop `type`.
  void Init(int id, TypeShop type);
  void UpdateUI(TypeShop type, int id);
  void UpdateItem(DataPlayer& player);

  // The caption key and the analytics position of a sub-shop.
  static TypeText Caption(TypeShop type);
  static const char* AnalyticsPosition(TypeShop type);

  engine::Ref<engine::Text> txtUnlock, txtRemainAds, txtGold, txtCostGold;
  engine::Ref<engine::Button> btnBuy, btnAds, btnX;
  std::function<void()> actionBuy, actionBuyAds;
  engine::Ref<engine::Image> imgSkin, img1, img2;
  int id = 0;
  TypeShop type = TypeShop::Shop1;
  bool init = false;

 private:
  engine::Subscription subData_;
  std::optional<engine::Vec2> box_[3];  // authored picture sizes
};

}  // namespace game
