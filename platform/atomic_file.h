#pragma once

// Saving so that a crash or a full disk mid-write can never destroy the previous copy: the bytes
// go to a temporary file in the same folder, are flushed to the disk, and the temporary file is
// then renamed over the target in one step.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Returns false and describes the failure in `error` (when given); the old file is then
// untouched and no temporary file is left behind. Missing parent folders are not created.
// A new file gets `mode` (an existing file keeps its own permissions).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error = nullptr, unsigned mode = 0644);

}  // namespace platform
