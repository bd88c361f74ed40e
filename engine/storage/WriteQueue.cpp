#include "engine/storage/WriteQueue.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/FileWrite.h"

namespace engine {

namespace {
struct Entry {
  std::filesystem::path file;
  nlohmann::json doc;
  int indent = -1;
  bool changed = true;   // changed since its last write attempt
  bool failing = false;  // its last write failed (and that was reported)
};
struct Queue {
  std::vector<Entry> entries;  // in the order the files first changed
  std::function<void(const std::filesystem::path&, bool)> outcome;
  bool flushing = false;
};
Queue& Q() {
  static Queue q;
  return q;
}
Entry* EntryFor(const std::filesystem::path& file) {
  for (auto& e : Q().entries)
    if (e.file == file) return &e;
  return nullptr;
}

struct Outcome {
  std::filesystem::path file;
  bool written;
};

// Writes the entries `pick` selects; a written one leaves the queue. Outcomes are told after
// the pass, so a hook that saves again does not change the queue under it.
template <class Pick>
bool FlushWhere(Pick pick) {
  Queue& q = Q();
  if (q.flushing) return false;  // asked again from inside a write (a log sink): the outer pass decides
  q.flushing = true;
  std::vector<Outcome> told;
  bool wrote = false;
  std::vector<Entry> kept;
  kept.reserve(q.entries.size());
  for (auto& e : q.entries) {
    if (!pick(e)) {
      kept.push_back(std::move(e));
      continue;
    }
    std::string why;
    if (storage_detail::WriteFileAtomically(e.file, DumpJson(e.doc, e.indent), why)) {
      wrote = true;
      if (e.failing) Log::Info(e.file.string() + ": written again");
      told.push_back({e.file, true});
      continue;
    }
    e.changed = false;
    if (!e.failing) {
      e.failing = true;
      Log::Error(e.file.string() + ": " + why +
                 "; the previous file is kept, the change is kept in memory and tried again");
      told.push_back({e.file, false});
    }
    kept.push_back(std::move(e));
  }
  q.entries = std::move(kept);
  q.flushing = false;
  if (wrote) storage_detail::PersistDataDir();
  if (q.outcome)
    for (auto& o : told) q.outcome(o.file, o.written);
  return q.entries.empty();
}
}  // namespace

void WriteQueue::Put(const std::filesystem::path& file, nlohmann::json doc, int indent) {
  if (Entry* e = EntryFor(file)) {
    e->doc = std::move(doc);
    e->indent = indent;
    e->changed = true;
    return;
  }
  Q().entries.push_back({file, std::move(doc), indent});
}

const nlohmann::json* WriteQueue::Find(const std::filesystem::path& file) {
  Entry* e = EntryFor(file);
  return e ? &e->doc : nullptr;
}

nlohmann::json* WriteQueue::Edit(const std::filesystem::path& file) {
  Entry* e = EntryFor(file);
  if (!e) return nullptr;
  e->changed = true;
  return &e->doc;
}

bool WriteQueue::IsPending(const std::filesystem::path& file) { return EntryFor(file) != nullptr; }
size_t WriteQueue::PendingCount() { return Q().entries.size(); }

void WriteQueue::FlushChanged() {
  if (Q().entries.empty()) return;
  FlushWhere([](const Entry& e) { return e.changed; });
}

bool WriteQueue::Flush() {
  return FlushWhere([](const Entry&) { return true; });
}

bool WriteQueue::Flush(const std::filesystem::path& file) {
  FlushWhere([&](const Entry& e) { return e.file == file; });
  return !IsPending(file);
}

void WriteQueue::SetOutcomeHook(std::function<void(const std::filesystem::path& file, bool written)> hook) {
  Q().outcome = std::move(hook);
}

void WriteQueue::Clear() { Q().entries.clear(); }

}  // namespace engine
