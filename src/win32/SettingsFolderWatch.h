#pragma once
// Follows the settings file's folder through a change notification: a file
// written or replaced, named or renamed there. Its handle is waited on in the
// message loop, beside the messages; nothing polls.

#include "WindowsApi.h"

#include <string>

namespace kippwerk {

class SettingsFolderWatch {
  public:
    // `file`: the settings file's full path. A folder that cannot be watched
    // leaves the watch without a handle.
    explicit SettingsFolderWatch(const std::wstring& file);
    ~SettingsFolderWatch();
    SettingsFolderWatch(const SettingsFolderWatch&) = delete;
    SettingsFolderWatch& operator=(const SettingsFolderWatch&) = delete;

    // Nothing without a watch.
    HANDLE Handle() const { return Handle_; }
    // Signalled: waits for the next change. False when the watch ended.
    bool Rearm();

  private:
    HANDLE Handle_ = nullptr;
};

}  // namespace kippwerk
