#pragma once
// What the desktop tells of other programs' windows as it happens: a window
// created or shown, brought to the foreground, retitled, destroyed. Out-of-context event
// hooks: the events arrive as messages of this thread's loop, and nothing runs
// while none come.

#include "WindowsApi.h"

#include <functional>
#include <vector>

#include "TopMost.h"

namespace kippwerk {

class WindowEvents {
  public:
    struct Handlers {
        // A top-level window became visible.
        std::function<void(WindowHandle)> Shown;
        std::function<void(WindowHandle)> Foreground;
        // A top-level window's title changed.
        std::function<void(WindowHandle)> TitleChanged;
        std::function<void(WindowHandle)> Destroyed;
    };

    // Hooks the events for this thread; one instance at a time. A hook the
    // system refuses leaves only the rules' start and menu at work.
    explicit WindowEvents(Handlers handlers);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

  private:
    class Hook {
      public:
        // Null when refused.
        Hook(DWORD first, DWORD last);
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

      private:
        HWINEVENTHOOK Handle_;
    };

    // Sets the receiver before the hooks exist and clears it after they are gone.
    class Registration {
      public:
        explicit Registration(WindowEvents* receiver);
        ~Registration() { Receiver_ = nullptr; }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
    };

    struct Pending {
        HWND Window;
        ULONGLONG Until;
    };

    static void CALLBACK Receive(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                 LONG child, DWORD thread, DWORD time);
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Created(HWND window);
    void FirstShowEvent();
    void LookAgain();
    void SetLookTimer(UINT interval);
    void StopTimer();

    // The hook's callback gets no context of its own: this is the one
    // receiver, set and cleared by the instance.
    static inline WindowEvents* Receiver_ = nullptr;

    Handlers Handlers_;
    // Where the system sends no show events (Wine), a window created hidden
    // and shown a moment later is looked at again, ever less often, for a few
    // seconds after its creation; once a show event has come, never.
    bool ShowEvents_ = false;
    std::vector<Pending> Pending_;
    UINT_PTR Timer_ = 0;
    UINT Interval_ = 0;
    Registration Registration_;
    Hook Foreground_;
    // Created, destroyed, shown: three events in a row.
    Hook Objects_;
    Hook NameChange_;
};

}  // namespace kippwerk
