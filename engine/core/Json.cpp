#include "engine/core/Json.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out) {
  std::string text;
  if (!ReadTextFile(file, text)) {
    Log::Error(file.string() + ": cannot read");
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error(file.string() + ": invalid JSON at byte " + std::to_string(e.byte) + ": " + e.what());
    return false;
  }
  return true;
}

}  // namespace engine
