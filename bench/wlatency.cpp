// The measuring side of the Windows benchmark, run under Wine beside Kippwerk.exe:
//   KippwerkBench.exe KIPPWERK_EXE N
// starts Kippwerk.exe, brings a window of its own to the foreground and presses
// Ctrl+Alt+T with SendInput N times, timing each press to the moment the
// window's WS_EX_TOPMOST changes. A press that flips nothing or twice is an error.
// Prints "result latency-wine kippwerk n=.. errors=.. min=.. median=.. p95=.. max=.."
// (milliseconds) and "error ..." lines, as the Linux side does.
//   KippwerkBench.exe rules KIPPWERK_EXE N
// starts Kippwerk.exe, whose settings file holds a rule for this program
// ("KippwerkBench") among others, then opens N windows one after the other,
// timing each from its creation to the moment it is moved into the topmost
// band. Prints "result rule-wine kippwerk n=.. errors=.. min=.. median=.. p95=.. max=..".
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "WindowSearch.h"

namespace {

double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e3 / frequency;
}

LRESULT CALLBACK TargetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Alt released after the hotkey would open this window's keyboard menu.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps messages until the condition holds or the time is up; the time it held.
template <typename Condition>
double WaitUntil(Condition condition, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    for (;;) {
        Pump();
        if (condition()) return NowMs();
        if (NowMs() >= end) return -1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

INPUT Key(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

double PressCtrlAltT() {
    INPUT inputs[] = {Key(VK_CONTROL, false), Key(VK_MENU, false), Key('T', false),
                      Key('T', true),         Key(VK_MENU, true),  Key(VK_CONTROL, true)};
    const double start = NowMs();
    SendInput(6, inputs, sizeof(INPUT));
    return start;
}

int Fail(const char* what) {
    std::printf("error latency-wine kippwerk: %s\n", what);
    return 1;
}

// Kippwerk started from its path, once its main window answers; null otherwise.
HANDLE StartKippwerk(const wchar_t* exe) {
    std::wstring commandLine = L"\"" + std::wstring(exe) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    HWND mainWindow = nullptr;
    const auto found = [&] {
        mainWindow = e2e::FindProcessWindow(process.dwProcessId, L"KippwerkMainWindow");
        return mainWindow != nullptr;
    };
    DWORD_PTR reply = 0;
    if (WaitUntil(found, 30000) < 0 ||
        !SendMessageTimeoutW(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &reply)) {
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        return nullptr;
    }
    return process.hProcess;
}

// When a ruled window was moved into the topmost band.
double gMovedUp = -1;

LRESULT CALLBACK RuledProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && gMovedUp < 0) {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(position->flags & SWP_NOZORDER) && position->hwndInsertAfter == HWND_TOPMOST)
            gMovedUp = NowMs();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void PrintResult(const char* name, std::vector<double> samples, int errors) {
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    if (n == 0) {
        std::printf("result %s kippwerk n=0 errors=%d\n", name, errors);
        return;
    }
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    std::printf("result %s kippwerk n=%u errors=%d min=%.3f median=%.3f p95=%.3f max=%.3f\n", name,
                static_cast<unsigned>(n), errors, samples.front(), median,
                samples[std::max<std::size_t>(rank, 1) - 1], samples.back());
}

int Rules(int argc, wchar_t* argv[]) {
    if (argc != 4) {
        std::printf("error rule-wine kippwerk: usage: KippwerkBench.exe rules KIPPWERK_EXE N\n");
        return 1;
    }
    const int rounds = _wtoi(argv[3]);
    HANDLE kippwerk = StartKippwerk(argv[2]);
    if (!kippwerk) {
        std::printf("error rule-wine kippwerk: Kippwerk.exe did not start or answer\n");
        return 1;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RuledProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KippwerkBenchRuled";
    RegisterClassExW(&windowClass);
    std::vector<double> samples;
    int errors = 0;
    for (int round = -2; round < rounds; ++round) {
        gMovedUp = -1;
        const double created = NowMs();
        HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Kippwerk bench ruled",
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 180, 180, 300, 200, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
        if (!window || WaitUntil([] { return gMovedUp >= 0; }, 3000) < 0) {
            if (round >= 0) {
                ++errors;
                std::printf("error rule-wine kippwerk: window %d was not put on top\n", round + 1);
            }
        } else if (round >= 0) {
            samples.push_back(gMovedUp - created);
        }
        if (window) DestroyWindow(window);
        WaitUntil([] { return false; }, 50);
    }
    TerminateProcess(kippwerk, 0);
    WaitForSingleObject(kippwerk, 10000);
    CloseHandle(kippwerk);
    PrintResult("rule-wine", samples, errors);
    return 0;
}

}  // namespace

int Latency(int argc, wchar_t* argv[]) {
    if (argc != 3) return Fail("usage: KippwerkBench.exe KIPPWERK_EXE N");
    const int rounds = _wtoi(argv[2]);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = TargetProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KippwerkBenchTarget";
    RegisterClassExW(&windowClass);
    HWND target = CreateWindowExW(0, windowClass.lpszClassName, L"Kippwerk bench target",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 150, 400, 250, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!target) return Fail("no target window");

    HANDLE kippwerk = StartKippwerk(argv[1]);
    if (!kippwerk) return Fail("Kippwerk.exe did not start or its main window did not answer");

    const auto topMost = [target] {
        return (GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    };
    const auto foreground = [target] {
        if (GetForegroundWindow() == target) return true;
        SetForegroundWindow(target);
        return false;
    };
    std::vector<double> samples;
    int errors = 0;
    // Two unrecorded presses first: the hotkey answers, first-run costs are out.
    for (int press = -2; press < rounds; ++press) {
        if (WaitUntil(foreground, 10000) < 0) {
            ++errors;
            std::printf("error latency-wine kippwerk: the target lost the foreground\n");
            continue;
        }
        WaitUntil([] { return false; }, 100);
        const bool before = topMost();
        const double start = PressCtrlAltT();
        const double flipped = WaitUntil([&] { return topMost() != before; }, 3000);
        if (flipped < 0) {
            if (press < 0) continue;
            ++errors;
            std::printf("error latency-wine kippwerk: press %d flipped nothing\n", press + 1);
            continue;
        }
        const bool after = topMost();
        if (WaitUntil([&] { return topMost() != after; }, 300) >= 0) {
            if (press < 0) continue;
            ++errors;
            std::printf("error latency-wine kippwerk: press %d flipped twice\n", press + 1);
            continue;
        }
        if (press >= 0) samples.push_back(flipped - start);
    }
    TerminateProcess(kippwerk, 0);
    WaitForSingleObject(kippwerk, 10000);
    CloseHandle(kippwerk);

    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    if (n == 0) {
        std::printf("result latency-wine kippwerk n=0 errors=%d\n", errors);
        return 1;
    }
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    std::printf(
        "result latency-wine kippwerk n=%u errors=%d min=%.3f median=%.3f p95=%.3f max=%.3f\n",
        static_cast<unsigned>(n), errors, samples.front(), median,
        samples[std::max<std::size_t>(rank, 1) - 1], samples.back());
    return 0;
}

int wmain(int argc, wchar_t* argv[]) {
    if (argc > 1 && std::wstring(argv[1]) == L"rules") return Rules(argc, argv);
    return Latency(argc, argv);
}
