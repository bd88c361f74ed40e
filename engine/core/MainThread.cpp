/*
 * Keeps posted functions in one mutex-guarded queue until RunPending takes them all.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
}  // namespace

void MainThread::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_queue.push_back(std::move(fn));
}

void MainThread::RunPending() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Swapped out so that the functions run unlocked; one that calls Post would otherwise
    // deadlock.
    work.swap(g_queue);
  }
  for (auto& fn : work) fn();
}

void MainThread::Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_queue.clear();
}

}  // namespace engine
