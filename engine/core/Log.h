// The development log. Lines go to stderr (unless silenced) and to any active capture,
// so tests can assert on the diagnostic lines the game writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Stops lines from reaching stderr (captures still see them). Tests use it to keep output short.
  static void SetEchoToStderr(bool echo);
  static bool EchoToStderr();
  // Below this level lines are not echoed to stderr. Default Info.
  static void SetEchoLevel(LogLevel level);
};

// Collects every log line written while it lives. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;          // some line equals text
  bool ContainsPrefix(std::string_view prefix) const;  // some line starts with prefix
  int Count(std::string_view text) const;              // lines equal to text
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<Line> lines_;
};

}  // namespace engine
