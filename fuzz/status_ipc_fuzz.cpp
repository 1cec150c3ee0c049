// The status IPC ring as another process may leave it: the owner's monitor thread reads records
// out of shared memory that any process holding the names can write, counts included. The input
// sets the ring's read and write counts and the bytes of the records the monitor is to take,
// then a client writes one record of its own (which wakes the monitor). Every record handed on
// must be one the owner can show: a known kind, a status item in range, a text that ends inside
// the record. Counts no writer can leave make the ring start again, never a read outside it.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "Modules/Rirade/status_ipc.h"
#include "Modules/Rirade/utf16.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

namespace {

void PutName(char16_t* out, const std::string& text) {
  const std::u16string wide = rirade::FromUtf8(text);
  std::memcpy(out, wide.data(), std::min<std::size_t>(wide.size(), 39) * 2);
}

// Names of this process's ring, so that runs side by side never meet.
StatusIpcNames Names() {
  StatusIpcNames names{};
  names.enable = 1;
  const std::string base = "VortanFuzz" + std::to_string(::getpid());
  PutName(names.mapping_name, base + "Map");
  PutName(names.mutex_name, base + "Mutex");
  PutName(names.data_event_name, base + "Data");
  PutName(names.stop_event_name, base + "Stop");
  return names;
}

// The ring's block as a second process maps it.
class ForeignView {
 public:
  explicit ForeignView(const StatusIpcNames& names) {
    const std::string name =
        rirade::SharedObjectName("map", names.mapping_name, std::size(names.mapping_name));
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    FUZZ_CHECK(fd >= 0);
    void* address =
        ::mmap(nullptr, rirade::kStatusIpcBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    FUZZ_CHECK(address != MAP_FAILED);
    bytes_ = static_cast<std::uint8_t*>(address);
  }
  ~ForeignView() { ::munmap(bytes_, rirade::kStatusIpcBlockBytes); }
  ForeignView(const ForeignView&) = delete;
  ForeignView& operator=(const ForeignView&) = delete;
  std::uint8_t* bytes() const { return bytes_; }

 private:
  std::uint8_t* bytes_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint32_t read = input.Le32();
  // Mostly a few records waiting; now and then counts far apart.
  const std::uint8_t spread = input.Byte();
  const std::uint32_t write =
      (spread & 0x80) != 0 ? input.Le32() : read + static_cast<std::uint32_t>(spread & 0x0F);
  rirade::StatusIpcRecord own;
  own.kind = input.Byte() % 4;
  own.item = input.Byte() % 28;
  const std::string_view own_text = input.Chunk();
  for (std::size_t i = 0; i < own_text.size() && i < 400; ++i) {
    own.text[i] = static_cast<unsigned char>(own_text[i]);
  }
  const std::string_view records = input.Rest();

  static const StatusIpcNames names = Names();
  const auto owner = rirade::StatusIpc::Open(names, true);
  FUZZ_CHECK(owner->has_ring());
  {
    const ForeignView view(names);
    std::memcpy(view.bytes(), &read, 4);
    std::memcpy(view.bytes() + 4, &write, 4);
    // The records from the first one the monitor is to take, as far as the block goes.
    const std::size_t first =
        8 + std::size_t{read % rirade::kStatusIpcCapacity} * rirade::kStatusIpcRecordBytes;
    std::memcpy(view.bytes() + first, records.data(),
                std::min(records.size(), rirade::kStatusIpcBlockBytes - first));
  }

  std::atomic<int> taken{0};
  owner->StartMonitorThread(
      [&](const rirade::StatusIpcRecord& record) {
        FUZZ_CHECK(record.kind <= rirade::kIpcLogLine);
        FUZZ_CHECK(record.item < static_cast<std::uint32_t>(rirade::kStatusItemCount));
        FUZZ_CHECK(record.text[399] == 0);
        taken.fetch_add(1);
      },
      [](std::u16string_view text) { FUZZ_CHECK(text == rirade::StatusIpc::kResynchronised); });
  const auto client = rirade::StatusIpc::Open(names, false);
  client->Write(own);

  // The monitor takes one record a wake-up until the ring is empty.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (owner->read_count() != owner->write_count()) {
    FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
    std::this_thread::yield();
  }
  client->Close();
  owner->Close();
  FUZZ_CHECK(taken.load() <= static_cast<int>(rirade::kStatusIpcCapacity));
  return 0;
}
