// The home tab: the level map (islands with one node per level on a winding path and the
// player's screw character), the level caption on the play button, and the leaderboard.
//
// After a won level the profile's shown level (levelUI) trails the reached one (level): the map
// queues the character's jump from the old node to the new one on the manager's post-level
// queue, swaps the two nodes' looks when it lands and, on every fifth level, opens the reward
// popup with the reward of the level just won.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Text;
class Transform;
class RectTransform;
class ScrollRect;
class SkeletonAnimation;
class ListView;
class ListViewItem;
}  // namespace engine

namespace game {

struct PlayerLeader;

enum class TypeNode : int { Lock = 0, Done = 1, Curr = 2 };

// One level on the map.
class NodeLevel : public engine::Component {
  PW_COMPONENT(NodeLevel)
 public:
  void Fields(engine::FieldIO& f) override;
  // Stores the level, writes its number and shows the markers of the state.
  void Load(int lv, TypeNode state);

  int lv = 0;
  TypeNode state = TypeNode::Lock;
  engine::Ref<engine::Transform> transReward, transLock, transDone, transCurr;
  engine::Ref<engine::Text> txtLevel;
};

// A section of the map; its object is named by its index ("0" .. "9").
class Island : public engine::Component {
  PW_COMPONENT(Island)
 public:
  // The object's name as a decimal number (-1 when it is not one).
  int Id() const;
};

class TreeLevel : public engine::Component {
  PW_COMPONENT(TreeLevel)
 public:
  static constexpr float kSpeed = 0.5f;  // of the move's progress per second: a 2 s jump

  void Fields(engine::FieldIO& f) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Node states from the profile, the queued jump when the shown level trails the reached one
  // (it takes off once no loading overlay hides the map), the character on its node and the
  // map scrolled to the island of the reached level, then revealed as `Reveal` does for the
  // node the character stands on and the one it jumps to.
  void Load();
  // Moves the character from the node of lvCurr to that of lvNext over 2 s, then runs
  // actionDone.
  void Translation(int lvCurr, int lvNext, std::function<void()> actionDone);
  // Scrolls so that the target's first child sits 525 units below the view's centre.
  void SnapTo(engine::Transform* target);
  void SnapTo(int land);
  // At the end of the frame (once the layout has settled), scrolls the least that shows the
  // nodes of levels a and b and the character standing on either clear of the covers, with
  // kClearance units to spare, and extends the scroll limits just enough that the first and
  // the last level can be shown so. The content stays within those limits: the first and the
  // last island still end the map.
  void Reveal(int a, int b);
  void Reveal(int lv) { Reveal(lv, lv); }
  // The island index the map scrolls to for a level (level / 3, within 0..9).
  static int GetLevelToLand(int lv);
  NodeLevel* NodeOf(int lv) const;
  // Skin of the character from the skin catalogue.
  void ApplySkin();

  std::vector<engine::Ref<Island>> allLand;
  std::vector<engine::Ref<NodeLevel>> AllNodeLevel;
  std::function<void()> actionUpdate;
  engine::Ref<engine::Transform> character;
  engine::Ref<engine::SkeletonAnimation> anim;
  // Keys (time, value) of the move's easing; built into animCurve when the map is created.
  std::vector<engine::Vec2> animCurveKeys;
  engine::AnimationCurve animCurve;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::RectTransform> contentPanel;
  // What is drawn over the map (the play and leaderboard buttons, the frame's top and tab
  // bars): those below the screen's middle bound the free band from below, the others from
  // above.
  std::vector<engine::Ref<engine::RectTransform>> covers;
  static constexpr float kClearance = 24;
  bool init = false;

 private:
  void MoveDone(int lvCurr, int lvNext);
  void ApplyReveal();
  std::vector<int> reveal_;  // levels to show at the end of the frame
  engine::Subscription subSkin_;
};

// One leaderboard row: rank, name, score and the badge skeleton.
class UILeaderBoard : public engine::Component {
  PW_COMPONENT(UILeaderBoard)
 public:
  void Fields(engine::FieldIO& f) override;
  void Init();
  void SetItemData(const PlayerLeader& entry, int index);

  engine::Ref<engine::Text> txtRank, txtName, txtScore;
  engine::Ref<engine::SkeletonAnimation> anim;

 private:
  // Badge skins: others, second row, first row.
  const char* skin[3] = {"dao cam", "dao vang", "dao xanh"};
};

class ScreenHome : public Panel {
  PW_COMPONENT(ScreenHome)
 public:
  void Fields(engine::FieldIO& f) override;
  // First call: text refresh, leaderboard, play button, profile counters, map; every call: the
  // caption and the character's skin.
  void Init();
  // The play button: ignored while the character moves; past the last level the notice;
  // otherwise stage 1 of the player's level.
  void OnPlay();
  engine::ListViewItem* OnGetItemByIndex(engine::ListView& view, int index);
  void ShowLeaderBoard(bool show);

  engine::Ref<engine::ListView> leaderBoard;
  engine::Ref<engine::Transform> leaderBoardPanel;
  engine::Ref<engine::Button> btnPlay, btnLeaderBoard, btnCloseLeaderBoard;
  engine::Ref<TreeLevel> treeLevel;
  engine::Ref<engine::Text> txtLevel;
  bool init = false;
};

}  // namespace game
