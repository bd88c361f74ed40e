// The write-behind queue of the data folder: the preference store and the save store hand it
// the whole content a file is to hold, and it writes that file later, once however often it
// changed meanwhile. The stores read a pending file back from here, so a change is seen at
// once. Each write is the atomic one (temporary file beside the target, fsync, rename), so a
// kill never leaves a file half written.
//
// When files are written:
// - at the end of each frame (Runtime::EndFrame, after the app runner has drawn and shown it):
//   every file changed since its last write attempt, in the order the files first changed.
//   Set-up and the first frame change many records; none of them is written before the first
//   frame is shown;
// - when the app is told it goes to the background (a phone may end it there without a word),
//   at shut-down, and on an explicit Flush: every pending file, including ones whose write
//   failed.
// A kill between a change and its frame's end loses that frame's changes, no more; the files
// keep what the frame before wrote.
//
// A write that fails (a full disk, a read-only folder) leaves the file pending with its newest
// content and the previous file whole on disk. It is reported once (the log and the outcome
// hook) until a write of it succeeds; it is tried again when it changes again (at that frame's
// end) and at every full Flush (the game's retry back-off calls one).
//
// The queue runs on the main thread only (the frame loop).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

namespace engine {

class WriteQueue {
 public:
  // `doc` is the whole content `file` is to hold, written as JSON indented by `indent`. A file
  // already pending keeps its place in the order.
  static void Put(const std::filesystem::path& file, nlohmann::json doc, int indent);
  // The pending content of `file`, or null when nothing is pending for it.
  static const nlohmann::json* Find(const std::filesystem::path& file);
  // The pending content of `file` to change in place (it is then written at the frame's end),
  // or null when nothing is pending for it.
  static nlohmann::json* Edit(const std::filesystem::path& file);
  static bool IsPending(const std::filesystem::path& file);
  static size_t PendingCount();

  // The frame's end: writes each file changed since its last write attempt.
  static void FlushChanged();
  // Writes every pending file now. True when nothing is left pending.
  static bool Flush();
  // Writes `file` now if it is pending. True when it is no longer pending.
  static bool Flush(const std::filesystem::path& file);

  // Told after each file written (`written` true) and after the first failed write of a file
  // since it was last written (false); called once a flush is done, in the order written.
  static void SetOutcomeHook(std::function<void(const std::filesystem::path& file, bool written)> hook);
  // Forgets every pending file unwritten (tests: a fresh start after a last Flush).
  static void Clear();
};

}  // namespace engine
