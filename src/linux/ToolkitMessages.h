#pragma once
// The toolkit's own lines (English, for developers) stay off a user's terminal.

namespace kippwerk {

// From now on the toolkit's messages are dropped, except that a lost X server
// is told in the program's own German line. With QT_LOGGING_RULES set (someone
// is debugging) the toolkit speaks as usual.
void KeepToolkitMessagesOffTheTerminal();

}  // namespace kippwerk
