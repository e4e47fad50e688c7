// What the end-to-end tests need to do and see on the X server, with
// machine-readable output:
//   xhelper bells       prints "bell" for every bell the server rings (XKB BellNotify)
//   xhelper grab        holds Ctrl+Alt+T as a passive grab on the root window
//   xhelper presses     holds Ctrl+Alt+Y likewise and prints "press" for every press
//                       that reaches it, auto-repeated ones included
//   xhelper tray        succeeds when a tray host owns the system tray selection
//   xhelper wm          succeeds when a window manager announces itself (EWMH)
//   xhelper ctrl-alt KEYCODE  presses Ctrl+Alt and the key of that keycode with
//                       XTest, whatever the layout puts on it
//   xhelper windows class|name VALUE
//                       every window in the tree whose WM_CLASS (instance and class)
//                       or WM_NAME is VALUE, one line each:
//                       "id=0x.. depth=N viewable=0|1 x=.. y=.. width=.. height=.. type=ATOM"
//                       (depth 1: a child of the root; type "-" when none is set)
//   xhelper state WINDOW  the atoms of the window's _NET_WM_STATE, one line
//   xhelper active      the active window (_NET_ACTIVE_WINDOW) as 0x.., 0x0 for none
//   xhelper pointer     "x y" of the pointer on the root window
//   xhelper keycode LETTER  the first key code that carries that Latin letter
//   xhelper num-lock    "on" or "off"
//   xhelper hold MASK KEY  holds the key with that modifier mask (decimal, X masks:
//                       4 Control, 8 Mod1) as another program would; KEY is a keysym
//                       in hex (61 for "a") or "kc" and a key code ("kc45"); ends
//                       with 3 when another client holds it
//   xhelper bell-volumes  prints "bell <percent>" for every bell, with its volume
//   xhelper typed-window TYPE TITLE  maps a window of _NET_WM_WINDOW_TYPE_<TYPE>
//                       (DESKTOP, DOCK, NORMAL) and prints its id
//   xhelper set-active WINDOW  makes WINDOW the root's _NET_ACTIVE_WINDOW
//   xhelper plain-wm [above]  a window manager as bare as i3 is to Kippwerk: it
//                       names itself in _NET_SUPPORTING_WM_CHECK, lists in
//                       _NET_SUPPORTED what it supports (_NET_WM_STATE_ABOVE
//                       only with "above") and answers no request
// The first three, hold, bell-volumes, typed-window and plain-wm print "ready" once
// set up and run until they are ended.
// Exit codes: 0 done, 1 the answer is no, 2 an error.

#include "XcbTestSupport.h"

#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using kippwerk::xtest::Connection;
using kippwerk::xtest::XcbPtr;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Every bell the server rings: "bell", or "bell <percent>" with its volume.
int Bells(const Connection& x, bool withVolume) {
    xcb_connection_t* c = x.Get();
    XcbPtr<xcb_xkb_use_extension_reply_t> use(
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    if (!use || !use->supported) return 2;
    const auto base = xcb_get_extension_data(c, &xcb_xkb_id)->first_event;
    constexpr std::uint16_t bell = XCB_XKB_EVENT_TYPE_BELL_NOTIFY;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, bell, 0, bell, 0, 0, nullptr);
    if (!x.Sync()) return 2;
    Say("ready");
    while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const auto* notify = reinterpret_cast<const xcb_xkb_bell_notify_event_t*>(event.get());
        if ((event->response_type & 0x7F) != base || notify->xkbType != XCB_XKB_BELL_NOTIFY)
            continue;
        if (withVolume)
            std::printf("bell %d\n", notify->percent);
        else
            std::printf("bell\n");
        std::fflush(stdout);
    }
    return 0;
}

void RunUntilEnded(const Connection& x) {
    while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(x.Get())}) {
    }
}

int TypedWindow(const Connection& x, const std::string& type, const std::string& title) {
    xcb_connection_t* c = x.Get();
    const xcb_screen_t& screen = x.Screen();
    const xcb_window_t window = xcb_generate_id(c);
    const bool desktop = type == "DESKTOP";
    const std::uint32_t values[] = {screen.white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, 0, desktop ? 0 : 200,
                      desktop ? screen.width_in_pixels : 300,
                      desktop ? screen.height_in_pixels : 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_BACK_PIXEL, values);
    const xcb_atom_t kind = x.Atom("_NET_WM_WINDOW_TYPE_" + type);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.Atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &kind);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.c_str());
    xcb_map_window(c, window);
    if (!x.Sync()) return 2;
    std::printf("%u\n", window);
    Say("ready");
    RunUntilEnded(x);
    return 0;
}

// A normal window of the program class `klass`, asking to be on top from the
// start when `above`: what another program's own topmost window does.
// A title in Latin-1, from the UTF-8 given (its characters up to U+00FF).
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0xC0 && i + 1 < utf8.size())
            out += static_cast<char>(((byte & 0x1F) << 6) | (utf8[++i] & 0x3F));
        else
            out += static_cast<char>(byte);
    }
    return out;
}

// How a window writes its title: both properties in UTF-8 as toolkits do, or
// only WM_NAME as older Xlib programs (xterm) do, in Latin-1 or compound text.
enum class TitleForm { Modern, Latin1Only, CompoundOnly };

int ClassWindow(const Connection& x, const std::string& klass, const std::string& title, bool above,
                TitleForm form) {
    xcb_connection_t* c = x.Get();
    const xcb_screen_t& screen = x.Screen();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen.white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, 100, 100, 300, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, XCB_CW_BACK_PIXEL, values);
    const std::string classes = "kippwerk-test" + std::string(1, '\0') + klass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(classes.size()), classes.data());
    if (form == TitleForm::Modern) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.Atom("_NET_WM_NAME"),
                            x.Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(title.size()),
                            title.c_str());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.c_str());
    } else {
        // Compound text names its sets, as Xlib does where it must: ASCII and Latin-1.
        const std::string legacy =
            (form == TitleForm::CompoundOnly ? "\x1B(B\x1B-A" : "") + Latin1(title);
        const xcb_atom_t type =
            form == TitleForm::CompoundOnly ? x.Atom("COMPOUND_TEXT") : xcb_atom_t{XCB_ATOM_STRING};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, type, 8,
                            static_cast<std::uint32_t>(legacy.size()), legacy.data());
    }
    if (above) {
        const xcb_atom_t state = x.Atom("_NET_WM_STATE_ABOVE");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.Atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, 1, &state);
    }
    xcb_map_window(c, window);
    if (!x.Sync()) return 2;
    std::printf("%u\n", window);
    Say("ready");
    RunUntilEnded(x);
    return 0;
}

int SetActive(const Connection& x, const char* id) {
    const auto window = static_cast<xcb_window_t>(std::strtoul(id, nullptr, 0));
    xcb_change_property(x.Get(), XCB_PROP_MODE_REPLACE, x.Root(), x.Atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
    return x.Sync() ? 0 : 2;
}

// The window's new title, written as a toolkit writes it when a program (a
// browser switching tabs) retitles its window.
int Retitle(const Connection& x, const char* id, const std::string& title) {
    const auto window = static_cast<xcb_window_t>(std::strtoul(id, nullptr, 0));
    const auto size = static_cast<std::uint32_t>(title.size());
    xcb_change_property(x.Get(), XCB_PROP_MODE_REPLACE, window, x.Atom("_NET_WM_NAME"),
                        x.Atom("UTF8_STRING"), 8, size, title.c_str());
    xcb_change_property(x.Get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, size, title.c_str());
    return x.Sync() ? 0 : 2;
}

int PlainWm(const Connection& x, bool above) {
    xcb_connection_t* c = x.Get();
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, x.Root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t checkAtom = x.Atom("_NET_SUPPORTING_WM_CHECK");
    for (const xcb_window_t w : {x.Root(), check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    const std::string name = "plain-wm";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, x.Atom("_NET_WM_NAME"),
                        x.Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()),
                        name.c_str());
    std::vector<xcb_atom_t> supported;
    for (const char* atom : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW",
                             "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE"})
        supported.push_back(x.Atom(atom));
    if (above) supported.push_back(x.Atom("_NET_WM_STATE_ABOVE"));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.Root(), x.Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM,
                        32, static_cast<std::uint32_t>(supported.size()), supported.data());
    if (!x.Sync()) return 2;
    Say("ready");
    RunUntilEnded(x);
    return 0;
}

int Grab(const Connection& x, xcb_keycode_t keycode, std::uint16_t mask, bool report) {
    xcb_connection_t* c = x.Get();
    if (keycode == XCB_NO_SYMBOL) return 2;
    XcbPtr<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_grab_key_checked(c, 1, x.Root(), mask, keycode,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    if (error) return 3;
    Say("ready");
    while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if (report && (event->response_type & 0x7F) == XCB_KEY_PRESS) Say("press");
    }
    return 0;
}

constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

int Hold(const Connection& x, const char* mask, const std::string& key) {
    const xcb_keycode_t keycode =
        key.rfind("kc", 0) == 0
            ? static_cast<xcb_keycode_t>(std::strtoul(key.c_str() + 2, nullptr, 10))
            : x.Keycode(static_cast<xcb_keysym_t>(std::strtoul(key.c_str(), nullptr, 16)));
    return Grab(x, keycode, static_cast<std::uint16_t>(std::strtoul(mask, nullptr, 10)), false);
}

xcb_window_t SelectionOwner(const Connection& x, const std::string& name) {
    const xcb_atom_t atom = x.Atom(name);
    if (atom == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.Get(), xcb_get_selection_owner(x.Get(), atom), nullptr));
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

XcbPtr<xcb_get_property_reply_t> Property(const Connection& x, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type,
                                          std::uint32_t longs = 1024) {
    return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
        x.Get(), xcb_get_property(x.Get(), 0, window, property, type, 0, longs), nullptr));
}

std::vector<std::uint32_t> Cardinals(const Connection& x, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type) {
    const auto reply = Property(x, window, property, type);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// A text property in UTF-8: STRING and COMPOUND_TEXT (as Xt writes Latin-1
// titles) are taken as Latin-1.
std::string Text(const Connection& x, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t utf8String) {
    const auto reply = Property(x, window, property, XCB_GET_PROPERTY_TYPE_ANY);
    if (!reply || reply->format != 8) return {};
    const std::string bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    if (reply->type == utf8String) return bytes;
    std::string text;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

int WindowManager(const Connection& x) {
    const auto check = Cardinals(x, x.Root(), x.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    return !check.empty() && check.front() != XCB_WINDOW_NONE ? 0 : 1;
}

struct Match {
    bool ByClass = true;
    std::string Value;

    xcb_atom_t NetName = XCB_ATOM_NONE;
    xcb_atom_t Utf8String = XCB_ATOM_NONE;

    bool operator()(const Connection& x, xcb_window_t window) const {
        if (!ByClass) {
            const std::string name = Text(x, window, NetName, Utf8String);
            return (name.empty() ? Text(x, window, XCB_ATOM_WM_NAME, Utf8String) : name) == Value;
        }
        // WM_CLASS holds the instance and the class, each ended by a NUL.
        const std::string both = Text(x, window, XCB_ATOM_WM_CLASS, Utf8String);
        return both == Value + '\0' + Value + '\0' || both == Value + '\0' + Value;
    }
};

void ListWindows(const Connection& x, xcb_window_t parent, int depth, const Match& match,
                 xcb_atom_t windowType) {
    XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.Get(), xcb_query_tree(x.Get(), parent), nullptr));
    if (!tree) return;  // the window went while the tree was read
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = children[i];
        if (match(x, window)) {
            XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                x.Get(), xcb_get_window_attributes(x.Get(), window), nullptr));
            XcbPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x.Get(), xcb_get_geometry(x.Get(), window), nullptr));
            XcbPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
                x.Get(), xcb_translate_coordinates(x.Get(), window, x.Root(), 0, 0), nullptr));
            if (attributes && geometry && at) {
                const auto types = Cardinals(x, window, windowType, XCB_ATOM_ATOM);
                const std::string type = types.empty() ? "-" : x.AtomName(types.front());
                std::printf("id=0x%x depth=%d viewable=%d x=%d y=%d width=%u height=%u type=%s\n",
                            window, depth, attributes->map_state == XCB_MAP_STATE_VIEWABLE ? 1 : 0,
                            at->dst_x, at->dst_y, geometry->width, geometry->height, type.c_str());
            }
        }
        ListWindows(x, window, depth + 1, match, windowType);
    }
}

int Windows(const Connection& x, const std::string& by, const std::string& value) {
    if (by != "class" && by != "name") return 2;
    const Match match{by == "class", value, x.Atom("_NET_WM_NAME"), x.Atom("UTF8_STRING")};
    ListWindows(x, x.Root(), 1, match, x.Atom("_NET_WM_WINDOW_TYPE"));
    std::fflush(stdout);
    return 0;
}

int State(const Connection& x, const char* id) {
    const auto window = static_cast<xcb_window_t>(std::strtoul(id, nullptr, 0));
    std::string line;
    for (const auto atom : Cardinals(x, window, x.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM))
        line += (line.empty() ? "" : " ") + x.AtomName(atom);
    Say(line.c_str());
    return 0;
}

int Active(const Connection& x) {
    const auto active = Cardinals(x, x.Root(), x.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    std::printf("0x%x\n", active.empty() ? 0U : active.front());
    return 0;
}

int Pointer(const Connection& x) {
    XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(x.Get(), xcb_query_pointer(x.Get(), x.Root()), nullptr));
    if (!pointer) return 2;
    std::printf("%d %d\n", pointer->root_x, pointer->root_y);
    return 0;
}

int KeycodeOf(const Connection& x, const std::string& letter) {
    if (letter.size() != 1) return 2;
    const xcb_keycode_t keycode = x.Keycode(static_cast<unsigned char>(letter[0]));
    if (keycode == XCB_NO_SYMBOL) return 1;
    std::printf("%u\n", keycode);
    return 0;
}

// Num Lock is on when the modifier that its key drives is locked.
int NumLock(const Connection& x) {
    xcb_connection_t* c = x.Get();
    XcbPtr<xcb_xkb_use_extension_reply_t> use(
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    if (!use || !use->supported) return 2;
    const xcb_keycode_t numLock = x.Keycode(0xff7f);  // Num_Lock
    XcbPtr<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    XcbPtr<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (numLock == XCB_NO_SYMBOL || !mapping || !state) return 2;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    std::uint8_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] == numLock)
                mask |= static_cast<std::uint8_t>(1U << modifier);
    Say(mask != 0 && (state->lockedMods & mask) == mask ? "on" : "off");
    return 0;
}

int Run(int argc, char* argv[]) {
    const std::string command = argv[1];
    const Connection x;
    if (command == "bells") return Bells(x, false);
    if (command == "grab") return Grab(x, x.Keycode('t'), kCtrlAlt, false);
    if (command == "presses") return Grab(x, x.Keycode('y'), kCtrlAlt, true);
    if (command == "hold" && argc == 4) return Hold(x, argv[2], argv[3]);
    if (command == "tray")
        return SelectionOwner(x, "_NET_SYSTEM_TRAY_S" + std::to_string(x.ScreenNumber())) !=
                       XCB_WINDOW_NONE
                   ? 0
                   : 1;
    if (command == "wm") return WindowManager(x);
    if (command == "ctrl-alt" && argc == 3) {
        const auto key = static_cast<xcb_keycode_t>(std::strtoul(argv[2], nullptr, 10));
        if (!x.QueueCtrlAlt(key)) return 2;
        return x.Sync() ? 0 : 2;
    }
    if (command == "windows" && argc == 4) return Windows(x, argv[2], argv[3]);
    if (command == "state" && argc == 3) return State(x, argv[2]);
    if (command == "active") return Active(x);
    if (command == "pointer") return Pointer(x);
    if (command == "keycode" && argc == 3) return KeycodeOf(x, argv[2]);
    if (command == "num-lock") return NumLock(x);
    if (command == "bell-volumes") return Bells(x, true);
    if (command == "typed-window" && argc == 4) return TypedWindow(x, argv[2], argv[3]);
    if (command == "set-active" && argc == 3) return SetActive(x, argv[2]);
    if (command == "retitle" && argc == 4) return Retitle(x, argv[2], argv[3]);
    if (command == "class-window" && (argc == 4 || argc == 5)) {
        const std::string how = argc == 5 ? argv[4] : "";
        return ClassWindow(x, argv[2], argv[3], how == "above",
                           how == "latin1"     ? TitleForm::Latin1Only
                           : how == "compound" ? TitleForm::CompoundOnly
                                               : TitleForm::Modern);
    }
    if (command == "plain-wm") return PlainWm(x, argc == 3 && std::string(argv[2]) == "above");
    std::fprintf(stderr, "xhelper: unknown command or wrong arguments: %s\n", command.c_str());
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: xhelper bells|grab|presses|tray|wm|ctrl-alt KEYCODE|"
                     "windows class|name VALUE|state WINDOW|active|pointer|keycode LETTER|"
                     "num-lock|hold MASK KEY|bell-volumes|typed-window TYPE TITLE|"
                     "set-active WINDOW|retitle WINDOW TITLE|plain-wm [above]|"
                     "class-window CLASS TITLE [above|latin1|compound]\n");
        return 2;
    }
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "xhelper: %s\n", error.what());
        return 2;
    }
}
