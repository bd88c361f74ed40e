// The text table: the bytes as content/resources/Json/Language.json, then every key looked up
// in both languages and in one the table lacks.
#include "engine/scene/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/ui/GameText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static bool once = [] {
    engine::Resources::SetContentDir(fuzzsupport::Scratch() / "content");
    return true;
  }();
  (void)once;
  fuzzsupport::WriteScratch("content/resources/Json/Language.json", data, size);
  game::GameText::Init();
  auto& player = game::GameData::GetData<game::DataPlayer>();
  for (int lang : {0, 1, 7}) {
    player.indexCountry = lang;
    for (game::TypeText t : game::AllTypeTexts()) game::GameText::GetText(t);
  }
  return 0;
}
