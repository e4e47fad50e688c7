#pragma once
// The machine's Run key as a user without administrator rights has it.

#include <windows.h>

namespace e2e {

// The machine's Run key made read-only for everybody, as it is for a user
// without administrator rights; the full rights come back at the end.
class ReadOnlyMachineRunKey {
  public:
    ReadOnlyMachineRunKey();
    ~ReadOnlyMachineRunKey();
    ReadOnlyMachineRunKey(const ReadOnlyMachineRunKey&) = delete;
    ReadOnlyMachineRunKey& operator=(const ReadOnlyMachineRunKey&) = delete;

  private:
    void SetAccess(DWORD rights);

    HKEY Key_ = nullptr;
};

}  // namespace e2e
