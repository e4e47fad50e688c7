#pragma once
// Finding another process's top-level window by its class; shared by the
// end-to-end driver and the latency benchmark.

#include <windows.h>

namespace e2e {

// A top-level window of the process (any process for 0) with that class, or null.
HWND FindProcessWindow(DWORD processId, const wchar_t* className);

}  // namespace e2e
