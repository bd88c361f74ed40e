/*
 * Tracks in one shared State which files failed to save and which cannot be read, and decides when
 * to retry and when to tell the player. Failed and HeldBack add a key and owe a notice; Saved
 * removes a key and closes the episode once nothing is left. Tick drives the retries through
 * RetryAll, and their results come back through Saved and Failed.
 */
#include "game/data/SaveHealth.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/storage/WriteQueue.h"

namespace game {

namespace {
struct State {
  std::map<std::string, std::function<bool()>> unsaved;
  std::set<std::string> heldBack;
  float backOff = SaveHealth::kFirstBackOff;
  float waited = 0;
  bool owed = false;  // a notice is owed for this episode
  bool told = false;  // the notice of this episode was taken
};
State& S() {
  static State s;
  return s;
}

void Tell() {
  State& s = S();
  if (!s.told) s.owed = true;
}

void SettleIfHealthy() {
  State& s = S();
  // Held-back keys leave only through Reset, so one such file keeps the episode open and no second
  // notice is owed.
  if (!s.unsaved.empty() || !s.heldBack.empty()) return;
  s.backOff = SaveHealth::kFirstBackOff;
  s.waited = 0;
  s.told = false;
  s.owed = false;
}
}  // namespace

void SaveHealth::Saved(const std::string& key) {
  State& s = S();
  // A file that was not marked unsaved ends here, so ordinary saves log nothing.
  if (s.unsaved.erase(key) == 0) return;
  engine::Log::Info("[Save] " + key + " is saved again");
  SettleIfHealthy();
}

void SaveHealth::Failed(const std::string& key, std::function<bool()> retry) {
  State& s = S();
  if (!s.unsaved.count(key))
    engine::Log::Error("[Save] " + key + " could not be saved; the game keeps it and tries again");
  // The newest retry replaces the old one, while the error above is logged only on the first
  // failure.
  s.unsaved[key] = std::move(retry);
  Tell();
}

void SaveHealth::Watch() {
  engine::WriteQueue::SetOutcomeHook([](const std::filesystem::path& file, bool written) {
    const std::string key = file.filename().string();
    if (written)
      Saved(key);
    else
      Failed(key, [file] { return engine::WriteQueue::Flush(file); });
  });
}

void SaveHealth::HeldBack(const std::string& key) {
  State& s = S();
  if (s.heldBack.insert(key).second)
    engine::Log::Error("[Save] " + key + " cannot be read, so it is not saved this run (the file is kept as it is)");
  Tell();
}

bool SaveHealth::IsUnsaved(const std::string& key) { return S().unsaved.count(key) > 0; }

bool SaveHealth::HasProblem() { return !S().unsaved.empty() || !S().heldBack.empty(); }

bool SaveHealth::RetryAll() {
  State& s = S();
  // A retry reports its own outcome (Saved / Failed), which edits the map: work on a copy.
  auto pending = s.unsaved;
  // The retry may already have called Saved through the hook; the second call then finds no key
  // and does nothing.
  for (auto& [key, retry] : pending)
    if (retry && retry()) Saved(key);
  return s.unsaved.empty();
}

void SaveHealth::Tick(float dt) {
  State& s = S();
  if (s.unsaved.empty()) return;
  s.waited += dt;
  if (s.waited < s.backOff) return;
  s.waited = 0;
  // Waits run 1, 2, 4, 8, 16 and then 30 s, since 32 is capped.
  if (!RetryAll()) s.backOff = std::min(s.backOff * 2, kMaxBackOff);
}

bool SaveHealth::TakeNotice() {
  State& s = S();
  if (!s.owed) return false;
  s.owed = false;
  s.told = true;
  return true;
}

void SaveHealth::Reset() { S() = State{}; }

}  // namespace game
