/*
 * Picks the registry view opposite to the running build's, where one exists.
 */
#include "RegistryView.h"

namespace kippwerk {

RegistryView OtherBuildsView(bool program64Bit, bool runsUnderWow64) {
    if (program64Bit) return RegistryView::Bits32;
    return runsUnderWow64 ? RegistryView::Bits64 : RegistryView::None;
}

}  // namespace kippwerk
