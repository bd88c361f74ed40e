// Pinwood: the desktop program. The desktop phone side stands in for a phone's native
// advertising and services classes (PINWOOD_ADS sets which advertisement networks fill).
#include "engine/app/App.h"
#include "engine/platform/DesktopPhoneSide.h"

int main(int argc, char** argv) {
  auto phone = engine::DesktopPhoneSide::InstallDesktop(engine::DesktopPhoneSettings::FromEnvironment());
  int rc = engine::App::Main(argc, argv, "Start");
  engine::NativeBridge::Install(nullptr);
  return rc;
}
