/*
 * Tests the ring both directly, through StatusIpc, and end to end, with whole systems whose errors
 * travel from a client to an owner's monitor window. Most state is kept apart by names unique to a
 * call and by temporary folders, so tests can run side by side. Results arrive on other threads,
 * so the tests wait for a shown message or a collected record before they check. One test forks a
 * child that dies holding the mutex, and another starts this program again as a real client
 * process.
 */
#include "Modules/Rirade/status_ipc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Modules/Rirade/monitor_window_test_support.h"
#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"

extern char** environ;

namespace rirade {
namespace {

namespace fs = std::filesystem;

// Carries the base name to the restarted program; when it is unset, the child test skips itself.
constexpr const char* kChildEnv = "RIRADE_STATUS_IPC_CHILD";

// Names of one status IPC, unique to this process and call.
StatusIpcNames Names(const std::string& base, bool enable = true) {
  StatusIpcNames names{};
  names.enable = enable ? 1 : 0;
  // Copies at most 39 units into the zeroed array, so a terminator remains after the longest name.
  const auto put = [&](char16_t* out, const std::string& suffix) {
    const std::u16string text = FromUtf8(base + suffix);
    std::memcpy(out, text.data(), std::min<std::size_t>(text.size(), 39) * 2);
  };
  put(names.mapping_name, "Map");
  put(names.mutex_name, "Mutex");
  put(names.data_event_name, "Data");
  put(names.stop_event_name, "Stop");
  return names;
}

// The process id separates test programs running at once, the counter separates calls within one.
std::string UniqueBase() {
  static std::atomic<int> counter{0};
  return "RiradeTest" + std::to_string(::getpid()) + "x" + std::to_string(counter++);
}

// Linux shows POSIX shared memory as files under /dev/shm. The names used here hold only letters
// and digits, so no %XX escapes have to be matched.
fs::path ShmFile(const std::string& kind, const std::string& name) {
  return fs::path("/dev/shm") / ("rirade." + kind + "." + name);
}

StatusIpcRecord Record(std::uint32_t kind, std::u16string_view text, std::uint32_t item = 0) {
  StatusIpcRecord r;
  r.kind = kind;
  r.item = item;
  // A text of 400 units fills the field and leaves no terminator, which one test below relies on.
  std::memcpy(r.text, text.data(), std::min<std::size_t>(text.size(), 400) * 2);
  return r;
}

std::string ReadLogAscii(const fs::path& folder) {
  std::string ascii;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Keeps the low byte of each UTF-16LE unit, which is enough to search for ASCII text. An
    // unreadable or absent folder yields an empty string through `ec`.
    for (std::size_t i = 0; i < bytes.size(); i += 2) ascii += bytes[i];
  }
  return ascii;
}

// Stands in for one process: a system with its own folder and clock, though several live in the
// same test program. `system` is declared last and so destroyed first, while the folder still
// exists.
class Process {
 public:
  Process() {
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir.path(), clock);
    env.program_base_name = u"Host";
    system = std::make_unique<SharedSystem>(std::move(env));
    system->Start();
  }
  std::string Log() const { return ReadLogAscii(dir.path() / "Log Files"); }
  TempFolder dir;
  platform::ManualClock clock;
  std::unique_ptr<SharedSystem> system;
};

// An owner whose monitor window runs on a thread of its own.
struct Owner {
  Process process;
  FakeMonitorWindow window{*process.system};
  StatusIpcNames names;
  // The window and its pump come up before the monitor thread, so there is somewhere to show the
  // first record that arrives.
  explicit Owner(const std::string& base) : names(Names(base)) {
    const MonitorWindowSettings on = window.Settings(true);
    process.system->SetMonitorWindow(&on);
    window.StartPump();
    process.system->SetMonitorThread(&names);
  }
  // Undoes the set-up in reverse: the monitor thread ends while the pump still runs, and only then
  // do the pump and the window go.
  ~Owner() {
    StatusIpcNames off = names;
    off.enable = 0;
    process.system->SetMonitorThread(&off);
    window.StopPump();
    const MonitorWindowSettings window_off = window.Settings(false);
    process.system->SetMonitorWindow(&window_off);
  }
  std::vector<std::u16string> Errors() const {
    std::vector<std::u16string> out;
    for (const auto& s : window.shown()) {
      if (s.message == FakeMonitorWindow::kError) out.push_back(s.text);
    }
    return out;
  }
};

TEST(StatusIpcTest, AClientsErrorsReachTheOwnersMonitorNotItsLog) {
  const std::string base = UniqueBase();
  Owner owner(base);
  Process client;
  client.system->AttachIpc(&owner.names);
  // A further opening of the same ring, used only to read its counts.
  const auto ring = StatusIpc::Open(owner.names, false);
  ASSERT_TRUE(ring->has_ring());

  client.system->LogMessage(u"information stays home");
  EXPECT_EQ(ring->write_count(), 0u) << "information never travels";
  client.system->LogError(u"from the client");
  ASSERT_TRUE(owner.window.WaitShown(1));
  EXPECT_EQ(owner.Errors(), std::vector<std::u16string>{u"from the client"});
  // Already settled once the error is shown, because the monitor loop advances the read count
  // before it dispatches.
  EXPECT_EQ(ring->read_count(), 1u);
  EXPECT_NE(client.Log().find("[from the client]"), std::string::npos);
  EXPECT_EQ(owner.process.Log().find("from the client"), std::string::npos);

  // Attaching again while attached keeps the first ring.
  const StatusIpcNames other = Names(UniqueBase());
  client.system->AttachIpc(&other);
  client.system->LogError(u"second");
  ASSERT_TRUE(owner.window.WaitShown(2));
  EXPECT_FALSE(fs::exists(ShmFile("map", ToUtf8(Utf16View(other.mapping_name)))));

  StatusIpcNames off = owner.names;
  off.enable = 0;
  client.system->AttachIpc(&off);
}

TEST(StatusIpcTest, ObjectsAreTheOwnersOnlyAndGoWithIt) {
  const std::string base = UniqueBase();
  {
    Owner owner(base);
    // Each entry is a kind and a name suffix split at the colon: "map:Map" leads to the file
    // rirade.map.<base>Map.
    for (const char* kind_and_suffix : {"map:Map", "mutex:Mutex", "event:Data", "event:Stop"}) {
      const std::string s = kind_and_suffix;
      const fs::path file = ShmFile(s.substr(0, s.find(':')), base + s.substr(s.find(':') + 1));
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
  }
  // The owner has left its scope, so the names it created must have been unlinked.
  EXPECT_FALSE(fs::exists(ShmFile("map", base + "Map")));
  EXPECT_FALSE(fs::exists(ShmFile("mutex", base + "Mutex")));
  EXPECT_FALSE(fs::exists(ShmFile("event", base + "Data")));
}

TEST(StatusIpcTest, AFullRingDropsTheNewRecord) {
  const StatusIpcNames names = Names(UniqueBase());
  const auto owner = StatusIpc::Open(names, true);  // no monitor thread: nothing is read
  const auto client = StatusIpc::Open(names, false);
  // The first 1000 records fill the ring; the last finds write - read at 1000 and is dropped
  // without moving the count.
  for (int i = 0; i < 1001; ++i) client->Write(Record(kIpcError, u"x"));
  EXPECT_EQ(owner->write_count(), 1000u);
  EXPECT_EQ(owner->read_count(), 0u);
}

TEST(StatusIpcTest, RecordsAreCheckedAndAStuckRingStartsAgain) {
  const StatusIpcNames names = Names(UniqueBase());
  const auto owner = StatusIpc::Open(names, true);
  // Guards `taken` and `lines`, which the monitor thread fills while the test reads them.
  std::mutex mutex;
  std::vector<StatusIpcRecord> taken;
  std::vector<std::u16string> lines;
  owner->StartMonitorThread(
      [&](const StatusIpcRecord& r) {
        std::lock_guard lock(mutex);
        taken.push_back(r);
      },
      [&](std::u16string_view text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
      });
  const auto client = StatusIpc::Open(names, false);
  // Of these four records the first two are dropped, for kind 7 and for item 26. The third loses
  // its last unit to a terminator, and the fourth has the highest item accepted.
  client->Write(Record(7, u"unknown kind"));
  client->Write(Record(kIpcInfo, u"item too large", 26));
  client->Write(Record(kIpcError, std::u16string(400, u'z')));  // no terminator
  client->Write(Record(kIpcLogLine, u"a log line", 25));
  // Polls for about two seconds at least before giving up, and releases the lock during each sleep
  // so that the callbacks can get in.
  const auto wait_for = [&](auto done) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard lock(mutex);
        if (done()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(wait_for([&] { return taken.size() == 2; }));
  EXPECT_EQ(Utf16View(taken[0].text), std::u16string(399, u'z'));
  EXPECT_EQ(taken[1].kind, kIpcLogLine);
  EXPECT_EQ(taken[1].item, 25u);

  // Counts no writer can leave (another process damaged them): one line, and the ring goes on.
  const int fd =
      ::shm_open(("/rirade.map." + ToUtf8(Utf16View(names.mapping_name))).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  void* view = ::mmap(nullptr, kStatusIpcBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(view, MAP_FAILED);
  // Four records have been read by now, so 5000 makes 4996 appear to wait, more than the ring can
  // hold.
  const std::uint32_t write = 5000;
  std::memcpy(static_cast<std::uint8_t*>(view) + 4, &write, 4);
  ::munmap(view, kStatusIpcBlockBytes);
  // The ring looks full, so this record is dropped, yet the event is set and wakes the monitor.
  // That sets the read count to 5000 as well and logs its line.
  client->Write(Record(kIpcError, u"dropped"));
  ASSERT_TRUE(wait_for([&] { return lines.size() == 1; }));
  EXPECT_EQ(lines[0], StatusIpc::kResynchronised);
  // Sent only after the line was seen, when the counts agree again; it goes into slot 5000 % 1000
  // = 0.
  client->Write(Record(kIpcError, u"after"));
  ASSERT_TRUE(wait_for([&] { return taken.size() == 3; }));
  EXPECT_EQ(Utf16View(taken[2].text), u"after");
  // Has to be explicit: `owner` was declared before the mutex and vectors its callbacks use, so
  // its destructor would run after theirs.
  owner->Close();
}

// A holder of the ring's mutex that dies leaves it abandoned: the next writer repairs it and
// writes nothing that time; the one after writes again.
TEST(StatusIpcTest, AnAbandonedMutexIsRepaired) {
  const StatusIpcNames names = Names(UniqueBase());
  const auto owner = StatusIpc::Open(names, true);
  const auto client = StatusIpc::Open(names, false);
  const std::string mutex_name = "/rirade.mutex." + ToUtf8(Utf16View(names.mutex_name));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Mapping just a pthread_mutex_t works because the mutex is the first member of the shared
    // struct. Leaving through _exit skips the destructors, so the child's copy of `owner` does not
    // unlink the names.
    const int fd = ::shm_open(mutex_name.c_str(), O_RDWR, 0);
    void* shared =
        ::mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(shared));
    ::_exit(0);  // dies holding it
  }
  int status = 0;
  // Once the child has been reaped its lock is certainly abandoned, so the next write meets
  // exactly that case.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  client->Write(Record(kIpcError, u"lost"));
  EXPECT_EQ(owner->write_count(), 0u);
  client->Write(Record(kIpcError, u"written"));
  EXPECT_EQ(owner->write_count(), 1u);
}

// Switching the monitor thread off while a client writes as fast as it can ends without a
// deadlock. Under ThreadSanitizer (an opt-in build, see the README of this folder's issue) the
// same run checks the locking.
TEST(StatusIpcTest, SwitchingOffUnderLoadEnds) {
  for (int round = 0; round < 3; ++round) {
    const std::string base = UniqueBase();
    Owner owner(base);
    Process client;
    client.system->AttachIpc(&owner.names);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      while (!stop) client.system->LogError(u"load");
    });
    // Five shown errors prove that the writer is busy before the monitor thread is switched off.
    ASSERT_TRUE(owner.window.WaitShown(5));
    StatusIpcNames off = owner.names;
    off.enable = 0;
    owner.process.system->SetMonitorThread(&off);
    stop = true;
    // The writer goes on against a ring whose reader has gone until it is joined; only then does
    // the client detach.
    writer.join();
    client.system->AttachIpc(&off);
  }
}

// The client is another process: this test program started again, running only the test below.
TEST(StatusIpcTest, ASecondProcessWritesIntoTheOwnersRing) {
  const std::string base = UniqueBase();
  Owner owner(base);
  const std::string filter = "--gtest_filter=StatusIpcChild.WritesErrors";
  const std::string variable = std::string(kChildEnv) + "=" + base;
  std::vector<char*> env;
  // The child gets this environment plus one variable. The array holds bare pointers, so
  // `variable` and `filter` must live until the spawn has returned.
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, exe, nullptr, nullptr, argv, env.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A skipped test exits with 0 too, so the three errors checked below are what proves that the
  // child wrote.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(owner.window.WaitShown(3));
  EXPECT_EQ(owner.Errors(), (std::vector<std::u16string>{u"child 0", u"child 1", u"child 2"}));
}

TEST(StatusIpcChild, WritesErrors) {
  const char* base = std::getenv(kChildEnv);
  if (base == nullptr) GTEST_SKIP() << "runs only as the client process of another test";
  Process client;
  const StatusIpcNames names = Names(base);
  client.system->AttachIpc(&names);
  // Number and order are what the parent expects: "child 0" to "child 2".
  for (int i = 0; i < 3; ++i) client.system->LogError((u"child " + Utf16Number(i)).c_str());
  StatusIpcNames off = names;
  off.enable = 0;
  client.system->AttachIpc(&off);
}

}  // namespace
}  // namespace rirade
