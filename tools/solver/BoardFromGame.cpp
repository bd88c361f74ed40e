/*
 * Takes a snapshot of the live stage as plain points and indices that the solver can search
 * without touching the game. Board holes are read first, because screws are then matched to them
 * by position, and the plate and key passes look up the screws gathered before them. The parallel
 * vectors grow in step, so a model index leads back to its live screw or plate.
 */
#include "tools/solver/BoardFromGame.h"

#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardTypes.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"

namespace solver {

LiveBoard ReadBoard(game::GameController& gc, bool (*gone)(game::ElementPlate*)) {
  LiveBoard live;
  Board& b = live.board;
  for (game::ElementHoleMask* h : gc.GetAllMainHole()) {
    b.spots.push_back(h->transform()->position().xy());
    b.spotLocked.push_back(h->isLock);
  }
  for (game::ElementScrew* s : gc.AllElementScew) {
    if (!s || !s->gameObject()->activeInHierarchy()) continue;
    Vec2 p = s->transform()->position().xy();
    int spot = -1;
    for (size_t k = 0; k < b.spots.size(); ++k)
      if (Vec2::Distance(b.spots[k], p) < 0.1f) spot = static_cast<int>(k);
    if (spot < 0) {  // a screw off every board hole (lifted): it still takes up its place
      b.spots.push_back(p);
      // Locked, so OpenSpots never offers it as a target, and Moves skips the screw too, being at
      // distance 0 from a locked spot.
      b.spotLocked.push_back(true);
      spot = static_cast<int>(b.spots.size()) - 1;
    }
    live.screws.push_back(s);
    b.screwSpot.push_back(spot);
    b.screwLocked.push_back(s->isLock);
  }
  for (game::ElementPlate* p : gc.AllElementPlate) {
    if (!p || p->typeElement == game::TypeElement::BasketPlate) continue;
    ModelPlate mp;
    mp.layer = p->gameObject()->layer();
    // With no collider path the outline stays empty: SignedDistance then gives 1e9, and only the
    // holes can block a spot.
    if (auto* col = p->gameObject()->GetComponent<engine::PolygonCollider2D>(); col && col->pathCount() > 0)
      for (Vec2 q : col->GetPath(0)) mp.outline.push_back(p->transform()->TransformPoint(q));
    for (game::ElementHoleMask* h : gc.AllElementHoleMasks) {
      if (!h || h->IsMainHole || !h->gameObject()->activeInHierarchy()) continue;
      engine::Transform* parent = h->transform()->parent();
      if (parent && parent->gameObject()->GetComponent<game::ElementPlate>() == p)
        mp.holes.push_back(h->transform()->position().xy());
    }
    live.plates.push_back(p);
    // Fallen plates are kept and flagged, not skipped, so indices still match live.plates.
    b.fallen.push_back(gone(p));
    b.plates.push_back(std::move(mp));
  }
  // A plate at rest on no screw lies on screws beside it: the model lets it fall on once one
  // of them goes.
  for (size_t q = 0; q < b.plates.size(); ++q) {
    if (b.fallen[q]) continue;
    ModelPlate& mp = b.plates[q];
    // Same 0.2 reach as kPinned in the model, so both agree on which plates a screw holds.
    bool pinned = false;
    for (int spot : b.screwSpot)
      for (Vec2 h : mp.holes)
        if (Vec2::Distance(h, b.spots[spot]) < 0.2f) pinned = true;
    if (pinned) continue;
    for (int spot : b.screwSpot)
      if (std::abs(SignedDistance(b.spots[spot], mp.outline)) < 0.6f) mp.rests.push_back(b.spots[spot]);
  }
  for (game::ElementKey* k : gc.AllElementKey) {
    if (!k || k->activeEvt || !k->gameObject()->activeInHierarchy()) continue;
    game::ElementScrew* target = k->elementScew.Get();
    // A key whose screw was not gathered above, such as an inactive one, finds no match and is
    // dropped.
    for (size_t s = 0; s < live.screws.size(); ++s)
      if (live.screws[s] == target) b.keys.push_back({k->transform()->position().xy(), static_cast<int>(s)});
  }
  return live;
}

}  // namespace solver
