// The ENPS export reader on any bytes: a file whose header row names no "MOS Obj Slug" column
// reads nothing, and so does one whose rows give no ID; otherwise the stories fill entries from 0
// on, each with an ID.

#include <QByteArray>
#include <cstdint>

#include "console/newsroom/news_file_readers.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string_view rest = input.Rest();
  const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));

  newsroom::NewsStoryList list;
  const bool read = newsroom::ReadEnpsExport(list, bytes, QStringLiteral("ENPS.TXT"));
  FUZZ_CHECK(list.Stories.size() == newsroom::kStoryListCapacity + 1);
  FUZZ_CHECK(read || list.Header.Name.isEmpty() || list.Stories[0].InUse == 0);
  bool gap = false;
  for (const newsroom::NewsStory& s : list.Stories) {
    if (s.InUse == 0) {
      gap = true;
      continue;
    }
    FUZZ_CHECK(read && !gap);
    FUZZ_CHECK(!s.Id.isEmpty() && !s.Id.startsWith(u' '));
  }
  return 0;
}
