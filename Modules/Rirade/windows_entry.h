// What the library and its window companion, libRiradeWindows.so, say to each other. The windows
// (the memory report and the library's message box) need the toolkit, which the library itself
// does not link: the companion carries them, and the library loads it at run time from its own
// folder. Plain C across the boundary, texts UTF-16 and zero-terminated.

#ifndef MODULES_RIRADE_WINDOWS_ENTRY_H_
#define MODULES_RIRADE_WINDOWS_ENTRY_H_

#define RIRADE_WINDOWS_LIBRARY "libRiradeWindows.so"

extern "C" {

// The memory report window's text and its Save button. `save` writes the text to the chosen
// path and, when the file cannot be made, raises the library's message box owned by `owner`
// (the report window).
struct RiradeMemoryReportCalls {
  const char16_t* text;
  void (*save)(void* context, const char16_t* path, void* owner);
  void* context;
};

// Runs the "Memory Report" window modally and answers how it ended: 1 (OK) or 2 (Cancel, the
// Close button), or -1 when no window can be opened on the calling thread (no application
// object of the toolkit, or a thread other than its own).
#define RIRADE_RUN_MEMORY_REPORT "RiradeRunMemoryReport"
using RiradeRunMemoryReportEntry = int (*)(const RiradeMemoryReportCalls* calls);

// Shows a message box with an OK button and no caption of its own, owned by `owner` (a window
// of the companion, or null), and answers 1 (OK), or 0 when no box can be shown.
#define RIRADE_SHOW_MESSAGE_BOX "RiradeShowMessageBox"
using RiradeShowMessageBoxEntry = int (*)(void* owner, const char16_t* text);

}  // extern "C"

#endif  // MODULES_RIRADE_WINDOWS_ENTRY_H_
