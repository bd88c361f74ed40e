// What the storage files share below their public stores: the atomic write without its report,
// and the web build's copy of the data folder.
#pragma once

#include <filesystem>
#include <string>

namespace engine::storage_detail {

// Writes `content` to `file` atomically (temporary file, fsync, rename). On failure the target
// is untouched, the temporary file is removed and `why` says what went wrong; nothing is logged.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& content, std::string& why);
// The web build keeps the data folder in the browser's IndexedDB: copies it back there (the
// page folds overlapping requests into one). Elsewhere nothing.
void PersistDataDir();

}  // namespace engine::storage_detail
