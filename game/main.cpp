// Pinwood: the desktop program. The desktop phone side stands in for a phone's native
// advertising and services classes (PINWOOD_ADS sets which advertisement networks fill).
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopPhoneSide.h"
#include "game/app/GameMananger.h"
#include "game/data/SaveHealth.h"

int main(int argc, char** argv) {
  auto phone = engine::DesktopPhoneSide::InstallDesktop(engine::DesktopPhoneSettings::FromEnvironment());
  // --scene NAME goes through the start scene, so the stage or screen it names shows with the
  // profile's skins, the HUD and the background, as a player reaches it.
  engine::App::sceneHook = [](const std::string& scene) { game::GameMananger::StartIn(scene); };
  // Saves are written at the end of each frame; one that fails there is told and retried.
  game::SaveHealth::Watch();
  int rc = engine::App::Main(argc, argv, "Start");
  engine::NativeBridge::Install(nullptr);
  // Saves that failed during the run get a last try; progress that still cannot be written
  // makes the run fail rather than end as if everything was kept.
  if (!game::SaveHealth::RetryAll() || game::SaveHealth::HasProblem()) {
    engine::Log::Error("some progress could not be saved");
    if (rc == 0) rc = 5;
  }
  return rc;
}
