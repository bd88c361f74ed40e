#include "game/screens/PopUpFeatureGame.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/BoardTypes.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/ui/GameText.h"

namespace game {

PW_REGISTER_COMPONENT(PopUpFeatureGame)

void PopUpFeatureGame::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnPlay", btnPlay);
  f("txtLevel", txtLevel);
}

void PopUpFeatureGame::Play() {
  BoardShell& shell = BoardShell::Installed();
  int level = GameData::GetData<DataPlayer>().level;
  if (level > GameCfg::MAXLEVEL)
    shell.Notif(GameText::MAXLEVEL);
  else
    shell.LoadLevel(level, 1);
}

void PopUpFeatureGame::Init() {
  if (!init) {
    init = true;
    if (btnPlay) btnPlay->onClick.Add([] { Play(); });
  }
  if (txtLevel)
    txtLevel->SetText(GameText::GetText(TypeText::HOME_LEVEL) + " " +
                      std::to_string(GameData::GetData<DataPlayer>().level));
}

}  // namespace game
