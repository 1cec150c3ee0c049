#include "Modules/Rirade/user_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "Modules/Rirade/umid.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {

namespace {

constexpr std::size_t kMp4BufferBytes = 4038;

void PutBig32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t Little32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

void PutLittle32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A box header: size and four characters, then `payload` bytes.
std::uint8_t* PutBox(std::uint8_t* p, std::uint32_t size, const char* type) {
  PutBig32(p, size);
  std::memcpy(p + 4, type, 4);
  return p + 8;
}

bool TypeIs(const std::uint8_t* p, const char* type) { return std::memcmp(p, type, 4) == 0; }

std::uint8_t* Bytes(UserDataRecord* record) { return reinterpret_cast<std::uint8_t*>(record); }

// ---- file access with byte-range locks ----

enum class IoResult { kDone, kShort, kLocked, kFailed };

// An open-file-description lock: held by this opening of the file, and in conflict with any
// other opening's, also one in this process.
bool SetRangeLock(int fd, short type, std::uint64_t offset, std::uint64_t length, int* error) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  if (error != nullptr) *error = errno;
  return false;
}

bool IsLockViolation(int error) { return error == EAGAIN || error == EACCES; }

// Reads with a shared lock on the range, as a read meets a range another process has locked.
IoResult LockedRead(int fd, std::uint64_t offset, void* buffer, std::size_t bytes) {
  int error = 0;
  if (!SetRangeLock(fd, F_RDLCK, offset, bytes, &error)) {
    return IsLockViolation(error) ? IoResult::kLocked : IoResult::kFailed;
  }
  const ssize_t n = ::pread(fd, buffer, bytes, static_cast<off_t>(offset));
  SetRangeLock(fd, F_UNLCK, offset, bytes, nullptr);
  if (n < 0) return IoResult::kFailed;
  return static_cast<std::size_t>(n) == bytes ? IoResult::kDone : IoResult::kShort;
}

bool WriteAll(int fd, std::uint64_t offset, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::pwrite(fd, p + done, bytes - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::uint64_t offset, void* data, std::size_t bytes) {
  const ssize_t n = ::pread(fd, data, bytes, static_cast<off_t>(offset));
  return n >= 0 && static_cast<std::size_t>(n) == bytes;
}

std::int64_t FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Retries an operation that met another process's lock, every pause until the limit has passed
// since the call began.
class RetryClock {
 public:
  explicit RetryClock(const UserDataFiles& files)
      : files_(files), start_(std::chrono::steady_clock::now()) {}
  // True when another attempt is due (after the pause), false when time is up.
  bool Again() const {
    if (std::chrono::steady_clock::now() - start_ > files_.retry_limit) return false;
    std::this_thread::sleep_for(files_.retry_pause);
    return true;
  }

 private:
  const UserDataFiles& files_;
  std::chrono::steady_clock::time_point start_;
};

struct Mp4Walk {
  IoResult io = IoResult::kDone;
  bool found = false;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // Without a "skip" box: the boxes end exactly where the file ends, so a box added there is
  // the next one a walk meets.
  bool reaches_end = false;
};

// The top-level boxes from the start of the file, until a "skip" box. A box whose size cannot
// move the walk on (below 8, or below 16 with a 64-bit size) ends it as not found.
Mp4Walk WalkTopLevelBoxes(int fd, std::uint64_t file_size) {
  Mp4Walk walk;
  std::uint64_t offset = 0;
  walk.reaches_end = file_size == 0;
  while (offset + 8 <= file_size) {
    std::uint8_t header[16];
    walk.io = LockedRead(fd, offset, header, 8);
    if (walk.io == IoResult::kLocked || walk.io == IoResult::kFailed) return walk;
    if (walk.io == IoResult::kShort) break;
    std::uint64_t size = Big32(header);
    const bool to_end = size == 0;
    if (size == 1) {
      walk.io = LockedRead(fd, offset + 8, header + 8, 8);
      if (walk.io == IoResult::kLocked || walk.io == IoResult::kFailed) return walk;
      if (walk.io == IoResult::kShort) break;
      size = std::uint64_t{Big32(header + 8)} << 32 | Big32(header + 12);
      if (size < 16) break;
    } else if (size == 0) {
      size = file_size - offset;
    } else if (size < 8) {
      break;
    }
    if (TypeIs(header + 4, "skip")) {
      walk.io = IoResult::kDone;
      walk.found = true;
      walk.offset = offset;
      walk.size = size;
      return walk;
    }
    if (size >= file_size - offset) {
      // A box that runs to the end by its size 0 would take in a box added after it.
      walk.reaches_end = !to_end && size == file_size - offset;
      break;
    }
    offset += size;
    walk.reaches_end = offset == file_size;
  }
  walk.io = IoResult::kDone;
  return walk;
}

}  // namespace

bool BuildUserDataBlock(std::uint8_t* out, std::uint32_t* out_size, const UserDataRecord* record) {
  if (out_size != nullptr) *out_size = 0;
  if (out == nullptr || record == nullptr) return false;
  std::uint8_t* p = PutBox(out + 24, 12, "sign");
  std::memcpy(p, &record->signature, 4);
  if (!IsUmidValid(&record->umid)) return false;
  p = PutBox(p + 4, 72, "umid");
  std::memcpy(p, record->umid.bytes, 64);
  p = PutBox(p + 64, 1959, "mtdt");
  std::memcpy(p, record->metadata, 1951);
  PutBox(out, kUserDataBlockBytes, "skip");
  PutBox(out + 8, 2059, "udta");
  PutBox(out + 16, 2051, "vpdt");
  if (out_size != nullptr) *out_size = kUserDataBlockBytes;
  return true;
}

bool BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                             const UserDataRecord* record) {
  if (out_size != nullptr) *out_size = 0;
  if (out == nullptr || record == nullptr) return false;
  std::uint8_t* p = PutBox(out, 12, "sign");
  std::memcpy(p, &record->signature, 4);
  p += 4;
  if (IsUmidValid(&record->umid)) {
    p = PutBox(p, 72, "umid");
    std::memcpy(p, record->umid.bytes, 64);
    p += 64;
  }
  p = PutBox(p, 1959, "mtdt");
  std::memcpy(p, record->metadata, 1951);
  p += 1951;
  if (out_size != nullptr) *out_size = static_cast<std::uint32_t>(p - out);
  return true;
}

bool FindMp4UserDataBox(UserDataRecord* record, const std::uint8_t* data, std::uint32_t length) {
  if (record == nullptr) return false;
  std::memset(record, 0, sizeof *record);
  if (data == nullptr) return false;
  bool vpdt = false;
  bool found = false;
  std::uint64_t p = 0;
  while (p + 8 <= length) {
    const std::uint32_t s = Big32(data + p);
    const std::uint8_t* type = data + p + 4;
    p += 8;
    if (s < 9 || p + (s - 8) > length) break;
    const std::uint32_t payload = s - 8;
    const std::uint8_t* body = data + p;
    if (TypeIs(type, "skip") || TypeIs(type, "udta") || TypeIs(type, "P2dt")) continue;
    if (TypeIs(type, "vpdt")) {
      vpdt = true;
      continue;
    }
    if (TypeIs(type, "sign")) {
      if (vpdt) {
        if (payload != 4) return false;
        std::memcpy(&record->signature, body, 4);
        if (record->signature != kUserDataSignature) return false;
      }
    } else if (TypeIs(type, "umid")) {
      if (payload == 64 || payload == 32) {
        std::memcpy(record->umid.bytes, body, payload);
        found = true;
      }
    } else if (TypeIs(type, "mtdt")) {
      if (vpdt) {
        if (payload > sizeof record->metadata) return false;
        std::memcpy(record->metadata, body, payload);
      }
    } else if (vpdt) {
      return false;
    }
    p += payload;
  }
  return found;
}

bool ParseUserDataBlock(UserDataRecord* record, const std::uint8_t* data, std::uint32_t length) {
  if (record == nullptr) return false;
  std::memset(record, 0, sizeof *record);
  if (data == nullptr) return false;
  bool found = false;
  std::uint64_t p = 0;
  while (p < length && p + 8 <= length) {
    const std::uint32_t s = Big32(data + p);
    // A size below a header's cannot move the walk on.
    if (s < 8 || p + s > length) break;
    const std::uint8_t* type = data + p + 4;
    const std::uint8_t* body = data + p + 8;
    const std::uint32_t payload = s - 8;
    if (TypeIs(type, "sign") && payload == 4) {
      std::memcpy(&record->signature, body, 4);
    } else if (TypeIs(type, "umid") && payload == 64) {
      std::memcpy(record->umid.bytes, body, 64);
      found = true;
    } else if (TypeIs(type, "mtdt") && payload <= sizeof record->metadata) {
      std::memcpy(record->metadata, body, payload);
    }
    p += s;
  }
  return found;
}

bool WriteMp4UserChunk(const std::filesystem::path& file, const UserDataRecord* record,
                       bool replace, bool append, bool retry, const UserDataFiles& files) {
  if (file.empty() || record == nullptr || ::access(file.c_str(), W_OK) != 0) return false;
  const Fd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return false;
  const RetryClock clock(files);
  const std::int64_t file_size = FileSize(fd.get());
  if (file_size < 0) return false;
  Mp4Walk walk;
  for (;;) {
    walk = WalkTopLevelBoxes(fd.get(), static_cast<std::uint64_t>(file_size));
    if (walk.io == IoResult::kDone) break;
    if (walk.io != IoResult::kLocked) return false;
    if (!retry || !clock.Again()) {
      if (files.log)
        files.log(u"Failed to write MP4 user chunk. Data is locked by other processes.");
      return false;
    }
  }
  if (walk.found ? !replace : !append) return false;
  // A block added where no walk reaches it would be reported written and never found again.
  if (!walk.found && !walk.reaches_end) return false;
  std::vector<std::uint8_t> block(kMp4BufferBytes, 0);
  std::uint32_t size = 0;
  if (!BuildUserDataBlock(block.data(), &size, record) || size == 0) return false;
  if (!walk.found)
    return WriteAll(fd.get(), static_cast<std::uint64_t>(file_size), block.data(), size);
  const bool at_end = walk.offset + walk.size >= static_cast<std::uint64_t>(file_size);
  // A box inside the file is rewritten only when the new one takes exactly its place.
  if (!at_end && walk.size != size) return false;
  // The range is locked for the rewrite, so that cooperating readers never see half of it.
  bool locked = false;
  for (;;) {
    int error = 0;
    locked = SetRangeLock(fd.get(), F_WRLCK, walk.offset, size, &error);
    if (locked || !IsLockViolation(error) || !clock.Again()) break;
  }
  if (!locked) return false;
  bool ok = WriteAll(fd.get(), walk.offset, block.data(), size);
  if (ok && at_end) ok = ::ftruncate(fd.get(), static_cast<off_t>(walk.offset + size)) == 0;
  SetRangeLock(fd.get(), F_UNLCK, walk.offset, size, nullptr);
  return ok;
}

bool ReadMp4UserChunk(UserDataRecord* record, const std::filesystem::path& file, bool retry,
                      const UserDataFiles& files) {
  if (record == nullptr || file.empty()) return false;
  const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  const RetryClock clock(files);
  for (;;) {
    const std::int64_t file_size = FileSize(fd.get());
    if (file_size <= 0) return false;
    const Mp4Walk walk = WalkTopLevelBoxes(fd.get(), static_cast<std::uint64_t>(file_size));
    IoResult io = walk.io;
    if (io == IoResult::kDone) {
      if (!walk.found) return false;
      if (walk.size < 24 || walk.size > kMp4BufferBytes) return false;
      std::vector<std::uint8_t> buffer(kMp4BufferBytes, 0);
      const auto payload = static_cast<std::uint32_t>(walk.size - 8);
      io = LockedRead(fd.get(), walk.offset + 8, buffer.data(), payload);
      if (io == IoResult::kDone) return FindMp4UserDataBox(record, buffer.data(), payload);
    }
    if (io != IoResult::kLocked) return false;
    if (!retry || !clock.Again()) {
      if (files.log)
        files.log(u"Failed to read MP4 user chunk. Data is locked by other processes.");
      return false;
    }
  }
}

namespace {

struct WavPlace {
  bool ok = false;
  bool found = false;  // a "udta" chunk is there
  std::uint32_t found_size = 0;
  std::uint64_t position = 0;  // where the chunk is to be written
};

long ReadWavBytes(const UserDataFiles& files, int fd, std::uint64_t offset, void* buffer,
                  std::size_t bytes) {
  if (files.read_at) return files.read_at(fd, buffer, bytes, offset);
  return static_cast<long>(::pread(fd, buffer, bytes, static_cast<off_t>(offset)));
}

// Walks the chunks of a RIFF file for its "udta" chunk, stepping over every other chunk by its
// size and its pad byte. Without one, the place is the end of the last whole chunk: a chunk id
// or a size field that the file's end cuts short is where the chunk goes. A read that fails
// (not one that meets the end) is logged with the system's error code and ends the walk.
WavPlace LocateWavUserDataChunk(int fd, std::uint64_t file_size, const UserDataFiles& files) {
  WavPlace place;
  std::uint8_t header[12];
  if (ReadWavBytes(files, fd, 0, header, 12) != 12 || !TypeIs(header, "RIFF")) return place;
  const auto log_failure = [&files](std::u16string_view what, int error) {
    if (files.log) files.log(std::u16string(what) + Utf16Signed(error));
  };
  std::uint64_t position = 12;
  for (;;) {
    std::uint8_t chunk[8];
    const long id_bytes = ReadWavBytes(files, fd, position, chunk, 4);
    if (id_bytes < 0) {
      log_failure(u"Failed to read 4 bytes key. Error code = ", errno);
      return place;
    }
    if (id_bytes < 4) break;
    const long size_bytes = ReadWavBytes(files, fd, position + 4, chunk + 4, 4);
    if (size_bytes < 0) {
      log_failure(u"Failed to read 4 bytes size. Error code = ", errno);
      return place;
    }
    if (size_bytes < 4) break;
    const std::uint32_t size = Little32(chunk + 4);
    if (TypeIs(chunk, "udta")) {
      place.ok = place.found = true;
      place.found_size = size;
      place.position = position;
      return place;
    }
    // A chunk that claims more than the file holds leaves no place that keeps it whole.
    if (position + 8 + size > file_size) return place;
    position += 8 + std::uint64_t{size} + (size & 1);
  }
  // Bytes too few for a chunk header after the last chunk are covered whole by the new chunk,
  // so every walk meets it as the next chunk. A position past the end is an odd last chunk that
  // lacks its pad byte.
  place.ok = true;
  place.position = std::min(position, file_size);
  return place;
}

}  // namespace

bool WriteWavUserData(const std::filesystem::path& file, std::u16string_view name,
                      const UserDataRecord* record, const UserDataFiles& files) {
  const auto log = [&](std::u16string_view text) {
    if (files.log) files.log(text);
  };
  if (file.empty() || record == nullptr) {
    log(u"Invalid file name in WriteWavUserData.");
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    log(u"Failed to WriteWavUserData. File " + std::u16string(name) + u" is not exist.");
    return false;
  }
  const Fd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) {
    log(u"Failed to WriteWavUserData. Failed to open file " + std::u16string(name) + u".");
    return false;
  }
  const std::int64_t file_size = FileSize(fd.get());
  WavPlace place = file_size < 0 ? WavPlace{}
                                 : LocateWavUserDataChunk(
                                       fd.get(), static_cast<std::uint64_t>(file_size), files);
  // A "udta" chunk of another size is not the system's; overwriting it would damage what
  // follows, so the file is left as it is.
  if (!place.ok || (place.found && place.found_size != kWavUserDataBytes)) {
    log(u"Failed to WriteWavUserData. Failed to locate place to write user data for file " +
        std::u16string(name) + u".");
    return false;
  }
  std::uint32_t added = 0;
  if (!place.found) {
    added = 8 + kWavUserDataBytes;
    if (place.position % 2 != 0) {
      // The last chunk lacks its pad byte: give it one, so the new chunk starts on a word.
      const std::uint8_t pad = 0;
      if (!WriteAll(fd.get(), place.position, &pad, 1)) return false;
      place.position += 1;
      added += 1;
    }
  }
  std::uint8_t chunk[8 + kWavUserDataBytes];
  std::memcpy(chunk, "udta", 4);
  PutLittle32(chunk + 4, kWavUserDataBytes);
  std::memcpy(chunk + 8, record, kWavUserDataBytes);
  if (!WriteAll(fd.get(), place.position, chunk, sizeof chunk)) return false;
  if (added != 0) {
    std::uint8_t size[4];
    if (!ReadAll(fd.get(), 4, size, 4)) return false;
    PutLittle32(size, Little32(size) + added);
    if (!WriteAll(fd.get(), 4, size, 4)) return false;
  }
  return true;
}

bool ReadWavUserData(const std::filesystem::path& file, UserDataRecord* record) {
  if (file.empty() || record == nullptr) return false;
  const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  const std::int64_t file_size = FileSize(fd.get());
  std::uint8_t header[12];
  if (file_size < 12 || !ReadAll(fd.get(), 0, header, 12) || !TypeIs(header, "RIFF")) return false;
  std::uint64_t position = 12;
  for (;;) {
    std::uint8_t chunk[8];
    if (!ReadAll(fd.get(), position, chunk, 8)) return false;
    const std::uint32_t size = Little32(chunk + 4);
    if (TypeIs(chunk, "udta")) {
      // A larger chunk is read as far as the record goes.
      std::memset(record, 0, sizeof *record);
      const std::uint32_t bytes = std::min(size, kWavUserDataBytes);
      return ReadAll(fd.get(), position + 8, Bytes(record), bytes);
    }
    position += 8 + std::uint64_t{size} + (size & 1);
  }
}

}  // namespace rirade
