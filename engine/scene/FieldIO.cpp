#include "engine/scene/FieldIO.h"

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
  if (!out.is_object()) out = nlohmann::json::object();
  f.out_ = &out;
  return f;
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
    return s.size() > 1 && s[0] == '@';
  }
  return v.is_object() && (v.contains("$ref") || v.contains("$ptr"));
}

std::vector<std::string> FieldIO::UnusedKeys(const std::vector<std::string>& ignore) const {
  std::vector<std::string> out;
  if (!in_ || !in_->is_object()) return out;
  for (auto it = in_->begin(); it != in_->end(); ++it) {
    if (seen_.count(it.key())) continue;
    bool skip = false;
    for (auto& i : ignore) skip = skip || i == it.key();
    if (!skip) out.push_back(it.key());
  }
  return out;
}

}  // namespace engine
