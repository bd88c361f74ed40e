// Reading JSON files with diagnostics that name the file and the place of the fault. Every
// reader here is total: files longer than limits::kMaxFileBytes and texts nested deeper than
// limits::kMaxJsonDepth are refused with a diagnostic, and nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Limits.h"

namespace engine {

// Reads and parses a JSON file. On failure writes one diagnostic ("FILE: cannot read",
// "FILE: invalid JSON at byte N: ...", "FILE: nested deeper than ...") and returns false,
// leaving `out` unchanged.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out);
// Reads a whole file of at most `maxBytes`. On failure returns false and, when `why` is given,
// says why ("cannot read", "N bytes, more than the M allowed").
bool ReadTextFile(const std::filesystem::path& file, std::string& out, std::uintmax_t maxBytes = limits::kMaxFileBytes,
                  std::string* why = nullptr);
// Parses JSON text. On failure returns false and sets `error` to "invalid JSON at byte N: ..."
// or "nested deeper than M levels at byte N"; `out` is unchanged.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string* error, int maxDepth = limits::kMaxJsonDepth);
// The byte offset where the text first nests deeper than maxDepth, or -1. Strings are skipped.
long JsonDepthExceeded(const std::string& text, int maxDepth);
// Serialises without throwing: text that is not valid UTF-8 is replaced, never an exception.
std::string DumpJson(const nlohmann::json& j, int indent = -1);

}  // namespace engine
