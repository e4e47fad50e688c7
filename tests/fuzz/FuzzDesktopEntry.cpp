// Any executable path: its Exec value is one line and unquotes, by the desktop
// entry rules, to exactly that path; any Exec value is read without a crash.

#include <cstdlib>
#include <string>

#include "DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kippwerk::DesktopEntryExecProgram(text);
    if (text.find('\0') != std::string::npos) return 0;  // no path holds a NUL
    const std::string exec = kippwerk::DesktopEntryExec(text);
    if (exec.find('\n') != std::string::npos || exec.find('\r') != std::string::npos) std::abort();
    if (kippwerk::DesktopEntryExecProgram(exec) != text) std::abort();
    return 0;
}
