/*
 * Tests how a platform's key presses reach THotKeyManager and how OwnHotKeyPlatform counts its
 * atoms. A small fake platform records each registration and can replay it as a press. Connect has
 * to link platform and manager before a press can arrive at OnHotKeyPressed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OwnHotKeyPlatform.h"

namespace kippwerk {
namespace {

// A platform that only registers and reports presses, as X11's and KWin's do.
class PressingPlatform : public OwnHotKeyPlatform {
  public:
    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override {
        Keys.push_back({id, modifiers, virtualKey});
        return true;
    }
    // Leaves Keys untouched, so the positions passed to Press stay valid.
    bool UnregisterHotKey(std::uint16_t) override { return true; }
    // n is the position in order of registration, not the id, and must be below Keys.size().
    void Press(std::size_t n) { ReportPress(Keys[n].Id, Keys[n].Modifiers, Keys[n].VirtualKey); }

    struct Key {
        std::uint16_t Id, Modifiers, VirtualKey;
    };
    std::vector<Key> Keys;
};

TEST(OwnHotKeyPlatformTest, PressReachesTheManagerAsItsCode) {
    PressingPlatform platform;
    THotKeyManager manager(platform);
    Connect(platform, manager);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> pressed;
    manager.OnHotKeyPressed = [&](std::uint32_t code, std::uint16_t index) {
        pressed.emplace_back(code, index);
    };
    const std::uint16_t t = manager.RegisterHotKeyCode(0xC054);    // Ctrl+Alt+T
    // This code needs more than 16 bits, which is why codes are std::uint32_t while indexes are
    // std::uint16_t.
    const std::uint16_t f1 = manager.RegisterHotKeyCode(0x12070);  // Shift+Win+F1
    ASSERT_NE(t, 0);
    ASSERT_NE(f1, t);
    // Pressed in reverse order of registration, so the test fails if presses were matched by order
    // instead of by id.
    platform.Press(1);
    platform.Press(0);
    EXPECT_EQ(pressed,
              (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x12070u, f1}, {0xC054u, t}}));
}

TEST(OwnHotKeyPlatformTest, AtomsAreCountedAndAPressWithoutListenerIsDropped) {
    PressingPlatform platform;
    // 49236 is 0xC054 in decimal, the code of Ctrl+Alt+T above.
    const auto a = platform.AddAtom("HotKeyManagerHotKey49236");
    EXPECT_EQ(platform.AddAtom("HotKeyManagerHotKey49236"), a);
    platform.DeleteAtom(a);
    EXPECT_EQ(platform.AddAtom("HotKeyManagerHotKey49236"), a);  // one reference was left
    platform.RegisterHotKey(a, 3, 0x54);
    platform.Press(0);  // nobody listens: nothing happens, nothing breaks
}

}  // namespace
}  // namespace kippwerk
