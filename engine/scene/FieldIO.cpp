/*
 * Sets up the field binder for its four modes and manages the memory of the tape that copies run
 * over, along with error reports and the check for unread keys. The factories keep only pointers
 * to the JSON, tape and map they are given, so those must outlive the returned FieldIO.
 */
#include "engine/scene/FieldIO.h"

#include <algorithm>

namespace engine {

FieldIO FieldIO::Reader(const nlohmann::json& j, std::string where) {
  FieldIO f;
  f.mode_ = Mode::Read;
  f.in_ = &j;
  f.where_ = std::move(where);
  return f;
}

FieldIO FieldIO::Writer(nlohmann::json& out) {
  FieldIO f;
  f.mode_ = Mode::Write;
  // An existing object keeps its other keys; any other value is replaced.
  if (!out.is_object()) out = nlohmann::json::object();
  f.out_ = &out;
  return f;
}

FieldIO FieldIO::Capturer(FieldTape& tape) {
  FieldIO f;
  f.mode_ = Mode::Capture;
  f.tape_ = &tape;
  return f;
}

FieldIO FieldIO::Applier(FieldTape& tape, const std::unordered_map<const Object*, Object*>* remap,
                         std::vector<std::function<void()>>* fixups) {
  FieldIO f;
  f.mode_ = Mode::Apply;
  f.tape_ = &tape;
  f.remap_ = remap;
  f.fixups = fixups;
  return f;
}

void FieldTape::Clear() {
  // Destroys values in reverse order of capture; the blocks stay and are refilled from the first.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) it->destroy(it->value);
  items_.clear();
  block_ = used_ = next_ = 0;
}

void* FieldTape::Allocate(size_t size, size_t align) {
  constexpr size_t kBlock = 4096;
  for (;;) {
    if (block_ < blocks_.size()) {
      Block& b = blocks_[block_];
      // Rounds up to the alignment, a power of two: used_ 13 with align 8 gives 16.
      size_t at = (used_ + align - 1) & ~(align - 1);
      if (at + size <= b.size) {
        used_ = at + size;
        return b.bytes.get() + at;
      }
      ++block_;
      used_ = 0;
      continue;
    }
    // A large value gets a block of its own size, 5008 bytes for 5000 aligned to 8; the next turn
    // of the loop hands it out.
    size_t n = std::max(kBlock, size + align);
    blocks_.push_back({std::make_unique<std::byte[]>(n), n});
  }
}

void FieldIO::Report(const std::string& where, const std::string& expected) {
  Log::Error(where + ": expected " + expected);
}

void FieldIO::ReportClamped(const std::string& where, const std::string& value) {
  Log::Error(where + ": out of range; read as " + value);
}

bool FieldIO::IsRefValue(const nlohmann::json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // A lone "@" carries no id and does not count.
    return s.size() > 1 && s[0] == '@';
  }
  return v.is_object() && (v.contains("$ref") || v.contains("$ptr"));
}

std::vector<std::string> FieldIO::UnusedKeys(const std::vector<std::string>& ignore) const {
  std::vector<std::string> out;
  if (!in_ || !in_->is_object()) return out;
  for (auto it = in_->begin(); it != in_->end(); ++it) {
    // A key counts as seen once a field asked for it, even if its value was rejected.
    if (seen_.count(it.key())) continue;
    bool skip = false;
    for (auto& i : ignore) skip = skip || i == it.key();
    if (!skip) out.push_back(it.key());
  }
  return out;
}

}  // namespace engine
