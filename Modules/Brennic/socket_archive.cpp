#include "Modules/Brennic/socket_archive.h"

#include <algorithm>
#include <cstring>

#include "Modules/Brennic/any_socket.h"
#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {
namespace {

// A string's characters are read in pieces of this many bytes, so that a length the stream does
// not hold costs no more memory than the bytes that actually arrived.
constexpr std::size_t kStringPiece = 4096;

}  // namespace

const char* ArchiveException::what() const noexcept {
  switch (cause_) {
    case Cause::kEndOfFile:
      return "archive: end of file";
    case Cause::kBadSchema:
      return "archive: bad schema";
    case Cause::kInvalidArgument:
      return "archive: invalid argument";
    case Cause::kNotSupported:
      return "archive: not supported";
  }
  return "archive";
}

std::uint32_t COstrelSocketFile::Read(void* buffer, std::uint32_t count) {
  if (buffer == nullptr) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
  if (socket_ == nullptr) throw ArchiveException(ArchiveException::Cause::kNotSupported);
  socket_->ReceiveExact(buffer, static_cast<std::int32_t>(count));
  return count;
}

void COstrelSocketFile::Write(const void* buffer, std::uint32_t count) {
  if (buffer == nullptr) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
  if (socket_ == nullptr) throw ArchiveException(ArchiveException::Cause::kNotSupported);
  socket_->Send(buffer, static_cast<std::int32_t>(count));
}

void COstrelSocketFile::SetFilePath(const char16_t* name) {
  if (name == nullptr) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
  path_ = name;
}

std::uint64_t COstrelSocketFile::GetPosition() const {
  throw ArchiveException(ArchiveException::Cause::kNotSupported);
}
std::uint64_t COstrelSocketFile::GetLength() const {
  throw ArchiveException(ArchiveException::Cause::kNotSupported);
}
void COstrelSocketFile::SetLength(std::uint64_t) {
  throw ArchiveException(ArchiveException::Cause::kNotSupported);
}

std::uint32_t MemoryArchiveFile::Read(void* buffer, std::uint32_t count) {
  if (buffer == nullptr) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
  const std::size_t n = std::min<std::size_t>(count, data_.size() - read_position_);
  if (n > 0) std::memcpy(buffer, data_.data() + read_position_, n);
  read_position_ += n;
  return static_cast<std::uint32_t>(n);
}

void MemoryArchiveFile::Write(const void* buffer, std::uint32_t count) {
  if (buffer == nullptr) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  data_.insert(data_.end(), bytes, bytes + count);
}

SocketArchive::~SocketArchive() {
  // A storing archive left without Close loses nothing it could still write.
  if (!closed_ && mode_ == Mode::kStore) {
    try {
      FlushBuffer();
    } catch (...) {
    }
  }
}

void SocketArchive::ReadExact(void* buffer, std::size_t count) {
  if (mode_ != Mode::kLoad || closed_) {
    throw ArchiveException(ArchiveException::Cause::kNotSupported);
  }
  // The file is read for exactly what the item needs: a blocking socket would otherwise wait
  // for bytes the stream does not hold.
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const auto ask = static_cast<std::uint32_t>(std::min(count, kBufferSize));
    std::uint32_t got = 0;
    try {
      got = file_.Read(out, ask);
    } catch (const CBrennicException&) {
      throw ArchiveException(ArchiveException::Cause::kEndOfFile);
    }
    if (got == 0 || got > ask) throw ArchiveException(ArchiveException::Cause::kEndOfFile);
    out += got;
    count -= got;
  }
}

std::uint8_t SocketArchive::ReadByte() {
  std::uint8_t b = 0;
  ReadExact(&b, 1);
  return b;
}

std::uint32_t SocketArchive::ReadUint32() {
  std::uint8_t b[4];
  ReadExact(b, 4);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::u16string SocketArchive::ReadString() {
  auto read16 = [this] {
    std::uint8_t b[2];
    ReadExact(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  };
  bool wide = false;
  std::uint64_t length = ReadByte();
  if (length == 0xFF) {
    std::uint16_t w = read16();
    if (w == 0xFFFE) {
      wide = true;
      length = ReadByte();
      if (length == 0xFF) {
        w = read16();
        length = w;
      }
    } else {
      length = w;
    }
    if (length == 0xFFFF) {
      length = ReadUint32();
      // The archive's 64-bit form lies beyond what a 32-bit stream can carry.
      if (length == 0xFFFFFFFFu) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
    }
  }
  const std::uint64_t bytes = wide ? length * 2 : length;
  if (bytes > 0xFFFFFFFFu) throw ArchiveException(ArchiveException::Cause::kInvalidArgument);
  std::string raw;
  std::uint64_t left = bytes;
  while (left > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kStringPiece));
    const std::size_t at = raw.size();
    raw.resize(at + piece);
    ReadExact(raw.data() + at, piece);
    left -= piece;
  }
  return wide ? FromUtf16LeBytes(raw) : FromAnsi(raw);
}

void SocketArchive::WriteBytes(const void* buffer, std::size_t count) {
  if (mode_ != Mode::kStore || closed_) {
    throw ArchiveException(ArchiveException::Cause::kNotSupported);
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    const std::size_t n = std::min(count, kBufferSize - buffer_.size());
    buffer_.insert(buffer_.end(), in, in + n);
    in += n;
    count -= n;
    if (buffer_.size() == kBufferSize) FlushBuffer();
  }
}

void SocketArchive::FlushBuffer() {
  if (buffer_.empty()) return;
  std::vector<std::uint8_t> out;
  out.swap(buffer_);
  file_.Write(out.data(), static_cast<std::uint32_t>(out.size()));
}

void SocketArchive::WriteByte(std::uint8_t value) { WriteBytes(&value, 1); }

void SocketArchive::WriteUint32(std::uint32_t value) {
  const std::uint8_t b[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  WriteBytes(b, 4);
}

void SocketArchive::WriteString(std::u16string_view text) {
  std::string head = {'\xFF', '\xFE', '\xFF'};
  const std::size_t n = text.size();
  auto put16 = [&head](std::uint32_t v) {
    head.push_back(static_cast<char>(v & 0xFF));
    head.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  if (n < 0xFF) {
    head.push_back(static_cast<char>(n));
  } else if (n < 0xFFFE) {
    head.push_back('\xFF');
    put16(static_cast<std::uint32_t>(n));
  } else {
    head.push_back('\xFF');
    put16(0xFFFF);
    put16(static_cast<std::uint32_t>(n) & 0xFFFF);
    put16(static_cast<std::uint32_t>(n >> 16) & 0xFFFF);
  }
  WriteBytes(head.data(), head.size());
  const std::string body = ToUtf16LeBytes(text);
  WriteBytes(body.data(), body.size());
}

void SocketArchive::Close() {
  if (closed_) return;
  if (mode_ == Mode::kStore) FlushBuffer();
  closed_ = true;
}

void LoadUserDataList(BrennicDefinitions::UserDataList& list, SocketArchive& archive) {
  if (archive.ReadByte() != 1) throw ArchiveException(ArchiveException::Cause::kBadSchema);
  const std::uint32_t count = archive.ReadUint32();
  list.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<BrennicDefinitions::UserDataEntry>();
    entry->Number1 = archive.ReadUint32();
    entry->Number2 = archive.ReadUint32();
    entry->Text = archive.ReadString();
    list.push_back(std::move(entry));
  }
}

void StoreUserDataList(const BrennicDefinitions::UserDataList& list, SocketArchive& archive) {
  archive.WriteByte(1);
  archive.WriteUint32(static_cast<std::uint32_t>(list.size()));
  for (const auto& entry : list) {
    const BrennicDefinitions::UserDataEntry empty;
    const BrennicDefinitions::UserDataEntry& e = entry ? *entry : empty;
    archive.WriteUint32(e.Number1);
    archive.WriteUint32(e.Number2);
    archive.WriteString(e.Text);
  }
}

}  // namespace brennic
