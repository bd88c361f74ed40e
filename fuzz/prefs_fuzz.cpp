// The preference file: read, then read every kind of key back and write one.
#include "engine/storage/Storage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  auto dir = engine::DataDir::Get();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  fuzzsupport::WriteScratch("data/prefs.json", data, size);
  engine::Prefs::Reload();
  engine::Prefs::GetInt("key_policy_x", 0);
  engine::Prefs::GetFloat("VolumeMusic", 1);
  engine::Prefs::GetString("idxshowfull", "4,4");
  engine::Prefs::HasKey("timeshowfull");
  engine::Prefs::SetInt("key_run_first_x", 1);
  engine::Prefs::Save();  // written now, so the next input is read from its own file
  return 0;
}
