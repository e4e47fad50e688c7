/*
 * Walks the top-level windows with EnumWindows, handing Match a Search on the caller's stack that
 * carries the criteria in and the hit out.
 */
#include "WindowSearch.h"

namespace e2e {

namespace {

struct Search {
    DWORD ProcessId;
    const wchar_t* ClassName;
    HWND Found;
};

BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    if ((search->ProcessId == 0 || processId == search->ProcessId) &&
        lstrcmpW(className, search->ClassName) == 0) {
        search->Found = window;
        // FALSE ends the enumeration, so Found keeps the first match; without one it stays null.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const wchar_t* className) {
    Search search{processId, className, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

}  // namespace e2e
