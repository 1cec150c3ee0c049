// NewsStar line-ups on any bytes, in each of the three layouts, with the Dallow split: the first
// bytes choose the layout and the long-ID mode, the rest is the file. Records land only at
// entries of the order table's positions or the free entries' 0, the order index answers as
// the walk over the list does, and the split keeps 1001 entries.

#include <QByteArray>
#include <cstdint>

#include "console/newsroom/newsstar_lineup.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int layout = input.Byte() % 3;
  const bool long_ids = input.Bool();
  const std::uint16_t probe = input.Le16();
  const std::string_view rest = input.Rest();
  const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));

  newsroom::NewsStoryList list;
  const bool read =
      newsroom::ReadNewsStarLineup(list, bytes, static_cast<newsroom::LineupLayout>(layout));
  FUZZ_CHECK(read == (bytes.size() >= newsroom::kLineupRecordsOffset));
  FUZZ_CHECK(list.Stories.size() == newsroom::kStoryListCapacity + 1);
  for (std::size_t i = 0; i < list.Stories.size(); ++i) {
    const newsroom::NewsStory& s = list.Stories[i];
    FUZZ_CHECK(s.RecordNumber >= 0);
    if (i > newsroom::kLineupOrderEntries) FUZZ_CHECK(s.InUse == 0 && s.RecordNumber == 0);
    if (s.InUse != 0) FUZZ_CHECK(s.Duration.size() == 11 && s.AirTime.size() == 11);
  }

  const newsroom::LineupOrderIndex index(list);
  int walked = probe % 5000;
  int indexed = walked;
  FUZZ_CHECK(newsroom::FindLineupOrderSlot(list, walked) == index.Find(indexed));
  FUZZ_CHECK(walked == indexed);

  if (layout == 0) {
    newsroom::SplitDoubleStoryIds(list, long_ids);
    FUZZ_CHECK(list.Stories.size() == newsroom::kStoryListCapacity + 1);
  }
  return 0;
}
