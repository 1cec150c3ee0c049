// The public face of Rirade: the process-wide system object that the media libraries take at
// start, the records its operations exchange, and the five exported functions. Clients bind the
// exports by name (the ELF loader has no ordinals) and call the object's virtual operations in
// the slot order below, so neither the order nor the signatures may change.
//
// Texts are UTF-16 (char16_t) and zero-terminated. Results follow the HRESULT style where an
// operation answers a code: 0 success, 0x80070057 invalid argument, 0x80004005 failure,
// 0x80004001 not supported.

#ifndef MODULES_RIRADE_SHARED_INTERFACE_H_
#define MODULES_RIRADE_SHARED_INTERFACE_H_

#include <cstdint>

#define RIRADE_EXPORT __attribute__((visibility("default")))

namespace rirade {

using HResult = std::int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001u);

// Registry roots as the registry operations number them.
inline constexpr int kRootCurrentUser = 0;
inline constexpr int kRootLocalMachine = 1;

// Sizes of the option arrays (index 0 of each is unused).
inline constexpr int kProductOptionCount = 14;
inline constexpr int kSettingValueCount = 129;
inline constexpr int kBoolOptionCount = 142;
inline constexpr int kStringOptionCount = 29;
inline constexpr int kStringOptionUnits = 260;  // terminator included
inline constexpr int kLogCategoryCount = 37;
inline constexpr int kStatusItemCount = 26;

// LogMode values of a log category.
inline constexpr std::uint32_t kLogOff = 0;
inline constexpr std::uint32_t kLogToFile = 1;
inline constexpr std::uint32_t kLogToMonitor = 2;
inline constexpr std::uint32_t kLogToBoth = 3;

}  // namespace rirade

// An SMPTE 330M UMID: label 0..11, length 12, instance number 13..15, material number 16..31,
// source pack 32..63.
struct UmidRecord {
  std::uint8_t bytes[64];
};

// The user-data record of media files; 2019 bytes with no padding, as in a WAV chunk.
#pragma pack(push, 1)
struct UserDataRecord {
  std::uint32_t signature;  // 0x1020ABCD marks the system's own record
  UmidRecord umid;
  std::uint8_t metadata[1951];
};
#pragma pack(pop)
static_assert(sizeof(UserDataRecord) == 2019);

// One text that travels to the status monitor: at most 399 units and a terminator.
struct MonitorTextRecord {
  char16_t text[400];
};

// The host's status monitor window as the library sees it. On this platform the window handle
// given to SetMonitorWindow is the address of such an object, which the host implements around
// its own toolkit window (as it does for the dialog colouring). Posting queues a message for the
// window's own thread; taking removes the oldest pending message of one id from that queue;
// sending hands a message to the window's handler at once, on the calling thread.
class CMonitorWindow {
 public:
  virtual bool PostMonitorMessage(std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam) = 0;
  virtual bool TakePendingMessage(std::uint32_t message, std::uintptr_t* wparam,
                                  std::intptr_t* lparam) = 0;
  virtual void SendMonitorMessage(std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam) = 0;

 protected:
  ~CMonitorWindow() = default;
};

// What the host gives SetMonitorWindow. `window` is the address of the host's CMonitorWindow.
struct MonitorWindowSettings {
  std::uint8_t enable;
  void* window;
  std::uint32_t info_message_id;
  std::uint32_t status_message_id;
  std::uint32_t error_message_id;
};

// What the host gives SetMonitorThread and AttachIpc: the names of the status IPC objects.
struct StatusIpcNames {
  std::uint8_t enable;
  char16_t mapping_name[40];
  char16_t mutex_name[40];
  char16_t data_event_name[40];
  char16_t stop_event_name[40];
};

// Rectangles are left, top, right, bottom.
struct SharedRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// The 40-byte bitmap information header of a BMP file, field for field.
struct BitmapInfoHeader {
  std::uint32_t size;  // 40
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bit_count;
  std::uint32_t compression;
  std::uint32_t size_image;
  std::int32_t x_pels_per_meter;
  std::int32_t y_pels_per_meter;
  std::uint32_t clr_used;
  std::uint32_t clr_important;
};

// Total and free video memory in bytes.
struct VideoMemoryInfo {
  std::uint32_t total;
  std::uint32_t free;
};

// An allocator object for one status item. Every block is zero-filled and aligned to at least
// 8 bytes; a block goes back through the allocator that gave it. The maker destroys the object
// through Destroy, never with delete.
class CMemoryAllocator {
 public:
  virtual void Destroy() = 0;                                  // slot 0
  virtual void* Alloc(std::int32_t size, int force_huge) = 0;  // slot 1
  virtual void Release(void* block) = 0;                       // slot 2

 protected:
  ~CMemoryAllocator() = default;
};

// A dialog of the host, as the dialog colouring sees it. On this platform the window handle
// given to ApiColoredDialogSubclassWnd is the address of such an object, which the host wraps
// around its own toolkit window. The host paints the dialog's background, buttons, scroll bars
// and static texts in the given colours and leaves edit fields, list boxes and message boxes in
// their own; when the window is destroyed its colouring goes with it.
class CColoredDialogWindow {
 public:
  // Whether the window already carries the colouring (it is never installed twice).
  virtual bool HasDialogColouring() const = 0;
  // Installs the colouring; false when the toolkit refuses it. Colours are 0x00BBGGRR.
  virtual bool InstallDialogColouring(std::uint32_t background, std::uint32_t text) = 0;

 protected:
  ~CColoredDialogWindow() = default;
};

// The system object. One instance per process, owned by the library; callers keep the pointer
// and never free it. Every operation may be called from any thread.
class CSharedInterface {
 public:
  // Options and registry (slots 0..13).
  virtual std::int32_t GetProductOption(int index) = 0;              // 0
  virtual std::int32_t GetSettingValue(int index) = 0;               // 1
  virtual void SetProductOption(int index, std::int32_t value) = 0;  // 2
  virtual int ReadRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                                 char16_t* buffer, std::uint32_t buffer_units,
                                 const char16_t* default_text) = 0;  // 3
  virtual int WriteRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                                  const char16_t* text) = 0;                     // 4
  virtual void SetMonitorWindow(const MonitorWindowSettings* settings) = 0;      // 5
  virtual void LogByCategory(const char16_t* text, std::uint32_t category) = 0;  // 6
  virtual std::uint32_t ReadRegistryDword(int root, const char16_t* sub_key,
                                          const char16_t* value_name,
                                          std::uint32_t default_value) = 0;  // 7
  virtual int WriteRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                                 std::uint32_t value) = 0;        // 8
  virtual const char16_t* GetRegistryRoot() = 0;                  // 9
  virtual bool IsAvailable() = 0;                                 // 10
  virtual bool GetBoolOption(int index) = 0;                      // 11
  virtual bool GetBoolOptionLocked(int index) = 0;                // 12
  virtual void SetBoolOptionAndStore(int index, bool value) = 0;  // 13

  // Memory, logging and status (slots 14..23).
  virtual CMemoryAllocator* CreateMemoryAllocator(std::uint32_t status_item,
                                                  std::uint32_t method) = 0;      // 14
  virtual void LogInternal(const char16_t* text, std::uint32_t status_item) = 0;  // 15
  virtual void GetStatusItemName(std::uint32_t status_item, char16_t* buffer,
                                 std::uint32_t buffer_units) = 0;                            // 16
  virtual void ReleaseMonitorRecord(MonitorTextRecord* record) = 0;                          // 17
  virtual void ReadStatusRecord(char16_t* buffer_400_units, std::uint32_t status_item) = 0;  // 18
  virtual CMemoryAllocator* GetOwnAllocator() = 0;                                           // 19
  virtual void FitRectToAspect(SharedRect* rect, std::uint32_t aspect_width,
                               std::uint32_t aspect_height) = 0;  // 20
  virtual void CountUnknownError() = 0;                           // 21
  virtual void CountLowMemoryError() = 0;                         // 22
  virtual void ShowMemoryReport() = 0;                            // 23

  // Bitmaps and string options (slots 24..27).
  virtual bool WriteBmpFile(const char16_t* path, const BitmapInfoHeader* header,
                            const void* pixels) = 0;  // 24
  // The pixel data follows the 40-byte header in memory (a packed bitmap).
  virtual bool WriteBmpFileFromHeader(const char16_t* path,
                                      const BitmapInfoHeader* header) = 0;  // 25
  virtual const char16_t* GetStringOption(int index) = 0;                   // 26
  virtual void SetStringOption(int index, const char16_t* text) = 0;        // 27

  // Status IPC and small services (slots 28..38).
  virtual void SetMonitorThread(const StatusIpcNames* names) = 0;             // 28
  virtual void AttachIpc(const StatusIpcNames* names) = 0;                    // 29
  virtual void UpdateIpcMemoryUsage(std::uint32_t bytes, bool add) = 0;       // 30
  virtual void GetVideoMemory(VideoMemoryInfo* memory) = 0;                   // 31
  virtual void LogMessage(const char16_t* text) = 0;                          // 32
  virtual void LogError(const char16_t* text) = 0;                            // 33
  virtual bool IsLogCategoryOn(std::uint32_t category) = 0;                   // 34
  virtual bool IsLogCategoryToFile(std::uint32_t category) = 0;               // 35
  virtual bool IsLogCategoryToMonitor(std::uint32_t category) = 0;            // 36
  virtual void SetSettingValueAndStore(int index, std::int32_t value) = 0;    // 37
  virtual void SetStringOptionAndStore(int index, const char16_t* text) = 0;  // 38

  // Media-file user data (slots 39..46).
  virtual bool BuildUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                                  const UserDataRecord* record) = 0;  // 39
  virtual bool WriteMp4UserChunk(const char16_t* path, const UserDataRecord* record, bool replace,
                                 bool append, bool retry) = 0;  // 40
  virtual bool FindMp4UserDataBox(UserDataRecord* record, const std::uint8_t* data,
                                  std::uint32_t size) = 0;  // 41
  virtual bool ReadMp4UserChunk(UserDataRecord* record, const char16_t* path,
                                bool retry) = 0;  // 42
  virtual bool BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                                       const UserDataRecord* record) = 0;  // 43
  virtual bool ParseUserDataBlock(UserDataRecord* record, const std::uint8_t* data,
                                  std::uint32_t size) = 0;                                // 44
  virtual bool WriteWavUserData(const char16_t* path, const UserDataRecord* record) = 0;  // 45
  virtual bool ReadWavUserData(const char16_t* path, UserDataRecord* record) = 0;         // 46

  // UMIDs (slots 47..51) and the stored product option (slot 52).
  virtual void CreateUmid(UmidRecord* record, bool flag) = 0;                                  // 47
  virtual int UmidToHex(const UmidRecord* record, char16_t* text, int text_units) = 0;         // 48
  virtual std::uint8_t* HexToBytes(std::uint8_t* bytes, const char16_t* text, int count) = 0;  // 49
  virtual UmidRecord* CopyUmidRecord(UmidRecord* first, UmidRecord* second,
                                     int direction) = 0;                     // 50
  virtual bool IsUmidValid(const UmidRecord* record) = 0;                    // 51
  virtual void SetProductOptionAndStore(int index, std::int32_t value) = 0;  // 52

 protected:
  ~CSharedInterface() = default;
};

extern "C" {

// The system object; never null while the library is loaded.
RIRADE_EXPORT CSharedInterface* ApiSharedGetInterface();

// The global allocator. `data_id` (0..81; others count as 0) names the accounting line; the five
// words after it are not used; `force_huge` sends the block to a page allocation of its own.
// Blocks are zero-filled and aligned to 8 bytes (no more may be assumed); a size of 0 answers
// null, and so does every call while the library has no global allocator.
RIRADE_EXPORT void* ApiSharedCustomMemoryAlloc(std::uint32_t size, std::int32_t data_id,
                                               std::uint32_t unused1, std::uint32_t unused2,
                                               std::uint32_t unused3, std::uint32_t unused4,
                                               std::uint32_t unused5, std::int32_t force_huge);
RIRADE_EXPORT void ApiSharedCustomMemoryRelease(void* block, std::int32_t data_id,
                                                std::uint32_t unused1, std::uint32_t unused2);
RIRADE_EXPORT bool ApiSharedCustomMemoryQuerySize(void* block, std::uint32_t* size);

// Chooses the dialog colours once per process (0xFFFFFFFF keeps the colour already chosen) and
// colours `window`, the address of a CColoredDialogWindow, or only chooses them when it is null.
// Answers 1 on success and 0 on failure.
RIRADE_EXPORT int ApiColoredDialogSubclassWnd(void* window, std::uint32_t background,
                                              std::uint32_t text);

}  // extern "C"

#endif  // MODULES_RIRADE_SHARED_INTERFACE_H_
