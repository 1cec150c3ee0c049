// The five text export readers (plain text, Excel CSV, EZ News, Easy News, Brask) on any bytes:
// the first bytes choose the reader and the playlist's ID position and length (column and
// starting row for CSV). Every reader reads a list of 1001 entries whose stories carry
// 11-character times, the CSV and Brask readers leave entry 0 free, and a reader answers that it
// read something only when it found a story with an ID or the file held only blanks and line ends.

#include <QByteArray>
#include <algorithm>
#include <cstdint>

#include "console/newsroom/news_file_readers.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

namespace {

void CheckStories(const newsroom::NewsStoryList& list, bool entry_zero_free) {
  FUZZ_CHECK(list.Stories.size() == newsroom::kStoryListCapacity + 1);
  if (entry_zero_free) FUZZ_CHECK(list.Stories[0].InUse == 0);
  for (const newsroom::NewsStory& s : list.Stories) {
    if (s.InUse == 0) continue;
    FUZZ_CHECK(s.InUse == -1);
    FUZZ_CHECK(s.Duration.size() == 11 && s.AirTime.size() == 11);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int reader = input.Byte() % 5;
  newsroom::NewsFileSettings settings;
  settings.id_start_byte = input.IntInRange(-2, 40);
  settings.id_length = input.IntInRange(-2, 40);
  const std::string_view rest = input.Rest();
  const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));
  const QString path = QStringLiteral("C:\\NEWS\\RUNDOWN.TXT");

  newsroom::NewsStoryList list;
  bool read = false;
  switch (reader) {
    case 0:
      read = newsroom::ReadTextRundown(list, bytes, path, settings);
      break;
    case 1:
      read = newsroom::ReadCsvRundown(list, bytes, path, settings);
      break;
    case 2:
      read = newsroom::ReadEzNewsFile(list, bytes, path);
      break;
    case 3:
      read = newsroom::ReadEasyNewsFile(list, bytes, path);
      break;
    default:
      read = newsroom::ReadBraskExport(list, bytes, path);
      break;
  }
  CheckStories(list, reader == 1 || reader == 4);
  FUZZ_CHECK(list.Header.Name == path);
  // A read that found no story with an ID says so, unless the file held nothing to find.
  const bool any_story =
      std::any_of(list.Stories.begin(), list.Stories.end(), newsroom::IsMergedStory);
  const bool blank = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0';
  });
  FUZZ_CHECK(read == (any_story || blank));
  return 0;
}
