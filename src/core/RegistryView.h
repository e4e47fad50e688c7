#pragma once
// The two registry views of 64-bit Windows: 64-bit programs see the machine's
// Run key in one, 32-bit programs in the other (WOW6432Node). Each build keeps
// its all-users value in its own view; one left in the other view by the
// other build would start the program for everybody whatever the mode.

namespace kippwerk {

enum class RegistryView { None, Bits32, Bits64 };

// The view that the other build of the program uses: the 32-bit one for a
// 64-bit program, the 64-bit one for a 32-bit program on 64-bit Windows, none
// for a 32-bit program on 32-bit Windows.
RegistryView OtherBuildsView(bool program64Bit, bool runsUnderWow64);

}  // namespace kippwerk
