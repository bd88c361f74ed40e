/*
 * Every line goes first to the live captures, then to stderr if echo is on and the level is high
 * enough. Captures register themselves by address on construction and leave on destruction, which
 * is why they cannot be copied. The echo settings and the capture list are shared by the whole
 * process.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
bool g_echo = true;
LogLevel g_echoLevel = LogLevel::Info;
// Built on first use, so it exists even for a capture made during static initialisation.
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> c;
  return c;
}
}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
  for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(line)});
  if (!g_echo || level < g_echoLevel) return;
  const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  // The view need not end in a null, so its length is passed along.
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}

void Log::SetEchoToStderr(bool echo) { g_echo = echo; }
bool Log::EchoToStderr() { return g_echo; }
void Log::SetEchoLevel(LogLevel level) { g_echoLevel = level; }

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& c = Captures();
  // Removal is by address, so captures may end in any order.
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsPrefix(std::string_view prefix) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return std::string_view(l.text).substr(0, prefix.size()) == prefix; });
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine
