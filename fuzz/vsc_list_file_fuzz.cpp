// The segment and digitise list files (".vsc") through the reader's byte entry: any bytes give
// a list or a reported failure, never a crash; a list read has the window's columns and its
// start and end as time codes; and written and read again, it settles after one round (what the
// reader gives, the writer keeps).

#include <QByteArray>
#include <cstdint>

#include "console/windows/virtual_sub_clip_file.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

windows::VscListRead ReadAgain(const windows::VscListRead& read,
                               const windows::VscReadOptions& options, bool unicode) {
  windows::ListGrid grid(options.kind);
  grid.ReplaceRows(read.rows);
  windows::VscReadOptions again = options;
  again.auto_id = false;
  const QByteArray bytes = windows::WriteVscList(grid, QStringLiteral("ID"), QStringLiteral("D"),
                                                 options.reader_bias, unicode);
  return windows::ReadVscList(bytes, again);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t how = input.Byte();
  windows::VscReadOptions options;
  options.kind = (how & 1) != 0 ? windows::ListKind::kDigitise : windows::ListKind::kSegment;
  options.is_pal = (how & 2) != 0;
  options.auto_id = (how & 4) != 0;
  const bool unicode = (how & 8) != 0;
  options.reader_bias = input.IntInRange(-720, 840);
  options.next_id = QStringLiteral("NEWS");
  const std::string_view rest = input.Rest();
  const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));

  const windows::VscListRead read = windows::ReadVscList(bytes, options);
  if (!read.ok) {
    FUZZ_CHECK(!read.error.isEmpty());
    return 0;
  }
  const int columns = windows::ListGrid::ColumnCount(options.kind);
  for (const QStringList& row : read.rows) {
    FUZZ_CHECK(row.size() == columns);
    FUZZ_CHECK(windows::IsListTimecode(row[windows::list_col::kStart]));
    FUZZ_CHECK(windows::IsListTimecode(row[windows::list_col::kEnd]));
  }
  const windows::VscListRead once = ReadAgain(read, options, unicode);
  FUZZ_CHECK(once.ok);
  const windows::VscListRead twice = ReadAgain(once, options, unicode);
  FUZZ_CHECK(twice.ok);
  FUZZ_CHECK(twice.rows == once.rows);
  return 0;
}
