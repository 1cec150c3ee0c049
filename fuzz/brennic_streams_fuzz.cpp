// What the media server sends inside its streams, as the streamer client library reads it: the
// vertical-interval blocks with their caption packets (CDP parsing, line 21 decoding, the
// block conversions), MPEG audio frame headers, and the user-data list of a clip-information
// reply read through the library's archive. Any bytes give an answer or a refusal, never a read
// outside the block; a list cut short is the archive's end-of-stream error.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Modules/Brennic/audio_decoding.h"
#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/captions.h"
#include "Modules/Brennic/socket_archive.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t op = input.Byte();
  const std::uint32_t line_width = input.Le16() % 4096;
  const std::string_view rest = input.Rest();
  // A copy of exactly the bytes given, so that a read past them is a heap overflow.
  const std::vector<std::uint8_t> block(rest.begin(), rest.end());
  const std::uint8_t* bytes = block.empty() ? nullptr : block.data();

  switch (op % 6) {
    case 0: {
      std::vector<brennic::CcTriplet> triplets;
      brennic::ParseCdp(bytes, block.size(), &triplets);
      break;
    }
    case 1: {
      std::uint8_t pair[2] = {0, 0};
      brennic::FindCaptionPair(bytes, block.size(), line_width, op >> 7, pair);
      brennic::HasFieldOneCaptions(bytes, block.size(), line_width);
      break;
    }
    case 2: {
      if (block.size() < brennic::kLine21Samples) break;  // the callers hand whole lines
      std::uint8_t first = 0;
      std::uint8_t second = 0;
      brennic::DecodeLine21(bytes, &first, &second, nullptr);
      break;
    }
    case 3: {
      std::vector<std::uint8_t> out;
      brennic::CaptionState state;
      if ((op & 0x80) != 0) {
        brennic::VancToLine21(bytes, block.size(), line_width, &out, nullptr);
      } else if ((op & 0x40) != 0) {
        brennic::Line21ToVanc(state, bytes, block.size(), line_width, &out, nullptr);
      } else {
        brennic::VancToVanc(state, bytes, block.size(), line_width, 1280, &out);
      }
      break;
    }
    case 4: {
      brennic::MpegAudioFrame frame;
      brennic::ParseMpegAudioHeader(&frame, bytes, block.size());
      break;
    }
    default: {
      brennic::MemoryArchiveFile file(rest);
      BrennicDefinitions::UserDataList list;
      try {
        brennic::SocketArchive archive(file, brennic::SocketArchive::Mode::kLoad);
        brennic::LoadUserDataList(list, archive);
      } catch (const brennic::ArchiveException&) {
        // The stream ended inside the list: the reply is refused.
      }
      break;
    }
  }
  return 0;
}
