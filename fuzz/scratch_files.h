#pragma once

// Parsers that the programs hand a file name get their input through a real file: one scratch
// folder per process, removed at exit, in which a target writes the bytes it was given.

#include <filesystem>
#include <string_view>

namespace fuzz {

// The process's scratch folder, created on first use.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `name` in the scratch folder (replacing it) and returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes);

}  // namespace fuzz
