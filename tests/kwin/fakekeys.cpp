// Real key presses and clicks for the headless KWin: the compositor's
// fake-input protocol, which it grants to a client its desktop file names.
// Usage: kippwerk_fakekeys KEYCODE...  (Linux input codes, pressed in order,
// released in reverse, like a person holding Ctrl and Alt and tapping T)
//    or: kippwerk_fakekeys --serve  (lines "click X Y BUTTON" from stdin, "done"
// on stdout after each: the pointer moved to X,Y in the compositor's
// coordinates, then the button, a Linux code, clicked). The compositor gives
// the seat a pointer only while a fake-input client is connected; a client
// that comes and goes for each click makes the programs under the pointer drop
// it before the button arrives.

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

struct Globals {
    org_kde_kwin_fake_input* FakeInput = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0) return;
    auto* globals = static_cast<Globals*>(data);
    globals->FakeInput = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
        registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4));
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{Global, GlobalRemove};

struct Click {
    double X;
    double Y;
    std::uint32_t Button;
};

void SendClick(wl_display* display, org_kde_kwin_fake_input* input, const Click& click) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(click.X),
                                                    wl_fixed_from_double(click.Y));
    wl_display_roundtrip(display);
    for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        org_kde_kwin_fake_input_button(input, click.Button, state);
        wl_display_roundtrip(display);
    }
}

void SendKeys(wl_display* display, org_kde_kwin_fake_input* input,
              const std::vector<std::uint32_t>& keys) {
    for (const auto key : keys) {
        org_kde_kwin_fake_input_keyboard_key(input, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        org_kde_kwin_fake_input_keyboard_key(input, *it, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display);
    }
}

bool Serve(wl_display* display, org_kde_kwin_fake_input* input) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "click") {
            Click click{};
            if (!(words >> click.X >> click.Y >> click.Button)) return false;
            SendClick(display, input, click);
        } else {
            return false;
        }
        std::cout << "done" << std::endl;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool serve = argc == 2 && std::strcmp(argv[1], "--serve") == 0;
    std::vector<std::uint32_t> keys;
    for (int i = 1; i < argc && !serve; ++i)
        keys.push_back(static_cast<std::uint32_t>(std::atoi(argv[i])));
    if (!serve && (keys.empty() || argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: %s KEYCODE... | --serve\n", argv[0]);
        return 2;
    }
    std::unique_ptr<wl_display, void (*)(wl_display*)> display(wl_display_connect(nullptr),
                                                               wl_display_disconnect);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display.get());
    if (!globals.FakeInput) {
        std::fprintf(stderr, "the compositor offers no fake input\n");
        return 1;
    }
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(globals.FakeInput)) < 4) {
        std::fprintf(stderr, "the compositor's fake input has no keyboard\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(globals.FakeInput, "kippwerk tests",
                                         "key presses and clicks");
    // The device, and with it the seat's pointer, exists from here on.
    wl_display_roundtrip(display.get());
    if (!serve)
        SendKeys(display.get(), globals.FakeInput, keys);
    else if (!Serve(display.get(), globals.FakeInput)) {
        std::fprintf(stderr, "unknown command; expected: click X Y BUTTON\n");
        return 2;
    }
    org_kde_kwin_fake_input_destroy(globals.FakeInput);
    wl_registry_destroy(registry);
    return wl_display_roundtrip(display.get()) < 0 ? 1 : 0;
}
