#include "SettingsFolderWatch.h"

#include "LongPath.h"

namespace kippwerk {

SettingsFolderWatch::SettingsFolderWatch(const std::wstring& file) {
    const auto separator = file.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return;
    // A save replaces the file by a rename, an editor may write it in place.
    const HANDLE handle =
        FindFirstChangeNotificationW(LongPath(file.substr(0, separator)).c_str(), FALSE,
                                     FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME);
    if (handle != INVALID_HANDLE_VALUE) Handle_ = handle;
}

SettingsFolderWatch::~SettingsFolderWatch() {
    if (Handle_) FindCloseChangeNotification(Handle_);
}

bool SettingsFolderWatch::Rearm() {
    if (Handle_ && FindNextChangeNotification(Handle_)) return true;
    if (Handle_) FindCloseChangeNotification(Handle_);
    Handle_ = nullptr;
    return false;
}

}  // namespace kippwerk
