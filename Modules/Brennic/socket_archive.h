#pragma once

// The archive that carries a clip's user-data list over a transaction socket: a byte stream of
// little-endian numbers and string items, buffered in blocks of 4096 bytes, read and written
// through a file object. The socket file plays that file on a data socket; a memory file serves
// tests and the fuzzer.
//
// String item: an optional UTF-16 marker FF FE FF, then the length in characters (one byte below
// 255; else FF and 16 bits below 0xFFFE; else FF FF FF and 32 bits), then the characters (two
// bytes each after the marker, else one byte each in the system code page).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Modules/Brennic/brennic_host.h"

namespace brennic {

class CAnySocket;

// The failures an archive or its file reports.
class ArchiveException : public std::exception {
 public:
  enum class Cause { kEndOfFile, kBadSchema, kInvalidArgument, kNotSupported };
  explicit ArchiveException(Cause cause) : cause_(cause) {}
  Cause cause() const { return cause_; }
  const char* what() const noexcept override;

 private:
  Cause cause_;
};

// The two operations an archive needs of its file.
class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  // Bytes read; fewer than asked only at the end of the stream.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  virtual void Write(const void* buffer, std::uint32_t count) = 0;
};

// A file that reads and writes through a data socket it does not own.
class COstrelSocketFile final : public ArchiveFile {
 public:
  COstrelSocketFile(CAnySocket* socket, std::uint32_t archive_compatible)
      : socket_(socket), archive_compatible_(archive_compatible) {}

  static constexpr const char* kRuntimeClassName = "COstrelSocketFile";
  // What the buffer query answers: the archive reads through Read, blocking.
  static constexpr std::uint32_t kBufferBlocking = 2;

  // All `count` bytes within the exact-receive time-out, else CBrennicException.
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  void Write(const void* buffer, std::uint32_t count) override;
  // Lets go of the socket; its owner closes the connection.
  void Close() { socket_ = nullptr; }
  std::uint64_t Seek(std::int64_t /*offset*/, int /*from*/) { return 0; }
  void Flush() {}
  std::uint32_t GetBufferPtr() const { return kBufferBlocking; }
  void SetFilePath(const char16_t* name);
  const std::u16string& FilePath() const { return path_; }
  // The operations a stream cannot offer.
  [[noreturn]] std::uint64_t GetPosition() const;
  [[noreturn]] std::uint64_t GetLength() const;
  [[noreturn]] void SetLength(std::uint64_t length);
  CAnySocket* socket() const { return socket_; }
  std::uint32_t archive_compatible() const { return archive_compatible_; }

 private:
  CAnySocket* socket_;
  std::uint32_t archive_compatible_;
  std::u16string path_;
};

// A byte string as a file, for tests and the fuzzer.
class MemoryArchiveFile final : public ArchiveFile {
 public:
  MemoryArchiveFile() = default;
  explicit MemoryArchiveFile(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  void Write(const void* buffer, std::uint32_t count) override;
  const std::vector<std::uint8_t>& data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t read_position_ = 0;
};

class SocketArchive {
 public:
  enum class Mode { kLoad, kStore };
  static constexpr std::size_t kBufferSize = 4096;

  SocketArchive(ArchiveFile& file, Mode mode) : file_(file), mode_(mode) {}
  ~SocketArchive();
  SocketArchive(const SocketArchive&) = delete;
  SocketArchive& operator=(const SocketArchive&) = delete;

  std::uint8_t ReadByte();
  std::uint32_t ReadUint32();
  std::u16string ReadString();
  void WriteByte(std::uint8_t value);
  void WriteUint32(std::uint32_t value);
  void WriteString(std::u16string_view text);
  // Writes out what the buffer holds (store mode); the archive is then closed.
  void Close();

 private:
  void ReadExact(void* buffer, std::size_t count);
  void WriteBytes(const void* buffer, std::size_t count);
  void FlushBuffer();

  ArchiveFile& file_;
  Mode mode_;
  bool closed_ = false;
  std::vector<std::uint8_t> buffer_;
};

// The stream form of a user-data list: version 1, the count, then per entry two numbers and the
// text. Loading empties the list first; an entry is appended only once it is read whole.
void LoadUserDataList(BrennicDefinitions::UserDataList& list, SocketArchive& archive);
void StoreUserDataList(const BrennicDefinitions::UserDataList& list, SocketArchive& archive);

}  // namespace brennic
