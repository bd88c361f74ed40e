// Composite widgets: ScrollRect (drag with inertia and elastic ends), Dropdown (options,
// value, an opened list) and ListView (a recycling list of rows made from named templates).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/UI.h"

namespace engine {

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerDownHandler {
  PW_COMPONENT(ScrollRect)
 public:
  void Fields(FieldIO& f) override;
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 120;    // canvas units per mouse-wheel notch (0: the wheel is ignored)
  Vec2 velocity{};                  // canvas units per second
  Action<Vec2> onValueChanged;      // normalised position

  // 0..1 per axis: x 0 left .. 1 right, y 0 bottom .. 1 top. 0 when the content fits.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  void StopMovement() { velocity = {}; }
  bool dragging() const { return dragging_; }

  // How far the content must move to sit inside the view (the clamping rule), given a move.
  Vec2 CalculateOffset(Vec2 delta) const;
  RectTransform* viewRect() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;

 private:
  bool dragging_ = false;
  Vec2 pointerStart_{}, contentStart_{}, prevPosition_{};
  bool havePrev_ = false;
  bool LocalPointer(Vec2 screen, Vec2& out) const;
  // The mouse wheel over this view moves the content, kept inside its bounds.
  void ApplyWheel();
  void SetContentPosition(Vec2 p);
  void Bounds(Vec2& cmin, Vec2& cmax, Vec2& vmin, Vec2& vmax) const;
};

class Dropdown : public Component, public IPointerClickHandler {
  PW_COMPONENT(Dropdown)
 public:
  void Fields(FieldIO& f) override;
  void OnDestroy() override;
  std::vector<std::string> options;
  Ref<Text> captionText;  // shows the chosen option
  // An inactive object that is copied as the opened list; its descendant named "Item" is the
  // row copied per option (its Text shows the option). Null: a plain list is built.
  Ref<RectTransform> listTemplate;
  float itemHeight = 90;      // rows of the plain list
  float maxListHeight = 540;  // the plain list scrolls past this
  int fontSize = 44;
  bool interactable = true;
  Action<int> onValueChanged;

  int value() const { return value_; }
  void SetValue(int v);  // clamps to the options; notifies when it changes
  void SetValueWithoutNotify(int v);
  void RefreshShownValue();
  void Show();
  void Hide();
  bool isShown() const { return list_.Get() != nullptr; }
  // The opened list's rows, in option order (empty when closed).
  std::vector<GameObject*> rows() const;

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  int value_ = 0;
  float listHeight_ = 0;
  void PlaceList();
  Ref<GameObject> list_, blocker_;
};

class ListView;

// One row of a ListView. `isInitHandlerCalled` lets the row's owner run its set-up once per
// row object (rows are reused for other indexes).
class ListViewItem : public Component {
  PW_COMPONENT(ListViewItem)
 public:
  int itemIndex = -1;
  std::string templateName;
  bool isInitHandlerCalled = false;
  ListView* listView = nullptr;
};

// A vertical recycling list over a ScrollRect on the same object: only rows in view exist;
// rows that scroll out are parked and handed out again by NewListViewItem. Rows come from the
// provider callback by index; the provider asks NewListViewItem for a row by template name
// (the object name of one of `rowTemplates`, else a template file path) and fills it. Rows are
// stacked from the top of the content, `rowHeight` plus `spacing` apart.
class ListView : public Component {
  PW_COMPONENT(ListView)
 public:
  using Provider = std::function<ListViewItem*(ListView& view, int index)>;
  void Fields(FieldIO& f) override;
  std::vector<Ref<GameObject>> rowTemplates;  // usually inactive children; looked up by name
  float rowHeight = 0;                        // 0: the height of the first of rowTemplates (else 100)
  float spacing = 0;
  float padding = 0;  // space above the first row

  void InitListView(int count, Provider provider);
  void SetListItemCount(int count, bool resetPosition = true);
  int itemCount() const { return count_; }
  ListViewItem* NewListViewItem(const std::string& templateName);
  // Asks the provider again for every row in view.
  void RefreshAllShownItem();
  // Scrolls so the row `index` is at the top (plus `offset` units down).
  void MovePanelToItemIndex(int index, float offset = 0);
  // The shown row of an index, or null.
  ListViewItem* GetShownItemByIndex(int index) const;
  int shownCount() const { return static_cast<int>(shown_.size()); }
  int createdCount() const { return created_; }  // row objects made so far

  void LateUpdate() override;
  void Refresh();

 private:
  Provider provider_;
  int count_ = 0;
  int created_ = 0;
  std::map<int, Ref<ListViewItem>> shown_;
  std::map<std::string, std::vector<Ref<ListViewItem>>> pool_;
  ScrollRect* scroll() const;
  float RowPitch() const;
  GameObject* Template(const std::string& name) const;
  void Place(ListViewItem* item, int index);
};

}  // namespace engine
