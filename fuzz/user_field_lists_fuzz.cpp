// The user-field value lists the ID dialogs offer: a text file of one value a line, read into
// list 1..4 (or a field that is none, which is refused). A list never holds more entries than
// its 16-bit indexes reach (files that repeat a text reach past them), every value is cut to the
// field's length, each line read is one entry, and a list read again from another file keeps none
// of the first.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/mediadb/user_field_lists.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int field = input.IntInRange(0, mediadb::kUserFieldCount + 1);
  const std::uint8_t how = input.Byte();
  const bool twice = (how & 1) != 0;
  // A few files repeat the fuzzer's text, so that lists longer than the indexes reach are read.
  const std::size_t repeats = (how & 0x0E) == 0x0E ? 1 + input.Byte() * 40u : 1;
  const std::string_view text = input.Rest();
  std::string bytes;
  for (std::size_t r = 0; r < repeats && bytes.size() + text.size() <= (1u << 16); ++r) {
    bytes += text;
  }
  const QString path =
      QString::fromStdString(fuzz::WriteScratchFile("UserField.txt", bytes).string());

  mediadb::UserFieldValueLists lists;
  if (twice) {
    // A long list first: the file read after it replaces it whole.
    const QString first = QString::fromStdString(
        fuzz::WriteScratchFile("First.txt", std::string(40, 'x') + "\n" + std::string(30, '\n'))
            .string());
    lists.LoadUserFieldList(first, field);
  }
  lists.LoadUserFieldList(path, field);

  const QStringList& list = lists.List(field);
  if (field < 1 || field > mediadb::kUserFieldCount) {
    FUZZ_CHECK(list.isEmpty());
    return 0;
  }
  FUZZ_CHECK(!list.isEmpty());
  FUZZ_CHECK(list.size() <= mediadb::kUserFieldListMax);
  for (const QString& value : list) FUZZ_CHECK(value.size() <= mediadb::kUserFieldValueLength);

  qsizetype lines =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).count('\n');
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  if (lines > mediadb::kUserFieldListMax) lines = mediadb::kUserFieldListMax;
  FUZZ_CHECK(list.size() >= lines);
  // Entries past the file's lines are empty, so nothing of the first file is left.
  for (qsizetype i = lines; i < list.size(); ++i) FUZZ_CHECK(list[i].isEmpty());
  for (const QString& value : lists.OfferedValues(field)) FUZZ_CHECK(!value.trimmed().isEmpty());
  return 0;
}
