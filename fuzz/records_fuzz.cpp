// Save files: the same bytes as each record's file and as the timer list, read through the
// registry exactly as start-up reads them.
#include "engine/storage/Storage.h"
#include "engine/storage/WriteQueue.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/Data.h"
#include "game/data/DataIAP.h"
#include "game/data/DataLeaderBoard.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataShop.h"
#include "game/data/DataTutorial.h"
#include "game/data/GameTimer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  auto dir = engine::DataDir::Get();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  for (const char* f :
       {"DataPlayer.txt", "DataShop.txt", "DataTutorial.txt", "DataIAP.txt", "DataLeaderBoard.txt", "Time.txt"})
    fuzzsupport::WriteScratch(std::string("data/") + f, data, size);
  game::GameData::Clear();
  game::GameTimer::ALL_TIMER = game::GameTimer::Load();
  game::GameData::GetData<game::DataShop>();
  game::GameData::GetData<game::DataIAP>();
  game::GameData::GetData<game::DataPlayer>();
  game::GameData::GetData<game::DataTutorial>();
  game::GameData::GetData<game::DataLeaderBoard>();
  engine::WriteQueue::Flush();  // the files start-up saved, written as at a frame's end
  game::GameData::Clear();
  return 0;
}
