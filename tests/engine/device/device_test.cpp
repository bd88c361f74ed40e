// Opening a link leaves no child process behind.
#include "engine/device/Device.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/TestSupport.h"

namespace {

// A stand-in for the desktop's link handler: it records the link and exits.
TEST(DeviceOpenURL, EachLinkIsOpenedAndNoChildIsLeft) {
  testsupport::TempDir dir;
  const auto opened = dir.path() / "opened.txt";
  auto handler = dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\n");
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ((dir.path() / "bin").string() + ":" + oldPath).c_str(), 1);
  engine::Device::SetHeadless(false);

  for (int i = 0; i < 3; ++i) EXPECT_TRUE(engine::Device::OpenURL("https://example.org/terms"));
  EXPECT_FALSE(engine::Device::OpenURL("file:///etc/passwd"));

  // The handler runs detached; wait (with a guard) until it has seen all three links.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < end;) {
    std::ifstream in(opened);
    int lines = 0;
    for (std::string l; std::getline(in, l);) lines += l == "https://example.org/terms";
    if (lines == 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(opened);
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 3);
  // Nothing of ours is left to reap: no zombie, no running child.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  setenv("PATH", oldPath.c_str(), 1);
  engine::Device::Reset();
}

}  // namespace
