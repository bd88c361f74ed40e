/*
 * Runs the shop's two reward panels. A claim button shows an advertisement whose callback takes
 * one claim off DataIAP, credits the reward, saves and raises actionUpdateUIIAP; a trade button
 * takes gold from DataPlayer and credits tickets. Both end in one shared flight routine, which
 * hands the amount to ResourceAnim together with the main frame's icon and counter text. Counters
 * are lowered before the event is raised, so its listeners read the new values.
 */
#include "game/screens/ShopPacks.h"

#include <optional>
#include <string>

#include "engine/device/Device.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataIAP.h"
#include "game/data/DataPlayer.h"
#include "game/data/ResourceAnim.h"
#include "game/platform/GameHelper.h"
#include "game/screens/PopUpFeatureGame.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace game {

PW_REGISTER_COMPONENT(PackDaily)
PW_REGISTER_COMPONENT(PackTrading)

namespace {
// T chooses which resource is credited while `gold` only chooses the icon and text, so the two
// have to agree, as they do in FlyGold and FlyTickets. With no frame the target stays null and the
// text empty, and the amount still goes to AddRs.
template <class T>
void Fly(int amount, bool gold, std::optional<engine::Vec3> from) {
  PopUpFeatureGame* frame = engine::FindObjectOfType<PopUpFeatureGame>();
  engine::Transform* target = nullptr;
  engine::Ref<engine::Text> text;
  if (frame) {
    target = gold ? frame->iconCoins.Get() : frame->iconTicket.Get();
    text = gold ? frame->txtGold : frame->txtTickets;
  }
  // The landing sound is one hook shared by all flights, so it is set only while the hook is
  // empty.
  if (!ResourceAnim::onIconLanded)
    ResourceAnim::onIconLanded = [] {
      if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip(AudioClipDefine::Coins);
    };
  engine::Vec3 init = from.value_or(engine::Vec3{static_cast<float>(engine::Device::screenWidth() / 2), 0, 0});
  // The text is captured as a Ref and resolved at each call, because the frame may be gone while
  // icons are still in the air.
  ResourceAnim::AddRs<T>(amount, init, target, [text](int shown) {
    engine::Text* t = text.Get();
    if (!t) return;
    t->SetText(std::to_string(shown));
    if (ResourceAnim* a = ResourceAnim::Get()) a->PlayAnim(t->transform());
  });
}

std::string Counter(int curr, int max) { return std::to_string(curr) + "/" + std::to_string(max); }

// A spent claim button cannot be pressed and is drawn dimmed with its glyph (the button itself
// has no look of its own for that).
void SetUsable(engine::Button* b, bool usable) {
  b->interactable = usable;
  for (engine::Image* img : b->gameObject()->GetComponentsInChildren<engine::Image>(true))
    img->color = usable ? engine::Color::White() : engine::Color{0.6f, 0.6f, 0.6f, 0.85f};
}
}  // namespace

void FlyGold(int amount, std::optional<engine::Vec3> from) { Fly<RsCoins>(amount, true, from); }
void FlyTickets(int amount, std::optional<engine::Vec3> from) { Fly<RsTicket>(amount, false, from); }

void PackDaily::Fields(engine::FieldIO& f) {
  f("txtAdsGold", txtAdsGold);
  f("txtAdsTickets", txtAdsTickets);
  f("btnClaimGold", btnClaimGold);
  f("btnClaimTicket", btnClaimTicket);
}

void PackDaily::OnInit() {
  engine::Ref<PackDaily> self(this);
  if (engine::Button* b = btnClaimGold.Get())
    b->onClick.Add([self] {
      // The callback holds a Ref, not a raw pointer: if the panel is gone when the advertisement
      // ends, no claim is taken and nothing is paid.
      BoardShell::Installed().ShowAds(
          [self] {
            if (PackDaily* p = self.Get()) p->OnGoldWatched();
          },
          3);
    });
  if (engine::Button* b = btnClaimTicket.Get())
    b->onClick.Add([self] {
      BoardShell::Installed().ShowAds(
          [self] {
            if (PackDaily* p = self.Get()) p->OnTicketWatched();
          },
          4);
    });
}

void PackDaily::OnGoldWatched() {
  auto& iap = GameData::GetData<DataIAP>();
  // Checked again here because the button's state dates from the last refresh; at zero nothing is
  // paid or saved. With 3 claims left, one viewing pays 25 gold and leaves 2.
  if (iap.currClaimGold <= 0) return;
  iap.currClaimGold -= 1;
  ClaimRewardGold(kGold);
  iap.Save();
  GameAction::actionUpdateUIIAP.Invoke();
  GameHelper::LogViewAds("Reward", "Shop", "ClaimGold");
}

void PackDaily::OnTicketWatched() {
  auto& iap = GameData::GetData<DataIAP>();
  if (iap.currTicket <= 0) return;
  iap.currTicket -= 1;
  ClaimRewardTicket(kTickets);
  iap.Save();
  GameAction::actionUpdateUIIAP.Invoke();
  GameHelper::LogViewAds("Reward", "Shop", "ClaimTicket");
}

void PackDaily::ClaimRewardGold(int amount) { FlyGold(amount); }
void PackDaily::ClaimRewardTicket(int amount) { FlyTickets(amount); }

void PackDaily::OnRefresh() {
  auto& iap = GameData::GetData<DataIAP>();
  // The first number is claims left, not claims used: after one of three it reads 2/3.
  if (engine::Text* t = txtAdsGold.Get()) t->SetText(Counter(iap.currClaimGold, iap.maxGold));
  if (engine::Text* t = txtAdsTickets.Get()) t->SetText(Counter(iap.currTicket, iap.maxTicket));
  if (engine::Button* b = btnClaimGold.Get()) SetUsable(b, iap.currClaimGold > 0);
  if (engine::Button* b = btnClaimTicket.Get()) SetUsable(b, iap.currTicket > 0);
}

void PackTrading::Fields(engine::FieldIO& f) {
  f("btnTradeGoldSliver", btnTradeGoldSliver);
  f("btnTradeGoldGold", btnTradeGoldGold);
}

void PackTrading::OnInit() {
  engine::Ref<PackTrading> self(this);
  if (engine::Button* b = btnTradeGoldSliver.Get())
    b->onClick.Add([self] {
      if (PackTrading* p = self.Get()) p->Trade(kSliver);
    });
  if (engine::Button* b = btnTradeGoldGold.Get())
    b->onClick.Add([self] {
      if (PackTrading* p = self.Get()) p->Trade(kGoldOffer);
    });
}

void PackTrading::Trade(Offer offer) {
  auto& player = GameData::GetData<DataPlayer>();
  // Having exactly the price is enough. With 250 gold the 300 offer only shows the notice, while
  // the 100 offer leaves 150 and gives 3 tickets.
  if (player.gold < offer.gold) {
    BoardShell::Installed().Notif(GameText::GetText(TypeText::NOTI_NOT_ENOUGH_RESOURCES));
    return;
  }
  player.MinusCoins(offer.gold);
  ClaimRewardTicket(offer.tickets);
}

void PackTrading::ClaimRewardTicket(int amount) { FlyTickets(amount); }

}  // namespace game
