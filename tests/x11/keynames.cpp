// Prints hotkey texts as the Linux program renders them on the running X
// server's layout, English and localized, one line per code given in hex:
//   keynames C054 6041  →  "C054 Ctrl+Alt+T|Ctrl+Alt+T" ...
// The start line gives the localized modifier names.

#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "HotKeyText.h"
#include "XConnection.h"
#include "XKeyboardLayouts.h"

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    kippwerk::XConnection x;
    if (!x.Valid()) return 2;
    kippwerk::XKeyboardLayouts layouts(x);
    kippwerk::THotKeyText text(layouts);
    text.Startup();
    std::printf("modifiers %s|%s|%s|%s\n", text.ShiftName.c_str(), text.CtrlName.c_str(),
                text.AltName.c_str(), text.WinName.c_str());
    for (int i = 1; i < argc; ++i) {
        const auto code = static_cast<std::uint32_t>(std::stoul(argv[i], nullptr, 16));
        std::printf("%s %s|%s\n", argv[i], text.FormatHotKeyCode(code, false).c_str(),
                    text.FormatHotKeyCode(code, true).c_str());
    }
    text.Finish();
    return 0;
}
