/*
 * Checks the translation of a hot key, given as modifier bits and a virtual key code, into the
 * accelerator text that GNOME understands, and the name under which such a combination is grabbed.
 * A key without a name must give no accelerator instead of a half-built one.
 */
#include <gtest/gtest.h>

#include "GnomeAccelerator.h"
#include "HotKeyCode.h"

namespace kippwerk {
namespace {

struct AcceleratorCase {
    std::uint16_t Modifiers;
    std::uint16_t VirtualKey;
    // Empty when the key has no name, even if the modifiers alone could be written.
    std::optional<std::string> Accelerator;
};

class GnomeAcceleratorTest : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(GnomeAcceleratorTest, NamesTheCombinationAsGtkDoes) {
    EXPECT_EQ(GnomeAccelerator(GetParam().Modifiers, GetParam().VirtualKey),
              GetParam().Accelerator);
}

// Modifiers come out in the fixed order Shift, Control, Alt, Super, and letters in lower case.
// Function keys count up from 0x70 for F1, so F24 is 0x70 + 23 = 0x87. A media key needs no
// modifier.
INSTANTIATE_TEST_SUITE_P(
    Combinations, GnomeAcceleratorTest,
    ::testing::Values(AcceleratorCase{kModControl | kModAlt, 'T', "<Control><Alt>t"},
                      AcceleratorCase{kModShift | kModControl | kModAlt | kModWin, 'Z',
                                      "<Shift><Control><Alt><Super>z"},
                      AcceleratorCase{kModWin, '7', "<Super>7"},
                      AcceleratorCase{kModControl, 0x70, "<Control>F1"},
                      AcceleratorCase{kModAlt, 0x87, "<Alt>F24"},
                      AcceleratorCase{kModControl | kModAlt, 0x21, "<Control><Alt>Page_Up"},
                      AcceleratorCase{kModControl, 0x20, "<Control>space"},
                      AcceleratorCase{kModControl, 0x63, "<Control>KP_3"},
                      AcceleratorCase{kModControl, 0x6B, "<Control>KP_Add"},
                      AcceleratorCase{kModControl | kModAlt, 0xDE, "<Control><Alt>apostrophe"},
                      AcceleratorCase{kModControl | kModAlt, 0xBD, "<Control><Alt>minus"},
                      AcceleratorCase{0, 0xAD, "XF86AudioMute"},
                      AcceleratorCase{kModControl, 0x2E, "<Control>Delete"},
                      // No keysym name: a modifier alone, an unknown key, no key.
                      AcceleratorCase{kModControl, 0x11, std::nullopt},
                      AcceleratorCase{kModControl, 0xFF, std::nullopt},
                      AcceleratorCase{kModControl, 0, std::nullopt}));

TEST(GnomeGrabNameTest, EachCombinationHasItsOwnName) {
    // The number is the packed hot key code in decimal: 0xC054 is 49152 + 84 = 49236.
    EXPECT_EQ(GnomeGrabName(0xC054), "kippwerk-49236");
    EXPECT_NE(GnomeGrabName(0xC054), GnomeGrabName(0xC055));
}

}  // namespace
}  // namespace kippwerk
