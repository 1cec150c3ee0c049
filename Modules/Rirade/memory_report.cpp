/*
 * Turns the text of a process's memory map and an accounting snapshot into one report string and
 * writes it to a file. ReadAddressSpace cuts the address range into regions, which
 * AddressSpaceSection sums and counts; AccountingSection prints pool usage and one row per data
 * id, in the order DataIdsByName gives. MemoryReportText joins both sections and SaveMemoryReport
 * stores the result. A megabyte is 1000000 bytes in the address section but 1048576 in the
 * accounting section.
 */
#include "Modules/Rirade/memory_report.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "Modules/Rirade/utf16.h"
#include "platform/atomic_file.h"

namespace rirade {

namespace {

// The report's texts are ASCII; they are formatted as bytes and widened at the end.
template <typename... Args>
void Append(std::string& out, const char* format, Args... args) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, format, args...);
  // snprintf returns the length the whole line needs, so the count is capped at the 511 characters
  // the buffer holds: a line of 600 adds 511. A negative result, a format failure, adds nothing.
  if (n > 0) out.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Reads up to the first character that is no hex digit: "1f" gives 1 * 16 + 15 = 31, an empty text
// gives 0.
std::uint64_t ParseHex(std::string_view text) {
  std::uint64_t v = 0;
  for (char c : text) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                              : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  return v;
}

// Megabytes of the data id table: 0 for nothing, 1 for anything up to one, else whole ones.
std::uint64_t TableMegabytes(std::uint64_t bytes) {
  if (bytes == 0) return 0;
  // The division rounds down, so 2097151 bytes still give 1 and 2097152 give 2.
  return bytes < 1048576 ? 1 : bytes / 1048576;
}

// Lower case decides the order around underscores: '_' sorts before 'v' but after 'V', so
// tle_index comes before TLEvent.
std::string Lower(std::u16string_view name) {
  std::string out;
  for (char16_t c : name) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The cursor marks the end of what is covered so far, and each region pushed starts there or at
// the end of a gap just pushed. This relies on mappings in ascending order, as the part of a
// mapping below the cursor is clipped or dropped.
std::vector<AddressRegion> ReadAddressSpace(std::string_view maps, std::uint64_t lowest,
                                            std::uint64_t highest) {
  std::vector<AddressRegion> regions;
  std::uint64_t cursor = lowest;
  std::size_t pos = 0;
  while (pos < maps.size() && cursor < highest) {
    std::size_t end_of_line = maps.find('\n', pos);
    if (end_of_line == std::string_view::npos) end_of_line = maps.size();
    const std::string_view line = maps.substr(pos, end_of_line - pos);
    // Moved on before any `continue` below, or a skipped line would be read forever.
    pos = end_of_line + 1;
    // start-end perms offset dev inode [path]
    const std::size_t dash = line.find('-');
    const std::size_t space = line.find(' ');
    if (dash == std::string_view::npos || space == std::string_view::npos || dash > space) continue;
    std::uint64_t start = ParseHex(line.substr(0, dash));
    std::uint64_t end = ParseHex(line.substr(dash + 1, space - dash - 1));
    const std::string_view perms = line.substr(space + 1, 4);
    std::size_t field = space + 1;
    // Steps over perms, offset, dev and inode. A search that starts at npos finds npos, so a line
    // that ends early leaves the path empty.
    for (int skip = 0; skip < 4 && field != std::string_view::npos; ++skip) {
      field = line.find_first_not_of(' ', line.find(' ', field));
    }
    const std::string_view path =
        field == std::string_view::npos ? std::string_view() : line.substr(field);
    if (end <= cursor || start >= highest) continue;
    start = std::max(start, cursor);
    end = std::min(end, highest);
    // With the cursor at 0x110000 and the next mapping at 0x204240, the gap is 0xF4240, or 1000000
    // bytes.
    if (start > cursor) regions.push_back({cursor, start - cursor, AddressRegion::kFree});
    // Linux shows a named anonymous mapping as [anon:name], so this prefix counts as having no
    // file.
    const bool anonymous = path.empty() || path.starts_with("[anon");
    const bool no_access = perms.starts_with("---");
    regions.push_back(
        {start, end - start,
         anonymous && no_access ? AddressRegion::kReserved : AddressRegion::kCommitted});
    cursor = end;
  }
  // The space above the last mapping; when no mapping lies in the range, this is the whole of it.
  if (cursor < highest) regions.push_back({cursor, highest - cursor, AddressRegion::kFree});
  return regions;
}

std::u16string AddressSpaceSection(const std::vector<AddressRegion>& regions, std::uint64_t lowest,
                                   std::uint64_t highest) {
  std::string out;
  Append(out, "Application quota: %" PRIu64 " MB\r\n", (highest - lowest) / 1000000);
  std::uint64_t free_total = 0, reserved = 0, committed = 0, small = 0, medium = 0;
  std::string chunks;
  std::size_t line_length = 0;
  for (const AddressRegion& r : regions) {
    if (r.size == 0) break;
    switch (r.state) {
      case AddressRegion::kFree: {
        free_total += r.size;
        // A size on a limit belongs to the upper group: 1000000 bytes count as medium, and 4000000
        // are listed as [4].
        if (r.size < 1000000) {
          ++small;
        } else if (r.size < 4000000) {
          ++medium;
        } else {
          std::string entry;
          Append(entry, "[%" PRIu64 "]  ", r.size / 1000000);
          // Tested before the entry is added, so a line breaks after it has passed 100 characters
          // and never inside an entry. Entries of 5 characters, such as "[4]  ", come 21 to a
          // line.
          if (line_length > 100) {
            chunks += "\r\n";
            line_length = 0;
          }
          chunks += entry;
          line_length += entry.size();
        }
        break;
      }
      case AddressRegion::kReserved:
        reserved += r.size;
        break;
      case AddressRegion::kCommitted:
        committed += r.size;
        break;
    }
  }
  out += "\r\nAvailable continguous chunks in MB:\r\n" + chunks + "\r\n\r\n";
  Append(out, "Available continguous chunks under one meg: %" PRIu64 "\r\n", small);
  Append(out, "Available continguous chunks between one meg and four meg: %" PRIu64 "\r\n", medium);
  out += "\r\n";
  Append(out, "Available total memory: %" PRIu64 " MB\r\n", free_total / 1000000);
  Append(out, "Reserved total memory: %" PRIu64 " MB\r\n", reserved / 1000000);
  Append(out, "Commited total memory: %" PRIu64 " MB\r\n", committed / 1000000);
  // Summed in bytes before the division, so this can exceed the sum of the three rounded figures
  // above by up to 2.
  Append(out, "Accounted total memory: %" PRIu64 " MB\r\n",
         (free_total + reserved + committed) / 1000000);
  return Widen(out);
}

// Ids and names are swapped together, so each id stays with its name. The sort is not stable:
// names b, b, a with ids 0, 1, 2 come out as 2, 1, 0, where a stable sort would give 2, 0, 1.
// Another algorithm could therefore reorder equal names.
std::vector<int> DataIdsByName() {
  std::vector<int> ids(kMemoryDataIdCount);
  std::vector<std::string> names(kMemoryDataIdCount);
  for (int i = 0; i < kMemoryDataIdCount; ++i) {
    ids[i] = i;
    names[i] = Lower(DataIdName(i));
  }
  for (int i = 0; i + 1 < kMemoryDataIdCount; ++i) {
    for (int j = i + 1; j < kMemoryDataIdCount; ++j) {
      if (names[j] < names[i]) {
        std::swap(names[i], names[j]);
        std::swap(ids[i], ids[j]);
      }
    }
  }
  return ids;
}

std::u16string AccountingSection(const MemoryAccountingSnapshot& snapshot,
                                 const PoolStatistics& pools) {
  std::string out;
  const char* method_name = snapshot.method == 0   ? "CRT Heap"
                            : snapshot.method == 1 ? "Private Heap"
                            : snapshot.method == 2 ? "Custom"
                                                   : "Unknown Name";
  Append(out, "Global Memory Method: %s\r\n\r\n", method_name);
  if (snapshot.method == 2) {
    static const char* const kKinds[3] = {"Fix-Size Pools", "Vari-Size Pools", "Huge-size Pool"};
    std::uint32_t all_total = 0, all_used = 0;
    for (int k = 0; k < 3; ++k) {
      const PoolSummary& s = pools.summary[k];
      const std::uint32_t wasted = s.total_bytes - s.used_bytes;
      // The added 1 keeps an empty kind from dividing by zero; a total of 0xFFFFFFFF wraps to 0,
      // which the test below catches. For 196608 bytes with 300 used, 196308 * 100.0 / 196609
      // prints as 99.85%.
      const std::uint32_t denominator = s.total_bytes + 1;
      Append(out,
             k < 2 ? "%s    Total Pools %d;   Total Alloc  %d KB;   Total Used %d KB;  Wasted: %d "
                     "KB<%4.2f%%>\r\n"
                   : "%s    Total Entries %d;   Total Alloc  %d KB;   Total Used %d KB;  Wasted: "
                     "%d KB<%4.2f%%>\r\n",
             kKinds[k], static_cast<int>(s.count), static_cast<int>(s.total_bytes / 1024),
             static_cast<int>(s.used_bytes / 1024), static_cast<int>(wasted / 1024),
             denominator == 0 ? 0.0 : wasted * 100.0 / denominator);
      all_total += s.total_bytes;
      all_used += s.used_bytes;
    }
    out += "\r\n";
    const std::uint32_t wasted = all_total - all_used;
    // Pools that hold nothing waste nothing.
    Append(out, "Total Alloc  %d MB;   Total Used %d MB;  Total Wasted: %d KB<%4.2f%%>\r\n\r\n",
           static_cast<int>(all_total / 1048576), static_cast<int>(all_used / 1048576),
           static_cast<int>(wasted / 1024), all_total == 0 ? 0.0 : wasted * 100.0 / all_total);
    for (std::size_t i = 0; i < pools.fixed.size(); ++i) {
      const PoolRecord& p = pools.fixed[i];
      const std::uint32_t wasted_bytes = p.total_bytes - p.used_bytes;
      // The slot count is the pool's bytes over its slot size: 65536 / 32 gives 2048.
      Append(out,
             "%s_%d : Slot Size %d Bytes;   Slots Used %d/%d;   Total Alloc  %d KB;   Total Used "
             "%d Bytes; Wasted %4.2f%%\r\n",
             "Fix-Size Pools", static_cast<int>(i), static_cast<int>(p.granule),
             static_cast<int>(p.used_count),
             static_cast<int>(p.granule == 0 ? 0 : p.total_bytes / p.granule),
             static_cast<int>(p.total_bytes / 1024), static_cast<int>(p.used_bytes),
             p.total_bytes == 0 ? 0.0 : wasted_bytes * 100.0 / p.total_bytes);
    }
    out += "\r\n";
    for (std::size_t i = 0; i < pools.variable.size(); ++i) {
      const PoolRecord& p = pools.variable[i];
      const std::uint32_t wasted_bytes = p.total_bytes - p.used_bytes;
      // Slot size, slot count and pool size are fixed words here, 4096 slots of 1 KB making the 4
      // MB.
      Append(out,
             "%s_%d : Slot Size 1K;   Slots Used %d/4096;   Total Alloc 4 MB;   Total Used %d KB; "
             "Wasted %4.2f%%\r\n",
             "Vari-Size Pools", static_cast<int>(i), static_cast<int>(p.used_count),
             static_cast<int>(p.used_bytes / 1024),
             p.total_bytes == 0 ? 0.0 : wasted_bytes * 100.0 / p.total_bytes);
    }
    out += "\r\n\r\n";
  }
  out += "Data Id <Memory Used>  <Alloc, Release>    <Diff>  <Allocs, Releases>\r\n\r\n";
  const auto row = [&out](std::string_view name, const DataIdTotals& t) {
    const std::uint64_t used = t.allocated_bytes - t.released_bytes;
    // A string_view need not end in a terminator, which %s requires; the temporary string supplies
    // one and lives until the call returns.
    Append(out,
           "%s    <%" PRIu64 " MB : %" PRIu64 ">  <%" PRIu64 " MB : %" PRIu64 ", %" PRIu64
           " MB : %" PRIu64 ">    <%" PRIu64 ">  <%" PRIu64 ", %" PRIu64 ">\r\n",
           std::string(name).c_str(), TableMegabytes(used), used, TableMegabytes(t.allocated_bytes),
           t.allocated_bytes, TableMegabytes(t.released_bytes), t.released_bytes,
           t.allocations - t.releases, t.allocations, t.releases);
  };
  DataIdTotals sum;
  for (const DataIdTotals& t : snapshot.totals) {
    sum.allocated_bytes += t.allocated_bytes;
    sum.released_bytes += t.released_bytes;
    sum.allocations += t.allocations;
    sum.releases += t.releases;
  }
  row("Total Memory", sum);
  out += "\r\n";
  for (int id : DataIdsByName()) row(ToUtf8(DataIdName(id)), snapshot.totals[id]);
  out += "\r\n";
  return Widen(out);
}

std::u16string MemoryReportText(const std::vector<AddressRegion>& regions, std::uint64_t lowest,
                                std::uint64_t highest, bool accounting_on,
                                const MemoryAccountingSnapshot& snapshot,
                                const PoolStatistics& pools) {
  std::u16string text = AddressSpaceSection(regions, lowest, highest);
  text += u"\r\n";
  // With accounting off, neither the snapshot nor the pools are read.
  if (accounting_on) text += AccountingSection(snapshot, pools);
  return text;
}

bool SaveMemoryReport(const std::filesystem::path& path, std::u16string_view path_text,
                      std::u16string_view text, std::u16string* error) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t u : text) {
    // Low byte first whatever the machine's byte order: 0x0041 becomes 41 00.
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  if (platform::WriteFileAtomically(path, bytes)) return true;
  // path_text serves this message alone; the write goes by `path`. On success `error` keeps its
  // old value.
  if (error != nullptr) *error = u"Unable to create file - " + std::u16string(path_text);
  return false;
}

}  // namespace rirade
