#include "Modules/Rirade/user_data.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Modules/Rirade/temp_folder.h"
#include "Modules/Rirade/umid.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void Put32(Bytes& b, std::uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) {
    b.push_back(static_cast<std::uint8_t>(big ? v >> (24 - 8 * i) : v >> (8 * i)));
  }
}

// A box (big-endian size) or a chunk (little-endian size) of `payload`.
Bytes Box(const char* type, const Bytes& payload, bool big = true, std::uint32_t size = 0) {
  Bytes b;
  Put32(b, size != 0 ? size : static_cast<std::uint32_t>(payload.size() + (big ? 8 : 0)), big);
  if (big) {
    b.insert(b.begin() + 4, type, type + 4);
  } else {
    b.insert(b.begin(), type, type + 4);
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

UserDataRecord ValidRecord() {
  platform::ManualClock clock;
  UmidGenerator umids(clock);
  UserDataRecord record{};
  record.signature = kUserDataSignature;
  umids.Create(&record.umid);
  for (std::size_t i = 0; i < sizeof record.metadata; ++i) {
    record.metadata[i] = static_cast<std::uint8_t>(i * 7);
  }
  return record;
}

bool Same(const UserDataRecord& a, const UserDataRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Files {
  std::vector<std::u16string> lines;
  UserDataFiles files;
  explicit Files(int limit_ms = 200) {
    files.log = [this](std::u16string_view text) { lines.emplace_back(text); };
    files.retry_limit = std::chrono::milliseconds(limit_ms);
  }
};

TEST(UserDataBlockTest, FullAndShortBlocks) {
  const UserDataRecord record = ValidRecord();
  std::uint8_t block[4038] = {};
  std::uint32_t size = 0;
  ASSERT_TRUE(BuildUserDataBlock(block, &size, &record));
  ASSERT_EQ(size, 2067u);
  const Bytes head(block, block + 48);
  const Bytes expected_head = {0,    0,    8,    19,  's', 'k', 'i', 'p', 0,   0,   8,
                               11,   'u',  'd',  't', 'a', 0,   0,   8,   3,   'v', 'p',
                               'd',  't',  0,    0,   0,   12,  's', 'i', 'g', 'n', 0xCD,
                               0xAB, 0x20, 0x10, 0,   0,   0,   72,  'u', 'm', 'i', 'd'};
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 44), expected_head);
  UserDataRecord back;
  EXPECT_TRUE(FindMp4UserDataBox(&back, block + 8, size - 8));
  EXPECT_TRUE(Same(back, record));

  ASSERT_TRUE(BuildShortUserDataBlock(block, &size, &record));
  EXPECT_EQ(size, 2043u);
  EXPECT_TRUE(ParseUserDataBlock(&back, block, size));
  EXPECT_TRUE(Same(back, record));

  UserDataRecord no_umid = record;
  no_umid.umid = {};
  EXPECT_FALSE(BuildUserDataBlock(block, &size, &no_umid));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(BuildShortUserDataBlock(block, &size, &no_umid));
  EXPECT_EQ(size, 1971u);
  EXPECT_EQ(block[12 + 4], 'm') << "the mtdt box follows the sign box";
  EXPECT_FALSE(BuildShortUserDataBlock(nullptr, &size, &record));
}

TEST(UserDataBlockTest, BoxWalks) {
  const Bytes umid64(64, 0x11), umid32(32, 0x22);
  const Bytes sign = {0xCD, 0xAB, 0x20, 0x10}, bad_sign = {1, 2, 3, 4};
  struct Case {
    const char* name;
    Bytes data;
    bool find, parse;
  };
  const Case cases[] = {
      {"umid of 64", Box("umid", umid64), true, true},
      {"umid of 32 counts for the MP4 walk only", Box("umid", umid32), true, false},
      {"P2dt is entered", Box("P2dt", Box("umid", umid64)), true, false},
      {"signature checked after vpdt",
       Box("vpdt", Cat({Box("sign", bad_sign), Box("umid", umid64)})), false, false},
      {"signature ignored without vpdt", Cat({Box("sign", bad_sign), Box("umid", umid64)}), true,
       true},
      {"unknown box after vpdt",
       Box("vpdt", Cat({Box("sign", sign), Box("xtra", {1}), Box("umid", umid64)})), false, false},
      {"oversized mtdt after vpdt",
       Box("vpdt", Cat({Box("mtdt", Bytes(1952, 0)), Box("umid", umid64)})), false, false},
      {"oversized mtdt in a flat block", Cat({Box("mtdt", Bytes(1952, 0)), Box("umid", umid64)}),
       true, true},
      {"size below a header ends the walk", Cat({Box("umid", {}, true, 4), Box("umid", umid64)}),
       false, false},
      {"box past the end", Box("umid", umid64, true, 200), false, false},
  };
  for (const Case& c : cases) {
    UserDataRecord r;
    EXPECT_EQ(FindMp4UserDataBox(&r, c.data.data(), static_cast<std::uint32_t>(c.data.size())),
              c.find)
        << c.name;
    EXPECT_EQ(ParseUserDataBlock(&r, c.data.data(), static_cast<std::uint32_t>(c.data.size())),
              c.parse)
        << c.name;
  }
}

class Mp4Test : public ::testing::Test {
 protected:
  fs::path Write(const Bytes& bytes) {
    const fs::path p = dir_.path() / "clip.mp4";
    WriteFile(p, bytes);
    return p;
  }
  static Bytes Head() { return Cat({Box("ftyp", Bytes(12, 'f')), Box("mdat", Bytes(301, 'm'))}); }
  Bytes Block(const UserDataRecord& r) {
    Bytes b(2067);
    std::uint32_t size = 0;
    BuildUserDataBlock(b.data(), &size, &r);
    return b;
  }
  TempFolder dir_;
};

TEST_F(Mp4Test, WritesAndReadsBack) {
  Files f;
  const UserDataRecord record = ValidRecord();
  const fs::path file = Write(Head());
  EXPECT_FALSE(WriteMp4UserChunk(file, &record, true, false, false, f.files))
      << "no skip box and no append";
  EXPECT_EQ(ReadFile(file), Head());
  ASSERT_TRUE(WriteMp4UserChunk(file, &record, false, true, false, f.files));
  EXPECT_EQ(ReadFile(file), Cat({Head(), Block(record)}));
  UserDataRecord back;
  ASSERT_TRUE(ReadMp4UserChunk(&back, file, false, f.files));
  EXPECT_TRUE(Same(back, record));
  EXPECT_FALSE(WriteMp4UserChunk(file, &record, false, true, false, f.files))
      << "a skip box without the replace flag";

  // A longer skip box at the end is replaced and the file cut after the new block.
  UserDataRecord other = ValidRecord();
  other.metadata[0] = 0xEE;
  Write(Cat({Head(), Box("skip", Bytes(3000, 's'))}));
  ASSERT_TRUE(WriteMp4UserChunk(file, &other, true, false, false, f.files));
  EXPECT_EQ(ReadFile(file), Cat({Head(), Block(other)}));

  // Inside the file: rewritten in place when it has the block's size, refused otherwise.
  Write(Cat({Head(), Block(record), Box("moov", Bytes(50, 'v'))}));
  ASSERT_TRUE(WriteMp4UserChunk(file, &other, true, false, false, f.files));
  EXPECT_EQ(ReadFile(file), Cat({Head(), Block(other), Box("moov", Bytes(50, 'v'))}));
  const Bytes odd = Cat({Head(), Box("skip", Bytes(100, 's')), Box("moov", Bytes(50, 'v'))});
  Write(odd);
  EXPECT_FALSE(WriteMp4UserChunk(file, &record, true, false, false, f.files));
  EXPECT_EQ(ReadFile(file), odd);
  EXPECT_FALSE(ReadMp4UserChunk(&back, file, false, f.files)) << "24 to 4038 bytes only";

  // Sizes that cannot move the walk on end it; a 64-bit size is followed.
  Bytes wide = Box("free", Bytes(8, 0), true, 1);
  for (int i = 0; i < 4; ++i) wide[8 + i] = 0;
  wide[15] = 16;
  Write(Cat({wide, Block(record)}));
  EXPECT_TRUE(ReadMp4UserChunk(&back, file, false, f.files));
  Write(Cat({Box("free", {}, true, 3), Block(record)}));
  EXPECT_FALSE(ReadMp4UserChunk(&back, file, false, f.files));
  EXPECT_TRUE(f.lines.empty());
}

// A block appended where the box walk never arrives would be reported written and then not be
// found: after a box that cannot move the walk on, a box that runs to the end by its size 0, a
// box that claims more than the file holds, or bytes too few for a box header.
TEST_F(Mp4Test, AppendsOnlyWhereTheWalkArrives) {
  Files f;
  const UserDataRecord record = ValidRecord();
  Bytes to_end = Box("mdat", Bytes(301, 'm'));
  std::fill(to_end.begin(), to_end.begin() + 4, 0);
  const Bytes unreachable[] = {
      Cat({Box("free", {}, true, 3), Head()}),
      Cat({Box("ftyp", Bytes(12, 'f')), to_end}),
      Cat({Box("ftyp", Bytes(12, 'f')), Box("mdat", Bytes(301, 'm'), true, 400)}),
      Cat({Head(), Bytes(5, 'x')}),
  };
  for (const Bytes& bytes : unreachable) {
    const fs::path file = Write(bytes);
    EXPECT_FALSE(WriteMp4UserChunk(file, &record, true, true, false, f.files));
    EXPECT_EQ(ReadFile(file), bytes);
  }
  UserDataRecord back;
  const fs::path empty = Write({});
  ASSERT_TRUE(WriteMp4UserChunk(empty, &record, false, true, false, f.files));
  ASSERT_TRUE(ReadMp4UserChunk(&back, empty, false, f.files));
  EXPECT_TRUE(Same(back, record));
}

// Another process holds a byte-range lock on the file for `hold`; the returned pipe end reads
// once the lock is taken.
pid_t HoldLock(const fs::path& file, short type, std::chrono::milliseconds hold) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(file.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &lock);  // the whole file
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(ready[1], &byte, 1);
    ::usleep(static_cast<useconds_t>(hold.count() * 1000));
    ::_exit(0);
  }
  char byte;
  [[maybe_unused]] const auto n = ::read(ready[0], &byte, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  return child;
}

TEST_F(Mp4Test, LockedRangesAreRetriedUntilTheLimit) {
  const UserDataRecord record = ValidRecord();
  const fs::path file = Write(Cat({Head(), Block(record)}));
  UserDataRecord back;
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;

  {  // Without the retry flag: at once, with the message.
    Files f;
    const pid_t holder = HoldLock(file, F_WRLCK, milliseconds(300));
    const auto start = steady_clock::now();
    EXPECT_FALSE(ReadMp4UserChunk(&back, file, false, f.files));
    EXPECT_LT(steady_clock::now() - start, milliseconds(100));
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0], u"Failed to read MP4 user chunk. Data is locked by other processes.");
    // The writer meets the same lock.
    EXPECT_FALSE(WriteMp4UserChunk(file, &record, true, false, false, f.files));
    EXPECT_EQ(f.lines.back(),
              u"Failed to write MP4 user chunk. Data is locked by other processes.");
    ::waitpid(holder, nullptr, 0);
  }
  {  // With it: every pause until the limit, then the message.
    Files f(150);
    const pid_t holder = HoldLock(file, F_WRLCK, milliseconds(600));
    const auto start = steady_clock::now();
    EXPECT_FALSE(ReadMp4UserChunk(&back, file, true, f.files));
    const auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(150));
    EXPECT_LT(waited, milliseconds(450));
    EXPECT_EQ(f.lines.size(), 1u);
    ::waitpid(holder, nullptr, 0);
  }
  {  // A lock let go within the limit: the read goes through.
    Files f(1000);
    const pid_t holder = HoldLock(file, F_WRLCK, milliseconds(150));
    EXPECT_TRUE(ReadMp4UserChunk(&back, file, true, f.files));
    EXPECT_TRUE(Same(back, record));
    ::waitpid(holder, nullptr, 0);
    // A reader's shared lock holds off the writer's rewrite until it goes.
    const pid_t reader = HoldLock(file, F_RDLCK, milliseconds(150));
    EXPECT_TRUE(WriteMp4UserChunk(file, &record, true, false, true, f.files));
    ::waitpid(reader, nullptr, 0);
    EXPECT_TRUE(f.lines.empty());
  }
}

class WavTest : public ::testing::Test {
 protected:
  static Bytes Riff(const Bytes& chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, static_cast<std::uint32_t>(4 + chunks.size()), false);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
  }
  static std::uint32_t RiffSize(const Bytes& b) {
    return b[4] | b[5] << 8 | b[6] << 16 | static_cast<std::uint32_t>(b[7]) << 24;
  }
  static Bytes Chunk(const UserDataRecord& r) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    return Box("udta", Bytes(p, p + sizeof r), false);
  }
  fs::path Write(const Bytes& bytes) {
    const fs::path p = dir_.path() / "sound.wav";
    WriteFile(p, bytes);
    return p;
  }
  TempFolder dir_;
};

TEST_F(WavTest, AddsKeepsAndReadsTheChunk) {
  Files f;
  const UserDataRecord record = ValidRecord();
  // An odd-sized data chunk with its pad byte, then an id the walk does not know.
  const Bytes body = Cat({Box("fmt ", Bytes(16, 1), false), Box("data", Bytes(5, 2), false),
                          Bytes{0}, Box("LIST", Bytes(6, 3), false)});
  const fs::path file = Write(Riff(body));
  ASSERT_TRUE(WriteWavUserData(file, u"sound.wav", &record, f.files));
  Bytes written = ReadFile(file);
  EXPECT_EQ(written, [&] {
    Bytes b = Riff(Cat({body, Chunk(record)}));
    return b;
  }()) << "appended at the end, RIFF size 2027 larger";
  EXPECT_EQ(RiffSize(written), 4 + body.size() + 2027);
  UserDataRecord back;
  ASSERT_TRUE(ReadWavUserData(file, &back));
  EXPECT_TRUE(Same(back, record));

  // Writing again replaces the chunk in place and keeps the RIFF size.
  UserDataRecord other = ValidRecord();
  ASSERT_TRUE(WriteWavUserData(file, u"sound.wav", &other, f.files));
  EXPECT_EQ(ReadFile(file), Riff(Cat({body, Chunk(other)})));
  EXPECT_TRUE(f.lines.empty());
}

TEST_F(WavTest, ChunksThatAreNotTheSystemsAreLeftAlone) {
  Files f;
  const UserDataRecord record = ValidRecord();
  // A "udta" chunk of another size is refused, the file as it was.
  const Bytes foreign =
      Riff(Cat({Box("udta", Bytes(100, 4), false), Box("data", Bytes(4, 2), false)}));
  const fs::path file = Write(foreign);
  EXPECT_FALSE(WriteWavUserData(file, u"sound.wav", &record, f.files));
  EXPECT_EQ(ReadFile(file), foreign);
  EXPECT_EQ(f.lines.back(),
            u"Failed to WriteWavUserData. Failed to locate place to write user data for file "
            u"sound.wav.");
  // A larger chunk is read as far as the record goes.
  Bytes large = Chunk(record);
  large[4] = 0xB8, large[5] = 0x0B;  // 3000
  large.resize(8 + 3000, 9);
  Write(Riff(large));
  UserDataRecord back;
  ASSERT_TRUE(ReadWavUserData(file, &back));
  EXPECT_TRUE(Same(back, record));
  // An odd last chunk without its pad byte gets one before the new chunk.
  const Bytes unpadded = Riff(Box("data", Bytes(3, 2), false));
  Write(unpadded);
  ASSERT_TRUE(WriteWavUserData(file, u"sound.wav", &record, f.files));
  Bytes padded = Riff(Cat({Box("data", Bytes(3, 2), false), Bytes{0}, Chunk(record)}));
  EXPECT_EQ(ReadFile(file), padded);
  ASSERT_TRUE(ReadWavUserData(file, &back));

  EXPECT_FALSE(WriteWavUserData(dir_.path() / "none.wav", u"none.wav", &record, f.files));
  EXPECT_EQ(f.lines.back(), u"Failed to WriteWavUserData. File none.wav is not exist.");
  EXPECT_FALSE(WriteWavUserData(fs::path(), u"", &record, f.files));
  EXPECT_EQ(f.lines.back(), u"Invalid file name in WriteWavUserData.");
  Write(Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0});
  EXPECT_FALSE(WriteWavUserData(file, u"sound.wav", &record, f.files));
  EXPECT_FALSE(ReadWavUserData(file, &back));
}

// 1 to 7 bytes after the last chunk, too few for a chunk header (a cut id, or an id with a cut
// size field), are where the chunk goes: it is written over them, so the file reads on.
TEST_F(WavTest, WritesOverAShortTail) {
  Files f;
  const UserDataRecord record = ValidRecord();
  const Bytes body = Box("data", Bytes(4, 2), false);
  const Bytes next = Box("LIST", {}, false);  // a header cut at any length
  for (std::size_t stray = 1; stray <= 7; ++stray) {
    SCOPED_TRACE(stray);
    const fs::path file = Write(Cat({Riff(body), Bytes(next.begin(), next.begin() + stray)}));
    ASSERT_TRUE(WriteWavUserData(file, u"sound.wav", &record, f.files));
    const Bytes written = ReadFile(file);
    EXPECT_EQ(written, Riff(Cat({body, Chunk(record)})));
    UserDataRecord back;
    ASSERT_TRUE(ReadWavUserData(file, &back));
    EXPECT_TRUE(Same(back, record));
  }
  EXPECT_TRUE(f.lines.empty());
}

// A read of a chunk id or a chunk size that fails, rather than meeting the file's end (a cut
// id or size is a place to write, above), is logged with the system's error code; the write
// gives up and leaves the file as it was.
TEST_F(WavTest, AFailedReadOfAKeyOrASizeIsLoggedWithItsErrorCode) {
  const UserDataRecord record = ValidRecord();
  const Bytes wav = Riff(Cat({Box("fmt ", Bytes(16, 1), false), Box("data", Bytes(4, 2), false)}));
  struct Case {
    std::uint64_t offset;  // of the read that fails
    int error;
    std::u16string line;
  };
  const Case cases[] = {
      {12, EIO, u"Failed to read 4 bytes key. Error code = 5"},
      {16, EIO, u"Failed to read 4 bytes size. Error code = 5"},
      {36, EACCES, u"Failed to read 4 bytes key. Error code = 13"},  // after a chunk
      {40, EINTR, u"Failed to read 4 bytes size. Error code = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Files f;
    f.files.read_at = [&c](int fd, void* buffer, std::size_t bytes, std::uint64_t offset) -> long {
      if (offset == c.offset) {
        errno = c.error;
        return -1;
      }
      return ::pread(fd, buffer, bytes, static_cast<off_t>(offset));
    };
    const fs::path file = Write(wav);
    EXPECT_FALSE(WriteWavUserData(file, u"sound.wav", &record, f.files));
    EXPECT_EQ(f.lines, (std::vector<std::u16string>{
                           c.line,
                           u"Failed to WriteWavUserData. Failed to locate place to write "
                           u"user data for file sound.wav."}));
    EXPECT_EQ(ReadFile(file), wav);
  }
}

// Damaged and random files: every operation answers, none reads or writes out of bounds.
TEST(UserDataFuzzTest, RandomAndTruncatedFiles) {
  TempFolder dir;
  Files f(30);
  const UserDataRecord record = ValidRecord();
  std::uint8_t block[4038];
  std::uint32_t size = 0;
  BuildUserDataBlock(block, &size, &record);
  const Bytes mp4 = Cat({Box("ftyp", Bytes(12, 'f')), Bytes(block, block + size)});
  Bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const Bytes udta = Box("udta",
                         Bytes(reinterpret_cast<const std::uint8_t*>(&record),
                               reinterpret_cast<const std::uint8_t*>(&record) + 2019),
                         false);
  wav.insert(wav.end(), udta.begin(), udta.end());
  std::mt19937 rng(5);
  const fs::path file = dir.path() / "f";
  for (int round = 0; round < 200; ++round) {
    Bytes bytes;
    if (round % 3 == 2) {
      bytes.resize(rng() % 600);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 0);
    } else {
      const Bytes& base = round % 3 == 0 ? mp4 : wav;
      bytes.assign(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(rng() % base.size()));
      if (!bytes.empty() && rng() % 2 == 0)
        bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
    }
    UserDataRecord r;
    FindMp4UserDataBox(&r, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ParseUserDataBlock(&r, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    WriteFile(file, bytes);
    ReadMp4UserChunk(&r, file, false, f.files);
    ReadWavUserData(file, &r);
    WriteWavUserData(file, u"f", &record, f.files);
    WriteFile(file, bytes);
    WriteMp4UserChunk(file, &record, true, true, false, f.files);
  }
}

}  // namespace
}  // namespace rirade
