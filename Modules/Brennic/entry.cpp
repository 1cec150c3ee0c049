// The library's process-wide objects and its one export. They are built on the first call of
// ApiGetInterface (a host that merely loads the library starts nothing) and torn down when the
// library is unloaded, in the reverse order: the manager first, then the application object,
// which unloads the worker library and then the codec plug-in.

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/brennic_interface.h"
#include "Modules/Brennic/library_binding.h"
#include "Modules/Brennic/services.h"
#include "Modules/Brennic/streamer_manager.h"

namespace brennic {
namespace {

// What the application object holds for the process: Rirade, the allocators and the two
// libraries bound by name.
struct TheApp {
  LibraryBinding codec{"libTovaril.so"};
  LibraryBinding malvic{"libMalvic.so"};
  Services services;
  CMemoryAllocator* spare_allocator = nullptr;

  explicit TheApp(CSharedInterface* rirade) {
    services.rirade = rirade;
    services.media_allocator = rirade->CreateMemoryAllocator(9, 3);
    spare_allocator = rirade->CreateMemoryAllocator(12, 0);
    services.own_allocator = rirade->GetOwnAllocator();
    services.codec_interface = codec.CallEntry();
    services.malvic_binding = &malvic;
  }
  ~TheApp() {
    if (services.media_allocator != nullptr) services.media_allocator->Destroy();
    if (spare_allocator != nullptr) spare_allocator->Destroy();
    services.media_allocator = nullptr;
    services.own_allocator = nullptr;
    malvic.Unload();
    codec.Unload();
    services.codec_interface = nullptr;
  }
};

struct Process {
  TheApp app;
  StreamerManager manager;
  BrennicObject brennic;
  InterfaceEx interface_ex;

  explicit Process(CSharedInterface* rirade)
      : app(rirade), manager(app.services), brennic(manager), interface_ex(manager, brennic) {}
};

Process* ProcessObjects() {
  static Process* const process = []() -> Process* {
    CSharedInterface* rirade = ApiSharedGetInterface();
    return rirade != nullptr ? new Process(rirade) : nullptr;
  }();
  // Torn down at unload; a host that still holds the interface then holds nothing.
  static const struct Teardown {
    Process* p;
    ~Teardown() { delete p; }
  } teardown{process};
  return process;
}

}  // namespace
}  // namespace brennic

extern "C" BrennicDefinitions::CInterface* ApiGetInterface() {
  try {
    brennic::Process* process = brennic::ProcessObjects();
    return process != nullptr ? &process->interface_ex : nullptr;
  } catch (...) {
    return nullptr;
  }
}
