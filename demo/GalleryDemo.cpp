// The developer gallery's only behaviour (content/scenes/Gallery.json): fills its list view
// from a list of strings, opens its drop-down, so one screenshot shows both at work, and keeps
// its canvas on the scaler rule (whole layout visible on any screen shape).
#include "engine/device/Device.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

namespace demo {

using namespace engine;

class GalleryDemo : public Component {
  PW_COMPONENT(GalleryDemo)
 public:
  Ref<ListView> list;
  std::vector<std::string> items;
  Ref<Dropdown> dropdown;
  bool openDropdown = true;

  void Fields(FieldIO& f) override {
    f("list", list);
    f("items", items);
    f("dropdown", dropdown);
    f("openDropdown", openDropdown);
  }

  void Start() override {
    if (ListView* l = list.Get()) {
      const std::string row = l->rowTemplates.empty() || !l->rowTemplates[0] ? "" : l->rowTemplates[0]->name();
      l->InitListView(static_cast<int>(items.size()), [this, row](ListView& v, int index) -> ListViewItem* {
        if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
        ListViewItem* item = v.NewListViewItem(row);
        if (!item) return nullptr;
        if (Text* t = item->gameObject()->GetComponentInChildren<Text>()) t->SetText(items[static_cast<size_t>(index)]);
        return item;
      });
    }
    if (Dropdown* d = dropdown.Get(); d && openDropdown) d->Show();
    Update();
  }

  void Update() override {
    if (Canvas* c = gameObject()->GetComponent<Canvas>())
      c->matchWidthOrHeight = Canvas::MatchForScreen(Device::screenWidth(), Device::screenHeight());
  }
};

PW_REGISTER_COMPONENT(GalleryDemo)

}  // namespace demo
