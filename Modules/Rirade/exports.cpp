// The library's five exports and its one process-wide system object. The object is built on the
// first call of any export (the clients call ApiSharedGetInterface in their own start-up), so a
// program that merely links the library touches no file until a client asks for it. It is shut
// down and freed when the library is unloaded; a client that took the pointer in its own
// start-up registered its clean-up later, so that clean-up runs first and still finds it.

#include <exception>

#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/small_services.h"

namespace rirade {
namespace {

struct ProcessState {
  platform::SystemClock clock;
  SharedSystem system;
  DialogColouring colouring;

  ProcessState() : system(SystemEnvironment::ForProcess(clock)) { system.Start(); }
};

struct ShutdownAtUnload {
  ProcessState* state;
  ~ShutdownAtUnload() {
    state->system.Shutdown();
    delete state;
  }
};

ProcessState& Process() {
  static ProcessState* const state = new ProcessState();
  static const ShutdownAtUnload shutdown{state};
  return *state;
}

}  // namespace
}  // namespace rirade

extern "C" {

CSharedInterface* ApiSharedGetInterface() { return &rirade::Process().system; }

void* ApiSharedCustomMemoryAlloc(std::uint32_t size, std::int32_t data_id, std::uint32_t,
                                 std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                 std::int32_t force_huge) {
  try {
    return rirade::Process().system.GlobalAlloc(size, data_id, force_huge != 0);
  } catch (...) {
    return nullptr;
  }
}

void ApiSharedCustomMemoryRelease(void* block, std::int32_t data_id, std::uint32_t, std::uint32_t) {
  try {
    rirade::Process().system.GlobalRelease(block, data_id);
  } catch (...) {
  }
}

bool ApiSharedCustomMemoryQuerySize(void* block, std::uint32_t* size) {
  try {
    return rirade::Process().system.GlobalQuerySize(block, size);
  } catch (...) {
    return false;
  }
}

int ApiColoredDialogSubclassWnd(void* window, std::uint32_t background, std::uint32_t text) {
  try {
    return rirade::Process().colouring.Subclass(static_cast<CColoredDialogWindow*>(window),
                                                background, text);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
