#pragma once
// A window of another program: KippwerkWindow.exe copied into the case's
// directory as "<program>.exe" and started there, so that the program's name
// is the one the case needs.

#include <windows.h>

#include <string>

namespace e2e {

class ProgramWindow {
  public:
    // Starts the program (copied there first when missing) and waits for its window.
    ProgramWindow(const std::wstring& dir, const std::wstring& program, const std::wstring& title,
                  bool above = false);
    // Closes the window; a program that does not end is ended by force.
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    HWND Handle() const { return Window_; }
    bool Above() const;
    // Brings the window to the foreground and waits until it is there.
    void ToForeground() const;
    // Closed as a user closes it; waits for the program's end.
    void Close();

  private:
    PROCESS_INFORMATION Process_{};
    HWND Window_ = nullptr;
};

}  // namespace e2e
