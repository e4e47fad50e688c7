#pragma once
// The desktop's notifications (org.freedesktop.Notifications on the session
// bus): a message shown by whatever the desktop shows notifications with,
// sent without waiting for an answer.

#include <string>

#include "MessageKind.h"

namespace kippwerk {

// Sends the message and returns at once; a desktop without a notification
// service shows nothing.
void NotifyDesktop(const std::string& title, const std::string& text, MessageKind kind);

}  // namespace kippwerk
