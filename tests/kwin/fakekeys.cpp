// Real key presses for the headless KWin: the compositor's fake-input
// protocol, which it grants to a client its desktop file names.
// Usage: kippwerk_fakekeys KEYCODE...  (Linux input codes, pressed in order,
// released in reverse, like a person holding Ctrl and Alt and tapping T).

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::uint32_t> keys;
    for (int i = 1; i < argc; ++i) keys.push_back(static_cast<std::uint32_t>(std::atoi(argv[i])));
    if (keys.empty()) {
        std::fprintf(stderr, "usage: %s KEYCODE...\n", argv[0]);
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
    org_kde_kwin_fake_input_authenticate(globals.FakeInput, "kippwerk tests", "key presses");
    for (const auto key : keys) {
        org_kde_kwin_fake_input_keyboard_key(globals.FakeInput, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display.get());
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        org_kde_kwin_fake_input_keyboard_key(globals.FakeInput, *it,
                                             WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display.get());
    }
    org_kde_kwin_fake_input_destroy(globals.FakeInput);
    wl_registry_destroy(registry);
    return wl_display_roundtrip(display.get()) < 0 ? 1 : 0;
}
