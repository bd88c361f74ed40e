// Which saved files are behind what the game holds in memory, and telling the player. Keys are
// the files' names in the data folder ("DataPlayer.txt", "Time.txt", "prefs.json").
//
// Saves are written by the engine's write queue at the end of the frame; Watch has it tell
// this class how each write went. A write that fails (full disk, read-only folder) leaves its
// file marked unsaved: the record keeps its state, the next change writes the file whole
// again, and the unsaved ones are retried after a back-off of 1 s that doubles up to 30 s while
// they keep failing. A save the store refuses is marked and retried the same way. A record whose file
// exists but cannot be read is held back for the whole run: it is never written, so the file
// stays as it is. The first problem of an episode owes the player one notice, which the game
// manager takes and shows on its next frame (a notice is not shown from inside a save, which
// may run while a record is still being loaded); once everything is saved again a later
// problem owes a new one.
#pragma once

#include <functional>
#include <string>

namespace game {

class SaveHealth {
 public:
  // Outcome of a save of the file under `key`. `retry` saves it again and tells whether the
  // save went through.
  static void Saved(const std::string& key);
  static void Failed(const std::string& key, std::function<bool()> retry);
  // The file of `key` exists but cannot be read; nothing is written to it this run.
  static void HeldBack(const std::string& key);
  // Has the engine's write queue report each file's write here (Saved, or Failed with a retry
  // that writes the file again). The program installs it at start; so do the tests of game code.
  static void Watch();

  static bool IsUnsaved(const std::string& key);
  // True while any save is failing or any file is held back.
  static bool HasProblem();

  // Advances the back-off by `dt` seconds and retries the unsaved records when it runs out.
  static void Tick(float dt);
  // Retries every unsaved record now; true when nothing is left unsaved (quit, tests).
  static bool RetryAll();

  // True once per episode of problems: the caller tells the player.
  static bool TakeNotice();

  static constexpr float kFirstBackOff = 1.0f;
  static constexpr float kMaxBackOff = 30.0f;

  // Forgets everything (tests; a changed data folder).
  static void Reset();
};

}  // namespace game
