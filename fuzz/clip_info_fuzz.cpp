// The server's descriptions of one clip, decoded without the link around them: the ID
// information record of the loaded clip (DF 5F), the catalogue's clip-information reply with
// its HD refinement and file times, the packed dates, and the ID-information reply that the
// rundown's ID validation reads. Any bytes decode, fields that do not fit coming out short.

#include <QByteArrayView>
#include <cstdint>

#include "console/mediadb/clip_info_decoding.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/clip_info.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t modes = input.Byte();
  const bool is_pal = modes & 1;
  const QByteArray bytes = fuzz::ToByteArray(input.Rest());

  switch ((modes >> 1) % 4) {
    case 0: {
      serverlink::ClipInfoRecord record;
      serverlink::ParseClipInfoReply(record, bytes, {is_pal, (modes & 0x10) != 0});
      break;
    }
    case 1: {
      mediadb::ClipInfoRecord record;
      record.RequestedId = bytes.left(8);
      mediadb::ParseClipInfoIntoRecord(record, bytes, {is_pal});
      mediadb::RefineHdFormatName(record, bytes.mid(bytes.size() / 2), is_pal);
      break;
    }
    case 2: {
      serverlink::PackedDateText(bytes.left(2));
      mediadb::ParseFiletimeHexDate(bytes.left(8));
      mediadb::ParseFiletimeHexDate(bytes);
      break;
    }
    case 3: {
      static const platform::ManualClock clock;
      rundown::IdStatusRecord record;
      record.Id = QStringLiteral("CLIP0001");
      rundown::ParseIdInfoReply(bytes, record, is_pal, clock);
      rundown::NormalizeReplyId(record);
      rundown::CheckShortClipStatus(record);
      rundown::CheckCifsClipStatus(record);
      break;
    }
  }
  return 0;
}
