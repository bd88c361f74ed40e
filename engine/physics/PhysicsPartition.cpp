// Physics state: layers grouped into Box2D worlds (see PhysicsWorld.h).
#include "engine/physics/PhysicsState.h"

namespace engine::physics::detail {

// Splits the 32 physics layers into sets that can never touch each other and gives each set its
// own Box2D world. Groups joins colliding layers with a union-find over layer numbers and returns
// one bitmask per root: with moving bodies on 0, 1 and 3, where only 0 and 1 collide, the result
// is 0b0011 and 0b1000. UpdatePartition matches those masks to the existing worlds, extends or
// adds worlds where that is enough, and otherwise goes through TearDown and starts from none.
std::vector<uint32_t> State::Groups(uint32_t layers) const {
  std::array<int, 32> parent{};
  for (int i = 0; i < 32; ++i) parent[static_cast<size_t>(i)] = i;
  auto find = [&](int x) {
    while (parent[static_cast<size_t>(x)] != x) x = parent[static_cast<size_t>(x)];
    return x;
  };
  for (int i = 0; i < 32; ++i)
    for (int j = i + 1; j < 32; ++j)
      if ((layers >> i & 1) && (layers >> j & 1) && Project::LayersCollide(i, j)) {
        int a = find(i), b = find(j);
        if (a != b) parent[static_cast<size_t>(a)] = b;
      }
  std::vector<uint32_t> groups;
  for (int i = 0; i < 32; ++i) {
    if (!(layers >> i & 1) || find(i) != i) continue;
    uint32_t g = 0;
    for (int j = 0; j < 32; ++j)
      if ((layers >> j & 1) && find(j) == i) g |= 1u << j;
    groups.push_back(g);
  }
  return groups;
}

// Counts only layers that hold a non-static body now. A layer that a world still lists after its
// last moving body left forces neither a merge nor a split.
void State::UpdatePartition() {
  bodiesDirty = false;
  uint32_t live = 0;
  for (auto& bi : bodies)
    if (bi->type != RigidbodyType2D::Static) live |= 1u << bi->layer;
  std::vector<uint32_t> groups = Groups(live);
  bool rebuild = false;
  std::vector<int> target(groups.size(), -1);
  for (size_t g = 0; g < groups.size(); ++g)
    for (size_t wi = 0; wi < worlds.size(); ++wi)
      if (worlds[wi]->layers & live & groups[g]) {
        if (target[g] >= 0) rebuild = true;  // two worlds must merge
        target[g] = static_cast<int>(wi);
      }
  for (auto& ws : worlds) {
    int hit = 0;
    for (uint32_t g : groups)
      if (ws->layers & live & g) ++hit;
    if (hit > 1) rebuild = true;  // a world holds groups that no longer touch
  }
  bool grown = false;
  if (rebuild) {
    TearDown();
    ++rebuilds;
    std::fill(target.begin(), target.end(), -1);
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    if (target[g] >= 0 && (worlds[static_cast<size_t>(target[g])]->layers & groups[g]) == groups[g]) continue;
    grown = true;
    if (target[g] < 0) {
      auto ws = std::make_unique<WorldSlot>();
      ws->w = std::make_unique<b2World>(ToB2(gravity));
      // Box2D keeps these raw pointers. The slot is heap-allocated, so they stay valid when the
      // unique_ptr moves into the vector or the vector grows.
      ws->w->SetContactFilter(&ws->filter);
      ws->w->SetContactListener(&ws->listener);
      target[g] = static_cast<int>(worlds.size());
      worlds.push_back(std::move(ws));
    }
    for (size_t wi = 0; wi < worlds.size(); ++wi)
      if (static_cast<int>(wi) != target[g]) worlds[wi]->layers &= ~groups[g];
    WorldSlot& ws = *worlds[static_cast<size_t>(target[g])];
    ws.layers |= groups[g];
  }
  // No world gained a layer, so layerWorld and the need masks still hold.
  if (!grown) return;
  layerWorld.fill(-1);
  for (size_t wi = 0; wi < worlds.size(); ++wi) {
    WorldSlot& ws = *worlds[wi];
    uint32_t need = 0;
    for (int l = 0; l < 32; ++l)
      if (ws.layers >> l & 1) {
        need |= Project::Settings().collides[static_cast<size_t>(l)];
        layerWorld[static_cast<size_t>(l)] = static_cast<int>(wi);
      }
    ws.needMask = need;
  }
  // Static colliders may now be needed in more worlds.
  for (auto& ci : colliders)
    if (!ci->body) MarkDirty(ci.get());
  // Bodies whose layer moved to another world.
  for (auto& bi : bodies)
    if (bi->b && bi->world != layerWorld[static_cast<size_t>(bi->layer)]) DestroyBody(*bi);
}

// Motion is saved while the bodies still exist, then every raw pointer into Box2D is dropped,
// because clearing the worlds frees the bodies and fixtures behind them.
void State::TearDown() {
  for (auto& bi : bodies) {
    SaveMotion(*bi);
    bi->b = nullptr;
    bi->world = -1;
  }
  for (auto& ci : colliders) {
    ci->fixtures.clear();
    ci->copies.clear();
    MarkDirty(ci.get());
  }
  worlds.clear();
  layerWorld.fill(-1);
  // These counts belong to contacts of the deleted worlds; if kept, they would never fall back to
  // zero.
  touching.clear();
}

}  // namespace engine::physics::detail
