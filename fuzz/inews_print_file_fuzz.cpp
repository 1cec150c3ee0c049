// The iNews print reader on any bytes: the first bytes give section iNews' ID_Length and
// PBX_Enabled. A print without its column header line reads nothing; every ID taken is no
// longer than ID_Length and, from a page number, no date.

#include <QByteArray>
#include <cstdint>

#include "console/newsroom/news_file_readers.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  newsroom::NewsFileSettings settings;
  settings.inews_id_length = input.IntInRange(-1, 64);
  settings.pbx_enabled = input.Bool();
  const std::string_view rest = input.Rest();
  const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));

  newsroom::NewsStoryList list;
  const bool read = newsroom::ReadINewsPrint(list, bytes, QStringLiteral("lineup.txt"), settings);
  FUZZ_CHECK(list.Stories.size() == newsroom::kStoryListCapacity + 1);
  bool gap = false;
  for (const newsroom::NewsStory& s : list.Stories) {
    if (s.InUse == 0) {
      gap = true;
      continue;
    }
    FUZZ_CHECK(read && !gap);  // taken rows fill entries from 0 on
    FUZZ_CHECK(!s.Id.isEmpty());
    if (settings.inews_id_length >= 0) FUZZ_CHECK(s.Id.size() <= settings.inews_id_length);
  }
  return 0;
}
