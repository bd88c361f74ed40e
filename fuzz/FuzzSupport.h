// Shared set-up of the fuzz targets: a quiet log, a private data folder and content folder
// per process (removed at exit), and writing the fuzzer's bytes to a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// Once per process: silences the log, points the data folder at a fresh temporary folder and
// keeps the shipped content as the content folder.
void Init();
// A temporary folder of this process (created on first use, removed at exit).
const std::filesystem::path& Scratch();
// Writes bytes to a file under Scratch(); returns its path.
std::filesystem::path WriteScratch(const std::string& rel, const uint8_t* data, size_t size);
inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzsupport
