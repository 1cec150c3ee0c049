// The user-data record in media files as the library reads and writes it: the MP4 walk over the
// top-level boxes to the "skip" box and the box walk inside it, and the RIFF walk to the "udta"
// chunk, over whatever a damaged or foreign file holds. The box walks over a buffer also get the
// bytes alone, on the heap and exactly as long as given. A write that answers success must leave
// a record the reader finds again as written; a write that is refused leaves the file as it was.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Modules/Rirade/umid.h"
#include "Modules/Rirade/user_data.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"

namespace {

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The record the system writes: its signature, a fresh identifier and metadata of a pattern.
UserDataRecord RecordToWrite(std::uint8_t pattern) {
  static const platform::ManualClock clock;
  rirade::UmidGenerator umids(clock);
  UserDataRecord record{};
  record.signature = rirade::kUserDataSignature;
  umids.Create(&record.umid);
  for (std::size_t i = 0; i < sizeof record.metadata; ++i) {
    record.metadata[i] = static_cast<std::uint8_t>(i * pattern);
  }
  return record;
}

bool Same(const UserDataRecord& a, const UserDataRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t op = input.Byte();
  const std::uint8_t pattern = input.Byte();
  const std::string_view bytes = input.Rest();

  rirade::UserDataFiles files;
  files.log = [](std::u16string_view) {};
  files.retry_limit = std::chrono::milliseconds(0);
  files.retry_pause = std::chrono::milliseconds(0);
  UserDataRecord back{};

  switch (op % 6) {
    case 0: {
      const auto file = fuzz::WriteScratchFile("clip.mp4", bytes);
      rirade::ReadMp4UserChunk(&back, file, (op & 0x80) != 0, files);
      break;
    }
    case 1: {
      const auto file = fuzz::WriteScratchFile("clip.mp4", bytes);
      const UserDataRecord record = RecordToWrite(pattern);
      const bool replace = (op & 0x40) != 0;
      const bool append = (op & 0x80) != 0;
      if (rirade::WriteMp4UserChunk(file, &record, replace, append, false, files)) {
        FUZZ_CHECK(rirade::ReadMp4UserChunk(&back, file, false, files));
        FUZZ_CHECK(Same(back, record));
      } else {
        FUZZ_CHECK(FileBytes(file) == bytes);
      }
      break;
    }
    case 2: {
      const auto file = fuzz::WriteScratchFile("sound.wav", bytes);
      rirade::ReadWavUserData(file, &back);
      break;
    }
    case 3: {
      const auto file = fuzz::WriteScratchFile("sound.wav", bytes);
      const UserDataRecord record = RecordToWrite(pattern);
      if (rirade::WriteWavUserData(file, u"sound.wav", &record, files)) {
        FUZZ_CHECK(rirade::ReadWavUserData(file, &back));
        FUZZ_CHECK(Same(back, record));
      } else {
        FUZZ_CHECK(FileBytes(file) == bytes);
      }
      break;
    }
    default: {
      // A copy of exactly the bytes given, so that a read past them is a heap overflow.
      const std::vector<std::uint8_t> box(bytes.begin(), bytes.end());
      const std::uint8_t* start = box.empty() ? nullptr : box.data();
      const auto length = static_cast<std::uint32_t>(box.size());
      if (op % 6 == 4) {
        rirade::FindMp4UserDataBox(&back, start, length);
      } else {
        rirade::ParseUserDataBlock(&back, start, length);
      }
      break;
    }
  }
  return 0;
}
