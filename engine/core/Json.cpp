/*
 * Loading goes in three steps: the file is read whole into a string, its nesting is measured, and
 * only then is it parsed. The lower steps hand back the reason for a failure as text, and
 * ReadJsonFile puts the file name before it and logs it. Results are assigned only once a step has
 * succeeded.
 */
#include "engine/core/Json.h"

#include <fstream>

#include "engine/core/Log.h"

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& out, std::uintmax_t maxBytes, std::string* why) {
  auto fail = [&](std::string w) {
    if (why) *why = std::move(w);
    return false;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read");
  std::error_code ec;
  // Some platforms open a directory as a stream without complaint, so it is refused here; the
  // error_code form keeps the check from throwing.
  if (std::filesystem::is_directory(file, ec)) return fail("cannot read");
  // Read in pieces up to the bound: the size on disk may be unknown (a pipe) or change.
  std::string text;
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    // A short last piece sets the fail state too, but gcount still reports its bytes, so they are
    // kept.
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    if (text.size() + static_cast<std::uintmax_t>(n) > maxBytes)
      return fail("more than the " + std::to_string(maxBytes) + " bytes allowed");
    text.append(buf, static_cast<size_t>(n));
  }
  // Reaching the end sets only eof and fail; bad means a real read error.
  if (in.bad()) return fail("cannot read");
  out = std::move(text);
  return true;
}

long JsonDepthExceeded(const std::string& text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" gives 2, the offset of the third bracket.
      if (++depth > maxDepth) return static_cast<long>(i);
    } else if (c == ']' || c == '}') {
      // Stray closers can take this below zero; the parser rejects such text.
      --depth;
    }
  }
  return -1;
}

bool ParseJson(const std::string& text, nlohmann::json& out, std::string* error, int maxDepth) {
  if (long at = JsonDepthExceeded(text, maxDepth); at >= 0) {
    if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels at byte " + std::to_string(at);
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    if (error) *error = "invalid JSON at byte " + std::to_string(e.byte) + ": " + e.what();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = std::string("invalid JSON: ") + e.what();
    return false;
  }
  return true;
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out) {
  std::string text, why;
  if (!ReadTextFile(file, text, limits::kMaxFileBytes, &why)) {
    Log::Error(file.string() + ": " + why);
    return false;
  }
  std::string error;
  if (!ParseJson(text, out, &error)) {
    Log::Error(file.string() + ": " + error);
    return false;
  }
  return true;
}

std::string DumpJson(const nlohmann::json& j, int indent) {
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
