#pragma once

// The memory report: a map of the process's address space (free, reserved and committed totals
// and the large free chunks) and, with accounting on, the global memory method, the pool
// statistics and the per data id totals. Lines end in CR LF.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Modules/Rirade/memory_accounting.h"

namespace rirade {

struct AddressRegion {
  enum State { kFree, kReserved, kCommitted };
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  State state = kFree;
};

// The application address range of this platform.
inline constexpr std::uint64_t kLowestApplicationAddress = 0x10000;
inline constexpr std::uint64_t kHighestApplicationAddress = 0x7FFFFFFFFFFF;

// The regions from `lowest` up to `highest`, read from the text of /proc/<pid>/maps: the gaps
// between mappings are free, anonymous mappings without access are reserved, every other
// mapping is committed.
std::vector<AddressRegion> ReadAddressSpace(std::string_view maps, std::uint64_t lowest,
                                            std::uint64_t highest);

std::u16string AddressSpaceSection(const std::vector<AddressRegion>& regions, std::uint64_t lowest,
                                   std::uint64_t highest);
std::u16string AccountingSection(const MemoryAccountingSnapshot& snapshot,
                                 const PoolStatistics& pools);

// The whole text: the address-space section, a line end and, with accounting on, the
// accounting section.
std::u16string MemoryReportText(const std::vector<AddressRegion>& regions, std::uint64_t lowest,
                                std::uint64_t highest, bool accounting_on,
                                const MemoryAccountingSnapshot& snapshot,
                                const PoolStatistics& pools);

// The ids 0..81 in the report's order of their names: case-insensitive, letters compared as
// lower case, by the exchange sort of the original report.
std::vector<int> DataIdsByName();

// Writes the text as UTF-16LE without a byte-order mark, replacing the file atomically. On
// failure `error` receives "Unable to create file - <path>".
bool SaveMemoryReport(const std::filesystem::path& path, std::u16string_view path_text,
                      std::u16string_view text, std::u16string* error);

}  // namespace rirade
