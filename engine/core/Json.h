// Reading JSON files with diagnostics that name the file and the place of the fault.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Reads and parses a JSON file. On failure writes one diagnostic ("FILE: cannot read" or
// "FILE: invalid JSON at byte N: ...") and returns false, leaving `out` unchanged.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out);
bool ReadTextFile(const std::filesystem::path& file, std::string& out);

}  // namespace engine
