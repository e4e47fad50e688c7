#pragma once
// The toolkit's own lines (English, for developers) stay off a user's terminal.

namespace kippwerk {

// From now on the toolkit's messages are dropped, and a lost X server or
// Wayland compositor is told in the program's own German line. With
// QT_LOGGING_RULES naming a toolkit category (someone is debugging) the
// toolkit speaks as usual; the program's own categories always speak once
// they are switched on.
void KeepToolkitMessagesOffTheTerminal();

}  // namespace kippwerk
